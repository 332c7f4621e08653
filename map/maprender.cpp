#include "map/maprender.h"

#include "platform/numtext.h"

#include <GeographicLib/GeodesicLine.hpp>

#include <QFontMetricsF>
#include <QPainter>
#include <QPaintEngine>
#include <QPainterPath>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <functional>
#include <thread>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <limits>

namespace map {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Land is clipped to a circle this far (metres) inside the rim.
constexpr double kRimGap = 1000;
// Steps longer than this (metres) in the plane get points between them; what
// is still longer afterwards passes the antipode.
constexpr double kLongStep = 100e3;
constexpr double kJumpStep = 4 * kLongStep;
constexpr double kMilesPerKm = 0.6214;  // the calculator's factor

// Layer kinds; each has one projected cache per detail level.
enum Kind { kShores, kBorders, kCountries, kStates, kFields, kSquares, kAreas, kKinds = kAreas + kShoreHierarchy };
constexpr int kLevels = int(kShoreResolutions.size());
// How far the country and state rings are thinned at each detail level, in degrees.
constexpr std::array<float, kLevels> kDcwTolerance{0.1f, 0.02f, 0.005f, 0.002f, 0.002f};

const QColor kSpace(255, 255, 255);
const QColor kSea(207, 227, 243);
// On paper printed in grey the two colours above come out 236 and 223: this
// sea keeps them apart (170) and still lets lines and names read on it.
const QColor kGreySea(150, 175, 200);
const QColor kLand(242, 236, 217);
const QColor kCoast(64, 96, 128);
const QColor kBorder(150, 70, 70);
const QColor kState(170, 150, 120);
const QColor kGridColour(90, 110, 140);
const QColor kRing(200, 110, 0);
const QColor kPath(200, 0, 120);
const QColor kRoute(0, 120, 60);
const QColor kStation(160, 30, 30);

// The geographic area a view can show, for culling lines before projecting them.
struct Region {
    bool all = true;
    double latMin = -90, latMax = 90, lonMin = -180, lonMax = 180;

    bool Meets(const GeoBox& b) const
    {
        if (all)
            return true;
        if (b.latMax < latMin || b.latMin > latMax)
            return false;
        for (int k = -2; k <= 2; ++k)
            if (b.lonMin + k * 360.0 <= lonMax && b.lonMax + k * 360.0 >= lonMin)
                return true;
        return false;
    }
};

Region ViewRegion(const Projection& projection, const MapView& view)
{
    Region region;
    const double w = view.size.width(), h = view.size.height();
    if (std::hypot(w, h) / 2 * view.metresPerPixel > 3.0e6)
        return region;  // wide views see most of a hemisphere: project everything once
    std::vector<QPointF> samples;
    constexpr int kSteps = 12;
    for (int i = 0; i <= kSteps; ++i) {
        const double t = double(i) / kSteps;
        samples.insert(samples.end(), {{t * w, 0}, {t * w, h}, {0, t * h}, {w, t * h}});
    }
    samples.emplace_back(w / 2, h / 2);
    bool first = true;
    double ref = 0;
    for (const QPointF& s : samples) {
        double lat = 0, lon = 0;
        if (!projection.Reverse(view.FromPixel(s), lat, lon))
            return region;
        if (first) {
            ref = lon;
            region = Region{false, lat, lat, lon, lon};
            first = false;
        }
        lon = ref + std::remainder(lon - ref, 360.0);
        region.latMin = std::min(region.latMin, lat);
        region.latMax = std::max(region.latMax, lat);
        region.lonMin = std::min(region.lonMin, lon);
        region.lonMax = std::max(region.lonMax, lon);
    }
    const QRectF frame(0, 0, w, h);
    for (double pole : {90.0, -90.0}) {
        if (frame.contains(view.ToPixel(projection.Forward(pole, 0)))) {
            (pole > 0 ? region.latMax : region.latMin) = pole;
            region.lonMin = -180;
            region.lonMax = 180;
        }
    }
    const double pad = 1.0;
    region.latMin = std::max(-90.0, region.latMin - pad);
    region.latMax = std::min(90.0, region.latMax + pad);
    const double coslat = std::max(0.05, std::cos(std::max(std::fabs(region.latMin), std::fabs(region.latMax)) * M_PI / 180));
    region.lonMin -= pad / coslat;
    region.lonMax += pad / coslat;
    if (region.lonMax - region.lonMin >= 360) {
        region.lonMin = -180;
        region.lonMax = 180;
    }
    return region;
}

// Locator lines: the fields' every 20 degrees of longitude and 10 of
// latitude, the squares' every 2 and 1, in pieces small enough to cull.
LineSet GridLines(double lonStep, double latStep, double sample, bool skipFields)
{
    LineSet lines;
    for (double lon = -180; lon < 180; lon += lonStep) {
        if (skipFields && std::fmod(lon + 180, 20) == 0)
            continue;
        for (double lat = -90; lat < 90; lat += 10) {
            for (double t = lat; t <= lat + 10 + 1e-9; t += sample)
                lines.Add(float(lon), float(t));
            lines.Close();
        }
    }
    for (double lat = -90 + latStep; lat < 90; lat += latStep) {
        if (skipFields && std::fmod(lat + 90, 10) == 0)
            continue;
        for (double lon = -180; lon < 180; lon += 20) {
            for (double t = lon; t <= lon + 20 + 1e-9; t += sample)
                lines.Add(float(t), float(lat));
            lines.Close();
        }
    }
    return lines;
}

QString FieldName(int lonIndex, int latIndex) { return QString(QChar('A' + lonIndex)) + QChar('A' + latIndex); }

void DrawRuns(QPainter& painter, const std::vector<QPointF>& points)
{
    std::size_t begin = 0;
    for (std::size_t i = 0; i <= points.size(); ++i) {
        if (i == points.size() || std::isnan(points[i].x())) {
            if (i - begin >= 2)
                painter.drawPolyline(points.data() + begin, int(i - begin));
            begin = i + 1;
        }
    }
}

std::vector<QPointF> ClippedRing(std::vector<double> lat, std::vector<double> lon, const Projection& projection);

const QColor kHalo(255, 255, 255, 215);

// Sizes in the view's pixels (as on a 96 dpi screen), so that a printer's
// painter, scaled to the view, draws them at the same size on the paper.
QFont LabelFont(const QFont& base, double points, bool bold)
{
    QFont font = base;
    font.setPixelSize(std::max(1, int(std::lround(points * 96 / 72))));
    font.setBold(bold);
    return font;
}

// Text with a light edge round every letter, readable on dots and lines;
// the letters stay text (a printout can be searched).
void HaloText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& colour)
{
    const QFontMetricsF metrics(font);
    const QPointF baseline(box.left() + (box.width() - metrics.horizontalAdvance(text)) / 2,
                           box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent());
    QPainterPath path;
    path.addText(baseline, font, text);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.strokePath(path, QPen(kHalo, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(baseline, text);
    painter.restore();
}

// HaloText's look as pictures with two pixels to spare round each box: the
// letters of all of them drawn with one painter into one mask, each halo
// grown from it by 1.5 pixels. Much quicker than stroking the letters'
// outlines, which a crowded map would pay for on every new zoom.
struct SpriteJob {
    QSizeF box;
    QString text;
    QImage* out;
};

void HaloSprites(const std::vector<SpriteJob>& jobs, const QFont& font, const QColor& colour)
{
    if (jobs.empty())
        return;
    // Each sprite's place in the mask has two more pixels round it, so the
    // halo never reads outside it.
    constexpr int kPad = 2, kMaskWidth = 1024;
    std::vector<QPoint> at(jobs.size());
    int x = 0, y = 0, rowHeight = 0;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const QSize cell = (jobs[i].box + QSizeF(4 + 2 * kPad, 4 + 2 * kPad)).toSize();
        if (x > 0 && x + cell.width() > kMaskWidth) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        at[i] = QPoint(x + kPad, y + kPad);
        x += cell.width();
        rowHeight = std::max(rowHeight, cell.height());
    }
    QImage mask(std::max(kMaskWidth, x), y + rowHeight, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        const QFontMetricsF metrics(font);
        QPainter p(&mask);
        p.setFont(font);
        p.setPen(Qt::white);
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            const QSizeF& box = jobs[i].box;
            p.drawText(QPointF(at[i].x() + 2 + (box.width() - metrics.horizontalAdvance(jobs[i].text)) / 2,
                               at[i].y() + 2 + (box.height() - metrics.height()) / 2 + metrics.ascent()),
                       jobs[i].text);
        }
    }
    const unsigned red = unsigned(colour.red()), green = unsigned(colour.green()), blue = unsigned(colour.blue());
    const unsigned haloAlpha = unsigned(kHalo.alpha());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const QSize size = (jobs[i].box + QSizeF(4, 4)).toSize();
        QImage sprite(size, QImage::Format_ARGB32_Premultiplied);
        for (int sy = 0; sy < size.height(); ++sy) {
            auto* out = reinterpret_cast<QRgb*>(sprite.scanLine(sy));
            const int my = at[i].y() + sy;
            const QRgb* rows[5];
            for (int d = -2; d <= 2; ++d)
                rows[d + 2] = reinterpret_cast<const QRgb*>(mask.constScanLine(my + d)) + at[i].x();
            for (int sx = 0; sx < size.width(); ++sx) {
                // A disc of 1.5 pixels: the eight neighbours and two steps along
                // the axes at half; a letter's soft edge counts double, as the
                // stroke round its outline would cover that pixel in full.
                unsigned grown = 0;
                for (int dy = 1; dy <= 3; ++dy)
                    grown = std::max({grown, unsigned(qAlpha(rows[dy][sx - 1])), unsigned(qAlpha(rows[dy][sx])),
                                      unsigned(qAlpha(rows[dy][sx + 1]))});
                grown = std::min(255u, 2 * grown);
                grown = std::max({grown, unsigned(qAlpha(rows[2][sx - 2])) / 2, unsigned(qAlpha(rows[2][sx + 2])) / 2,
                                  unsigned(qAlpha(rows[0][sx])) / 2, unsigned(qAlpha(rows[4][sx])) / 2});
                const unsigned t = unsigned(qAlpha(rows[2][sx]));
                const unsigned halo = grown * haloAlpha / 255 * (255 - t) / 255;
                out[sx] = qRgba(int((red * t + 255 * halo) / 255), int((green * t + 255 * halo) / 255),
                                int((blue * t + 255 * halo) / 255), int(t + halo));
            }
        }
        *jobs[i].out = std::move(sprite);
    }
}

}  // namespace

class LabelBoard {
public:
    explicit LabelBoard(const QSize& size)
        : cols_(size.width() / kCellW + 1), rows_(size.height() / kCellH + 1), cells_(std::size_t(cols_ * rows_))
    {
    }

    bool Free(const QRectF& r) const
    {
        bool free = true;
        Cells(r, [&](std::size_t c) {
            for (const QRectF& t : cells_[c])
                if (t.intersects(r))
                    free = false;
        });
        return free;
    }
    void Take(const QRectF& r)
    {
        all_.push_back(r);
        Cells(r, [&](std::size_t c) { cells_[c].push_back(r); });
    }
    bool Place(const QRectF& r)
    {
        if (!Free(r))
            return false;
        Take(r);
        return true;
    }
    const std::vector<QRectF>& All() const { return all_; }

private:
    static constexpr int kCellW = 64, kCellH = 16;
    template <typename F>
    void Cells(const QRectF& r, F f) const
    {
        const int x0 = std::clamp(int(std::floor(r.left() / kCellW)), 0, cols_ - 1);
        const int x1 = std::clamp(int(std::floor(r.right() / kCellW)), 0, cols_ - 1);
        const int y0 = std::clamp(int(std::floor(r.top() / kCellH)), 0, rows_ - 1);
        const int y1 = std::clamp(int(std::floor(r.bottom() / kCellH)), 0, rows_ - 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                f(std::size_t(y * cols_ + x));
    }
    int cols_, rows_;
    std::vector<std::vector<QRectF>> cells_;
    std::vector<QRectF> all_;
};

// One kind of outline at one detail level, projected line by line as views need them.
struct MapRenderer::Layer {
    const LineSet* source = nullptr;
    std::vector<std::vector<QPointF>> points;  // metres; NaN where a line jumps across the rim
    std::vector<QRectF> box;
    std::vector<char> done, torn;
    // Land: each ring clipped to the disc; NaN between the pieces.
    std::vector<std::vector<QPointF>> fill;
    std::vector<QRectF> fillBox;
    std::vector<char> filled;
    bool edges = false;  // rings cut at bin edges: no point may move off its edge

    void Reset(const LineSet* lines)
    {
        source = lines;
        const std::size_t n = lines ? lines->Lines() : 0;
        points.assign(n, {});
        box.assign(n, {});
        done.assign(n, 0);
        torn.assign(n, 0);
        fill.assign(n, {});
        fillBox.assign(n, {});
        filled.assign(n, 0);
    }

    void Project(std::size_t l, const Projection& projection)
    {
        done[l] = 1;
        const std::uint32_t first = source->start[l], end = source->start[l + 1];
        std::vector<QPointF>& out = points[l];
        out.reserve(end - first);
        // Near the antipode neighbouring points land on opposite sides of the disc.
        const double jump = projection.RimRadius() / 3;
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        for (std::uint32_t i = first; i < end; ++i) {
            const Projected p = projection.Forward(source->lat[i], source->lon[i]);
            if (!out.empty() && !std::isnan(out.back().x()) &&
                std::hypot(p.x - out.back().x(), p.y - out.back().y()) > jump) {
                out.emplace_back(kNaN, kNaN);
                torn[l] = 1;
            }
            out.emplace_back(p.x, p.y);
            if (i == first) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
            }
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        box[l] = QRectF(QPointF(x0, y0), QPointF(x1, y1));
    }

    void ProjectFill(std::size_t l, const Projection& projection)
    {
        filled[l] = 1;
        const std::uint32_t first = source->start[l], end = source->start[l + 1];
        std::vector<double> lat, lon;
        lat.reserve(end - first);
        lon.reserve(end - first);
        for (std::uint32_t i = first; i < end; ++i) {
            lat.push_back(source->lat[i]);
            lon.push_back(lon.empty() ? source->lon[i] : lon.back() + std::remainder(source->lon[i] - lon.back(), 360.0));
        }
        // A ring round a pole (Antarctica's coast) comes back a turn of
        // longitude away: its land reaches to the pole, so the ring goes there.
        if (lon.size() >= 3) {
            const double closing = lon.back() + std::remainder(lon.front() - lon.back(), 360.0);
            if (std::fabs(closing - lon.front()) > 180) {
                double mean = 0;
                for (double la : lat)
                    mean += la;
                const double pole = mean < 0 ? -90 : 90;
                const double firstLat = lat.front(), firstLon = lon.front();
                lat.insert(lat.end(), {firstLat, pole, pole});
                lon.insert(lon.end(), {closing, closing, firstLon});
            }
        }
        fill[l] = ClippedRing(lat, lon, projection);
        double x0 = kInf, x1 = -kInf, y0 = kInf, y1 = -kInf;
        for (const QPointF& p : fill[l]) {
            if (std::isnan(p.x()))
                continue;
            x0 = std::min(x0, p.x());
            x1 = std::max(x1, p.x());
            y0 = std::min(y0, p.y());
            y1 = std::max(y1, p.y());
        }
        fillBox[l] = fill[l].empty() ? QRectF() : QRectF(QPointF(x0, y0), QPointF(x1, y1));
    }
};

namespace {

// The ring's land as the projection shows it. The antipode spreads over the
// whole rim, so a ring that reaches it or goes round it has no outline of
// its own in the plane: the ring is clipped to a circle just inside the rim,
// the pieces joined along that circle with the land on their left, and a ring
// that holds the antipode becomes the band between itself and the circle.
std::vector<QPointF> ClippedRing(std::vector<double> lat, std::vector<double> lon, const Projection& projection)
{
    std::vector<QPointF> out;
    if (lat.size() < 3)
        return out;
    // Land on the left: turn rings that run clockwise on the lon/lat plane.
    double area = 0;
    for (std::size_t i = 0, n = lat.size(); i < n; ++i)
        area += lon[i] * lat[(i + 1) % n] - lon[(i + 1) % n] * lat[i];
    if (area < 0) {
        std::reverse(lat.begin(), lat.end());
        std::reverse(lon.begin(), lon.end());
    }
    const double rim = projection.RimRadius();
    const double clip = rim - kRimGap;
    auto forward = [&](double la, double lo) {
        const Projected p = projection.Forward(la, lo);
        return QPointF(p.x, p.y);
    };
    auto length = [](const QPointF& a, const QPointF& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); };
    auto radius = [](const QPointF& p) { return std::hypot(p.x(), p.y()); };

    // Near the rim neighbouring points lie far apart in the plane: put points
    // between them until the steps are short, or both ends are off the disc.
    std::vector<QPointF> pts;
    pts.reserve(lat.size());
    std::function<void(double, double, QPointF, double, double, QPointF, int)> between =
        [&](double la0, double lo0, QPointF p0, double la1, double lo1, QPointF p1, int depth) {
            if (depth > 24 || length(p0, p1) <= kLongStep || (radius(p0) >= clip && radius(p1) >= clip))
                return;
            const double la = (la0 + la1) / 2, lo = (lo0 + lo1) / 2;
            const QPointF p = forward(la, lo);
            between(la0, lo0, p0, la, lo, p, depth + 1);
            pts.push_back(p);
            between(la, lo, p, la1, lo1, p1, depth + 1);
        };
    const std::size_t n0 = lat.size();
    const QPointF start = forward(lat[0], lon[0]);
    QPointF previous = start;
    pts.push_back(start);
    for (std::size_t i = 1; i <= n0; ++i) {
        const std::size_t k = i % n0;
        const double lo = i == n0 ? lon[n0 - 1] + std::remainder(lon[0] - lon[n0 - 1], 360.0) : lon[k];
        const QPointF p = i == n0 ? start : forward(lat[k], lon[k]);
        between(lat[i - 1], lon[i - 1], previous, lat[k], lo, p, 0);
        if (i < n0)
            pts.push_back(p);
        previous = p;
    }
    const std::size_t n = pts.size();
    std::vector<char> in(n);
    bool anyIn = false, allIn = true;
    for (std::size_t i = 0; i < n; ++i) {
        in[i] = radius(pts[i]) < clip;
        anyIn = anyIn || in[i];
        allIn = allIn && in[i];
    }
    if (!anyIn)
        return out;
    auto jumped = [&](std::size_t a, std::size_t b) { return in[a] && in[b] && length(pts[a], pts[b]) > kJumpStep; };
    std::size_t breakAt = n;  // a point entered from off the disc or across a jump
    for (std::size_t i = 0; i < n && breakAt == n; ++i) {
        const std::size_t prev = (i + n - 1) % n;
        if (in[i] && (!in[prev] || jumped(prev, i)))
            breakAt = i;
    }
    auto circlePoint = [&](double angle) { return QPointF(clip * std::cos(angle), clip * std::sin(angle)); };
    auto ring = [&](int steps) {
        for (int k = 0; k <= steps; ++k)
            out.push_back(circlePoint(2 * M_PI * k / steps));
    };
    if (breakAt == n) {
        out = pts;
        // Does the ring hold the antipode? Counted on the lon/lat plane.
        const double alat = -projection.CentreLatitude();
        bool inside = false;
        for (double shift : {-360.0, 0.0, 360.0}) {
            const double alon = projection.CentreLongitude() + 180 + shift;
            bool odd = false;
            for (std::size_t i = 0, j = n0 - 1; i < n0; j = i++) {
                // The closing side taken the short way round.
                const double loj = i == 0 ? lon[0] - std::remainder(lon[0] - lon[n0 - 1], 360.0) : lon[j];
                if ((lat[i] > alat) != (lat[j] > alat) &&
                    alon < (loj - lon[i]) * (alat - lat[i]) / (lat[j] - lat[i]) + lon[i])
                    odd = !odd;
            }
            inside = inside || odd;
        }
        if (inside) {
            out.emplace_back(kNaN, kNaN);
            ring(720);
        }
        return out;
    }

    auto onCircle = [&](const QPointF& a) { return a * (clip / std::max(1.0, radius(a))); };
    // Where the ring crosses the circle between an inner and an outer point.
    auto crossing = [&](const QPointF& a, const QPointF& b) {
        const QPointF d = b - a;
        const double dd = d.x() * d.x() + d.y() * d.y();
        if (length(a, b) > kJumpStep || dd <= 0)
            return onCircle(a);
        const double ad = a.x() * d.x() + a.y() * d.y();
        const double c = a.x() * a.x() + a.y() * a.y() - clip * clip;
        const double t = std::clamp((-ad + std::sqrt(std::max(0.0, ad * ad - dd * c))) / dd, 0.0, 1.0);
        const QPointF q = a + t * d;
        return q * (clip / std::max(1.0, radius(q)));
    };
    struct Run {
        std::vector<QPointF> points;  // from the circle to the circle
        double entry = 0, exit = 0;
        bool used = false;
    };
    std::vector<Run> runs;
    Run* open = nullptr;
    auto angle = [](const QPointF& p) { return std::atan2(p.y(), p.x()); };
    auto close = [&](const QPointF& at) {
        open->points.push_back(at);
        open->exit = angle(at);
        open = nullptr;
    };
    auto begin = [&](const QPointF& at) {
        runs.push_back({});
        open = &runs.back();
        open->points.push_back(at);
        open->entry = angle(at);
    };
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = (breakAt + k) % n, prev = (i + n - 1) % n;
        if (in[i]) {
            if (open && jumped(prev, i))
                close(onCircle(pts[prev]));
            if (!open)
                begin(in[prev] ? onCircle(pts[i]) : crossing(pts[i], pts[prev]));
            open->points.push_back(pts[i]);
        } else if (open) {
            close(crossing(pts[prev], pts[i]));
        }
    }
    if (open) {
        const std::size_t last = (breakAt + n - 1) % n;
        close(onCircle(pts[last]));
    }
    // Each piece: a run, then along the circle anticlockwise (the disc on the
    // left) to the nearest entry, and on until back at the first run.
    for (std::size_t r0 = 0; r0 < runs.size(); ++r0) {
        if (runs[r0].used)
            continue;
        if (!out.empty())
            out.emplace_back(kNaN, kNaN);
        std::size_t r = r0;
        for (std::size_t guard = 0; guard <= runs.size(); ++guard) {
            runs[r].used = true;
            out.insert(out.end(), runs[r].points.begin(), runs[r].points.end());
            std::size_t next = r0;
            double best = kInf;
            for (std::size_t j = 0; j < runs.size(); ++j) {
                if (runs[j].used && j != r0)
                    continue;
                double delta = std::remainder(runs[j].entry - runs[r].exit, 2 * M_PI);
                if (delta < 0)
                    delta += 2 * M_PI;
                if (delta < best) {
                    best = delta;
                    next = j;
                }
            }
            // A single piece that ends where it began: round the whole
            // circle when it went round the centre clockwise (the land
            // lies between it and the rim), else not at all.
            if (next == r && (best < 1e-9 || best > 2 * M_PI - 1e-9)) {
                double sweep = 0;
                const std::vector<QPointF>& ps = runs[r].points;
                for (std::size_t i = 1; i < ps.size(); ++i)
                    sweep += std::remainder(angle(ps[i]) - angle(ps[i - 1]), 2 * M_PI);
                best = sweep < -M_PI ? 2 * M_PI : 0;
            }
            const int steps = int(std::ceil(best / (M_PI / 360)));
            for (int s = 1; s < steps; ++s)
                out.push_back(circlePoint(runs[r].exit + best * s / steps));
            if (next == r0)
                break;
            r = next;
        }
    }
    return out;
}

}  // namespace

std::shared_ptr<const MapData> MapData::Load(const DataPaths& paths)
{
    auto data = std::make_shared<MapData>();
    for (std::size_t r = 0; r < kShoreResolutions.size(); ++r) {
        const std::string suffix = std::string("_") + kShoreResolutions[r] + ".nc";
        if (ReadShores(paths.shoreFolder + "/binned_GSHHS" + suffix, data->shores[r], &data->areas[r]))
            data->haveShores = true;
        ReadBorders(paths.shoreFolder + "/binned_border" + suffix, data->borders[r]);
    }
    data->haveDcw = ReadDcw(paths.dcwFile, kDcwTolerance.back(), data->dcw);
    return data;
}

QString MapData::MissingNote() const
{
    QStringList missing;
    if (!haveShores)
        missing << QStringLiteral("coastlines (gmt-gshhg-low)");
    if (!haveDcw)
        missing << QStringLiteral("countries and states (gmt-dcw)");
    if (missing.isEmpty())
        return {};
    return QStringLiteral("Map data not installed: %1; showing grid lines and stations only.")
        .arg(missing.join(QStringLiteral(", ")));
}

double RoundDistance(double atMost)
{
    const double power = std::pow(10.0, std::floor(std::log10(atMost)));
    // The power itself may come out a hair above a round `atMost`.
    for (double step : {5.0, 2.0, 1.0})
        if (power * step <= atMost * (1 + 1e-12))
            return power * step;
    return power / 2;
}

QString AzimuthText(double degrees)
{
    double tenths = std::round(degrees * 10);
    tenths = std::fmod(tenths, 3600.0);
    if (tenths < 0)
        tenths += 3600;
    return platform::FloatToFixed(tenths / 10, 1);
}

double WidestMetresPerPixel(const QSize& size) { return 42.0e6 / std::max(1, std::min(size.width(), size.height())); }

double ClosestMetresPerPixel(const QSize& size) { return 50.0e3 / std::max(1, size.width()); }

MapRenderer::MapRenderer(std::shared_ptr<const MapData> data) : data_(std::move(data))
{
    grid_[0] = GridLines(20, 10, 1.0, false);
    grid_[1] = GridLines(2, 1, 0.25, true);
    layers_.resize(kKinds * kLevels);
    SetCentre({});
}

MapRenderer::~MapRenderer() = default;

void MapRenderer::SetCentre(const GeoPoint& centre)
{
    projection_.SetCentre(centre.latitude, centre.longitude);
    centre_ = centre;
    stationsValid_ = false;
    geodesics_.clear();
    baseLabels_.clear();
    fieldMarks_.clear();
    for (auto& layer : layers_)
        layer.reset();
}

void MapRenderer::SetData(std::shared_ptr<const MapData> data)
{
    data_ = std::move(data);
    for (auto& layer : layers_)
        layer.reset();
    for (auto& thinned : dcwCountries_)
        thinned.reset();
    for (auto& thinned : dcwStates_)
        thinned.reset();
}

int MapRenderer::ShoreLevel(const MapView& view) const
{
    if (!data_->haveShores)
        return -1;
    const double width = view.size.width() * view.metresPerPixel;
    int want = width > 12.0e6 ? 0 : width > 2.5e6 ? 1 : width > 3.0e5 ? 2 : width > 6.0e4 ? 3 : 4;
    // The finest installed resolution up to the one wanted, else the coarsest installed.
    for (int r = want; r >= 0; --r)
        if (data_->shores[r].Lines() > 0)
            return r;
    for (int r = want + 1; r < kLevels; ++r)
        if (data_->shores[r].Lines() > 0)
            return r;
    return -1;
}

MapRenderer::Layer& MapRenderer::LayerFor(int kind, int level)
{
    auto& slot = layers_[std::size_t(kind * kLevels + level)];
    if (!slot) {
        slot = std::make_unique<Layer>();
        const LineSet* source = nullptr;
        switch (kind) {
        case kShores:
            source = &data_->shores[level];
            break;
        case kBorders:
            source = &data_->borders[level];
            break;
        case kCountries:
        case kStates: {
            auto& thinned = (kind == kCountries ? dcwCountries_ : dcwStates_)[level];
            const LineSet& full = kind == kCountries ? data_->dcw.countries : data_->dcw.states;
            if (!thinned)
                thinned = std::make_unique<LineSet>(kDcwTolerance[level] > kDcwTolerance.back()
                                                        ? Thinned(full, kDcwTolerance[level])
                                                        : full);
            source = thinned.get();
            break;
        }
        case kFields:
            source = &grid_[0];
            break;
        case kSquares:
            source = &grid_[1];
            break;
        default:
            source = &data_->areas[std::size_t(level)].level[std::size_t(kind - kAreas)];
            break;
        }
        slot->Reset(source);
        slot->edges = kind >= kAreas;
    }
    return *slot;
}

void MapRenderer::DrawLines(QPainter& painter, const MapView& view, Layer& layer, bool fill)
{
    const Region region = ViewRegion(projection_, view);
    const QRectF visible(view.FromPixel({-2, double(view.size.height()) + 2}).x,
                         view.FromPixel({-2, double(view.size.height()) + 2}).y,
                         (view.size.width() + 4) * view.metresPerPixel, (view.size.height() + 4) * view.metresPerPixel);
    std::vector<QPointF> pixels;
    const double scale = 1.0 / view.metresPerPixel;
    const double ox = view.size.width() / 2.0 - view.middle.x * scale;
    const double oy = view.size.height() / 2.0 + view.middle.y * scale;
    // A wide view needs every line: the first picture projects them on two threads.
    if (region.all && std::thread::hardware_concurrency() > 1) {
        std::vector<std::size_t> todo;
        for (std::size_t l = 0; l < layer.points.size(); ++l)
            if (!(fill ? layer.filled[l] : layer.done[l]))
                todo.push_back(l);
        if (todo.size() >= 200) {
            auto project = [&](std::size_t begin, std::size_t step) {
                for (std::size_t k = begin; k < todo.size(); k += step)
                    fill ? layer.ProjectFill(todo[k], projection_) : layer.Project(todo[k], projection_);
            };
            std::thread other(project, 1, 2);
            project(0, 2);
            other.join();
        }
    }
    for (std::size_t l = 0; l < layer.points.size(); ++l) {
        if (!region.Meets(layer.source->box[l]))
            continue;
        if (fill && !layer.filled[l])
            layer.ProjectFill(l, projection_);
        else if (!fill && !layer.done[l])
            layer.Project(l, projection_);
        if (fill && layer.fill[l].empty())
            continue;
        const QRectF& box = fill ? layer.fillBox[l] : layer.box[l];
        // A box thinner than a pixel still has to be seen as meeting the view.
        if (!(box.left() <= visible.right() && box.right() >= visible.left() && box.top() <= visible.bottom() &&
              box.bottom() >= visible.top()))
            continue;
        // Points closer than about a pixel to the last one kept add nothing to
        // the picture; the land's edge lies under the coastline drawn over it.
        // Areas meet their neighbours along the bins' edges, which no line covers.
        const double near = !fill ? 0.8 : layer.edges ? 0.5 : 1.5;
        pixels.clear();
        bool pieces = false;
        const std::vector<QPointF>& points = fill ? layer.fill[l] : layer.points[l];
        for (std::size_t i = 0; i < points.size(); ++i) {
            const QPointF q(ox + points[i].x() * scale, oy - points[i].y() * scale);
            pieces = pieces || std::isnan(q.x());
            if (!pixels.empty() && i + 1 < points.size() && !std::isnan(q.x()) && !std::isnan(pixels.back().x()) &&
                std::fabs(q.x() - pixels.back().x()) < near && std::fabs(q.y() - pixels.back().y()) < near)
                continue;
            pixels.push_back(q);
        }
        if (!fill) {
            DrawRuns(painter, pixels);
        } else if (!pieces) {
            painter.drawPolygon(pixels.data(), int(pixels.size()));
        } else {
            // Pieces of one ring, or a ring and the rim round it: even-odd
            // fills the band between them.
            QPainterPath path;
            path.setFillRule(Qt::OddEvenFill);
            std::size_t begin = 0;
            for (std::size_t i = 0; i <= pixels.size(); ++i) {
                if (i == pixels.size() || std::isnan(pixels[i].x())) {
                    if (i - begin >= 3)
                        path.addPolygon(QPolygonF(pixels.begin() + long(begin), pixels.begin() + long(i)));
                    begin = i + 1;
                }
            }
            painter.drawPath(path);
        }
    }
}

void MapRenderer::DrawGrid(QPainter& painter, const MapView& view, LabelBoard& board)
{
    const double squarePixels = 111.0e3 / view.metresPerPixel;  // a square is 1 degree of latitude high
    QPen pen(kGridColour);
    pen.setWidthF(1.0);
    painter.setPen(pen);
    DrawLines(painter, view, LayerFor(kFields, 0), false);
    const bool squares = squarePixels >= 12;
    if (squares) {
        pen.setWidthF(0.6);
        painter.setPen(pen);
        DrawLines(painter, view, LayerFor(kSquares, 0), false);
    }

    // Labels at the middle of their field or square where they fit: the
    // squares' once a square holds one with room, else the fields'.
    const QRectF frame(0, 0, view.size.width(), view.size.height());
    const QFont squareFont = LabelFont(painter.font(), 9, true);
    const QFont fieldFont = LabelFont(painter.font(), 8, true);
    const bool squareLabels = squares && squarePixels >= 2.5 * QFontMetricsF(squareFont).height();
    const QFont font = squareLabels ? squareFont : fieldFont;
    const QColor colour = kGridColour.darker(130);
    const QFontMetricsF metrics(font);
    auto distance = [](const QPointF& a, const QPointF& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); };
    auto label = [&](double lat, double lon, double halfLat, const QString& text) {
        const QPointF at = view.ToPixel(projection_.Forward(lat, lon));
        if (!frame.contains(at))
            return;
        // Room up and down the field or square, and across it (narrow near the poles).
        const double high = distance(view.ToPixel(projection_.Forward(std::min(90.0, lat + halfLat), lon)),
                                     view.ToPixel(projection_.Forward(std::max(-90.0, lat - halfLat), lon)));
        const double wide = distance(view.ToPixel(projection_.Forward(lat, lon - 2 * halfLat)),
                                     view.ToPixel(projection_.Forward(lat, lon + 2 * halfLat)));
        const double width = metrics.horizontalAdvance(text);
        if (high < 2.5 * metrics.height() || wide < 1.5 * width)
            return;
        const QRectF box(at.x() - width / 2 - 2, at.y() - metrics.height() / 2, width + 4, metrics.height());
        if (board.Place(box))
            Label(painter, box, text, font, colour);
    };
    if (!squareLabels) {
        // The fields' middles and sizes in metres are kept per centre; a
        // view only scales them.
        if (fieldMarks_.empty()) {
            auto metres = [](const Projected& a, const Projected& b) { return std::hypot(a.x - b.x, a.y - b.y); };
            for (int i = 0; i < 18; ++i)
                for (int j = 0; j < 18; ++j) {
                    const double lat = -90 + 10 * j + 5, lon = -180 + 20 * i + 10;
                    fieldMarks_.push_back({projection_.Forward(lat, lon),
                                           metres(projection_.Forward(lat + 5, lon), projection_.Forward(lat - 5, lon)),
                                           metres(projection_.Forward(lat, lon - 10), projection_.Forward(lat, lon + 10)),
                                           FieldName(i, j)});
                }
        }
        for (const FieldMark& f : fieldMarks_) {
            const QPointF at = view.ToPixel(f.at);
            if (!frame.contains(at))
                continue;
            const double width = metrics.horizontalAdvance(f.name);
            if (f.high / view.metresPerPixel < 2.5 * metrics.height() || f.wide / view.metresPerPixel < 1.5 * width)
                continue;
            const QRectF box(at.x() - width / 2 - 2, at.y() - metrics.height() / 2, width + 4, metrics.height());
            if (board.Place(box))
                Label(painter, box, f.name, font, colour);
        }
        return;
    }
    const Region region = ViewRegion(projection_, view);
    if (region.all)
        return;
    for (int lat = int(std::floor(region.latMin)); lat < int(std::ceil(region.latMax)); ++lat) {
        const int latIndex = lat + 90;
        if (latIndex < 0 || latIndex >= 180)
            continue;
        for (int lon = int(std::floor(region.lonMin / 2)) * 2; lon < region.lonMax; lon += 2) {
            const int wrapped = int(std::lround(std::remainder(lon, 360.0)));
            const int lonIndex = (wrapped + 180) % 360;
            const QString text = FieldName(lonIndex / 20, latIndex / 10) + QChar('0' + (lonIndex % 20) / 2) +
                                 QChar('0' + latIndex % 10);
            label(lat + 0.5, wrapped + 1.0, 0.5, text);
        }
    }
}

void MapRenderer::DrawRings(QPainter& painter, const MapView& view, bool kilometres, LabelBoard& board) const
{
    const QPointF centre = view.ToPixel({0, 0});
    const QRectF frame(0, 0, view.size.width(), view.size.height());
    QPen pen(kRing);
    pen.setWidthF(1.0);
    pen.setStyle(Qt::DashLine);
    const QFont font = LabelFont(painter.font(), 8, false);
    const QFontMetricsF metrics(font);
    const double unitMetres = kilometres ? 1000.0 : 1000.0 / kMilesPerKm;
    const QString unit = kilometres ? QStringLiteral("km") : QStringLiteral("miles");
    std::vector<double> steps{100, 250, 500, 1000};
    for (double d = 2500; d * unitMetres < projection_.RimRadius(); d += 2500)
        steps.push_back(d);
    std::vector<std::pair<QRectF, QString>> labels;
    for (double d : steps) {
        const double radius = d * unitMetres / view.metresPerPixel;
        if (radius < 6)
            continue;
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, radius, radius);
        // The label where the ring first shows, from north round to the
        // east, where it meets no other label; else none.
        const QString text = QStringLiteral("%1 %2").arg(d, 0, 'f', 0).arg(unit);
        const QSizeF size(metrics.horizontalAdvance(text) + 2, metrics.height());
        for (int azimuth = 20; azimuth < 380; azimuth += 15) {
            const double a = azimuth * M_PI / 180;
            const QPointF at(centre.x() + radius * std::sin(a), centre.y() - radius * std::cos(a));
            const QRectF box(at + QPointF(3, -3 - size.height()), size);
            if (frame.adjusted(2, 2, -2, -2).contains(box) && board.Place(box)) {
                labels.emplace_back(box, text);
                break;
            }
        }
    }
    for (const auto& [box, text] : labels)
        Label(painter, box, text, font, kRing.darker(150));
}

void MapRenderer::DrawCompass(QPainter& painter, const MapView& view) const
{
    static const char* const kNames[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    const QPointF centre = view.ToPixel({0, 0});
    const QRectF inner = QRectF(0, 0, view.size.width(), view.size.height()).adjusted(14, 12, -14, -12);
    const QFont font = LabelFont(painter.font(), 11, true);
    painter.setFont(font);
    painter.setPen(QColor(40, 40, 40));
    const QFontMetricsF metrics(font);
    const double rim = projection_.RimRadius() / view.metresPerPixel;
    for (int i = 0; i < 8; ++i) {
        const double a = i * 45 * M_PI / 180;
        const QPointF dir(std::sin(a), -std::cos(a));
        // At the rim when it shows, else where the bearing leaves the picture.
        double t = rim + 12;
        if (!inner.contains(centre + t * dir)) {
            if (!inner.contains(centre))
                return;  // the centre is off the picture: the bearings do not start here
            double best = std::numeric_limits<double>::infinity();
            if (dir.x() > 1e-9) best = std::min(best, (inner.right() - centre.x()) / dir.x());
            if (dir.x() < -1e-9) best = std::min(best, (inner.left() - centre.x()) / dir.x());
            if (dir.y() > 1e-9) best = std::min(best, (inner.bottom() - centre.y()) / dir.y());
            if (dir.y() < -1e-9) best = std::min(best, (inner.top() - centre.y()) / dir.y());
            t = best;
        }
        const QPointF at = centre + t * dir;
        const QString text = QString::fromLatin1(kNames[i]);
        const double w = metrics.horizontalAdvance(text);
        painter.drawText(QRectF(at.x() - w / 2, at.y() - metrics.height() / 2, w, metrics.height()), Qt::AlignCenter,
                         text);
    }
}

QImage MapRenderer::RenderBase(const MapView& view, bool kilometres)
{
    QImage image(view.size, QImage::Format_RGB32);
    image.fill(kSpace);
    QPainter painter(&image);
    PaintBase(painter, view, kilometres);
    return image;
}

void MapRenderer::PaintBase(QPainter& painter, const MapView& view, bool kilometres)
{
    painter.save();
    painter.setClipRect(QRectF(0, 0, view.size.width(), view.size.height()));
    painter.setRenderHint(QPainter::Antialiasing, true);

    // The projected Earth: a disc reaching to the antipode.
    const QPointF centre = view.ToPixel({0, 0});
    const double rim = projection_.RimRadius() / view.metresPerPixel;
    painter.setPen(Qt::NoPen);
    const QColor sea = greyPaper_ ? kGreySea : kSea;
    painter.setBrush(sea);
    painter.drawEllipse(centre, rim, rim);

    const int level = ShoreLevel(view);
    // Land and water from the shores' own bins, so that fill and coast agree
    // and lakes are water; the countries' rings stand in without them.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    if (level >= 0) {
        for (int k = 0; k < kShoreHierarchy; ++k) {
            painter.setBrush(k % 2 == 0 ? kLand : sea);
            DrawLines(painter, view, LayerFor(kAreas + k, level), true);
        }
    } else if (data_->haveDcw) {
        painter.setBrush(kLand);
        DrawLines(painter, view, LayerFor(kCountries, 1), true);
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    if (data_->haveDcw) {
        const int dcwLevel = level >= 0 ? level : 1;
        QPen state(kState);
        state.setWidthF(0.7);
        painter.setPen(state);
        DrawLines(painter, view, LayerFor(kStates, dcwLevel), false);
        if (level < 0) {  // no coastlines installed: the country outlines stand in
            QPen coast(kCoast);
            coast.setWidthF(0.8);
            painter.setPen(coast);
            DrawLines(painter, view, LayerFor(kCountries, dcwLevel), false);
        }
    }
    if (level >= 0) {
        QPen border(kBorder);
        border.setWidthF(0.9);
        painter.setPen(border);
        DrawLines(painter, view, LayerFor(kBorders, level), false);
        QPen coast(kCoast);
        coast.setWidthF(0.9);
        painter.setPen(coast);
        DrawLines(painter, view, LayerFor(kShores, level), false);
    }

    LabelBoard board(view.size);
    DrawGrid(painter, view, board);
    DrawRings(painter, view, kilometres, board);
    painter.setPen(QPen(QColor(60, 60, 60), 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, rim, rim);
    DrawCompass(painter, view);
    painter.restore();
    baseLabels_ = board.All();
    baseLabelsView_ = view;
}

FromCentre MapRenderer::Measure(const GeoPoint& point) const
{
    double s = 0, azi1 = 0, azi2 = 0;
    Clarke1866Geodesic().Inverse(centre_.latitude, centre_.longitude, point.latitude, point.longitude, s, azi1, azi2);
    if (azi1 < 0)
        azi1 += 360;
    return {s / 1000.0, azi1};
}

void MapRenderer::Label(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
                        const QColor& colour) const
{
    if (!(painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster &&
          painter.transform().isIdentity())) {
        HaloText(painter, box, text, font, colour);
        return;
    }
    painter.drawImage(QPointF(std::round(box.left()) - 2, std::round(box.top()) - 2), Sprite(box.size(), text, font, colour));
}

namespace {

QString SpriteKey(const QSizeF& box, const QString& text, const QFont& font, const QColor& colour)
{
    QString key = text;
    key += QChar(0);
    key += QChar(char16_t(font.pixelSize() * 2 + (font.bold() ? 1 : 0)));
    key += QChar(char16_t(colour.rgb() & 0xffff));
    key += QChar(char16_t(colour.rgb() >> 16));
    key += QChar(char16_t(std::lround(box.width() * 4)));
    return key;
}

}  // namespace

const QImage& MapRenderer::Sprite(const QSizeF& box, const QString& text, const QFont& font, const QColor& colour) const
{
    // On the screen a name with its halo is drawn once and kept for the
    // next pictures: a pan shows mostly the same names.
    if (labelSprites_.size() > 6000)
        labelSprites_.clear();
    QImage& sprite = labelSprites_[SpriteKey(box, text, font, colour)];
    if (sprite.isNull())
        HaloSprites({{box, text, &sprite}}, font, colour);
    return sprite;
}

void MapRenderer::MakeSprites(const std::vector<std::pair<QSizeF, QString>>& labels, const QFont& font,
                              const QColor& colour) const
{
    if (labelSprites_.size() + labels.size() > 6000)
        labelSprites_.clear();
    std::vector<SpriteJob> jobs;
    std::vector<QString> keys;
    QSet<QString> queued;  // the same name twice is drawn once
    for (const auto& [box, text] : labels) {
        QString key = SpriteKey(box, text, font, colour);
        if (labelSprites_.contains(key) || queued.contains(key))
            continue;
        queued.insert(key);
        keys.push_back(std::move(key));
        jobs.push_back({box, text, nullptr});
    }
    // Made aside and stored after: storing moves the hash's entries.
    std::vector<QImage> made(jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i)
        jobs[i].out = &made[i];
    HaloSprites(jobs, font, colour);
    for (std::size_t i = 0; i < jobs.size(); ++i)
        labelSprites_.insert(keys[i], std::move(made[i]));
}

std::vector<QPointF> MapRenderer::GeodesicPixels(const MapView& view, const GeoPoint& a, const GeoPoint& b) const
{
    // Projected once per centre; a frame only scales the points.
    auto same = [](const GeoPoint& p, const GeoPoint& q) { return p.latitude == q.latitude && p.longitude == q.longitude; };
    auto known = std::find_if(geodesics_.begin(), geodesics_.end(),
                              [&](const Geodesic& g) { return same(g.a, a) && same(g.b, b); });
    if (known == geodesics_.end()) {
        if (geodesics_.size() > 256)
            geodesics_.clear();
        Geodesic g{a, b, {}};
        const GeographicLib::GeodesicLine line =
            Clarke1866Geodesic().InverseLine(a.latitude, a.longitude, b.latitude, b.longitude);
        constexpr int kSteps = 128;
        const double jump = projection_.RimRadius() / 3;
        for (int i = 0; i <= kSteps; ++i) {
            double lat = 0, lon = 0;
            line.Position(line.Distance() * i / kSteps, lat, lon);
            const Projected p = projection_.Forward(lat, lon);
            if (!g.points.empty() && !std::isnan(g.points.back().x) &&
                std::hypot(p.x - g.points.back().x, p.y - g.points.back().y) > jump)
                g.points.push_back({kNaN, kNaN});
            g.points.push_back(p);
        }
        geodesics_.push_back(std::move(g));
        known = geodesics_.end() - 1;
    }
    std::vector<QPointF> points;
    points.reserve(known->points.size());
    for (const Projected& p : known->points)
        points.push_back(std::isnan(p.x) ? QPointF(kNaN, kNaN) : view.ToPixel(p));
    return points;
}

void MapRenderer::DrawGeodesic(QPainter& painter, const MapView& view, const GeoPoint& a, const GeoPoint& b) const
{
    DrawRuns(painter, GeodesicPixels(view, a, b));
}

const std::vector<Projected>& MapRenderer::ProjectedStations(const std::vector<MapStation>& stations) const
{
    bool same = stationsValid_ && stationsFrom_.size() == stations.size();
    // Whether each has a call to show is read on the same pass, while its
    // entry is in the cache anyway.
    hasCall_.resize(stations.size());
    for (std::size_t i = 0; i < stations.size(); ++i) {
        const MapStation& s = stations[i];
        hasCall_[i] = !s.call.isEmpty();
        same = same && stationsFrom_[i].latitude == s.at.latitude && stationsFrom_[i].longitude == s.at.longitude;
    }
    if (!same) {
        stationsFrom_.resize(stations.size());
        stationsAt_.resize(stations.size());
        // Once per centre; a big table is shared between two threads.
        auto project = [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                stationsFrom_[i] = stations[i].at;
                stationsAt_[i] = projection_.Forward(stations[i].at.latitude, stations[i].at.longitude);
            }
        };
        const std::size_t half = stations.size() / 2;
        if (stations.size() >= 20000 && std::thread::hardware_concurrency() > 1) {
            std::thread other(project, half, stations.size());
            project(0, half);
            other.join();
        } else {
            project(0, stations.size());
        }
        // Morton order on a 65,536-square grid over the disc.
        const double rim = projection_.RimRadius();
        auto spread = [](std::uint32_t v) {
            std::uint64_t x = v;
            x = (x | x << 16) & 0x0000ffff0000ffffULL;
            x = (x | x << 8) & 0x00ff00ff00ff00ffULL;
            x = (x | x << 4) & 0x0f0f0f0f0f0f0f0fULL;
            x = (x | x << 2) & 0x3333333333333333ULL;
            return (x | x << 1) & 0x5555555555555555ULL;
        };
        auto cell = [&](double v) { return std::uint32_t(std::clamp((v + rim) / (2 * rim) * 65535.0, 0.0, 65535.0)); };
        std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(stationsAt_.size());
        for (std::size_t i = 0; i < stationsAt_.size(); ++i)
            keyed[i] = {spread(cell(stationsAt_[i].x)) | spread(cell(stationsAt_[i].y)) << 1, std::uint32_t(i)};
        std::sort(keyed.begin(), keyed.end());
        dotsAt_.resize(stationsAt_.size());
        for (std::size_t i = 0; i < keyed.size(); ++i)
            dotsAt_[i] = stationsAt_[keyed[i].second];
        stationsValid_ = true;
    }
    return stationsAt_;
}

void MapRenderer::LayOut(const MapView& view, const std::vector<MapStation>& stations, const QFont& font,
                         const std::vector<QRectF>& taken, StationLayout& out) const
{
    const std::vector<Projected>& at = ProjectedStations(stations);
    out.dots.clear();
    out.labels.clear();
    const QFontMetricsF metrics(font);
    // Label widths are measured once per station, call and font, not per frame.
    const int fontKey = font.pixelSize() * 2 + (font.bold() ? 1 : 0);
    if (labelFont_ != fontKey || labelWidths_.size() != stations.size()) {
        labelWidths_.assign(stations.size(), 0.0f);
        labelCalls_.assign(stations.size(), QString());
        labelFont_ = fontKey;
    }
    // Calls are mostly letters, digits and "/": their widths add up from
    // each character's advance, which is far quicker than laying the text out.
    struct Advances {
        const QFontMetricsF& metrics;
        std::array<float, 128> ascii;
        double Width(const QString& text)
        {
            double sum = 0;
            for (QChar c : text) {
                if (c.unicode() >= 128)
                    return metrics.horizontalAdvance(text);
                float& a = ascii[c.unicode()];
                if (a < 0)
                    a = float(metrics.horizontalAdvance(c));
                sum += a;
            }
            return sum;
        }
    } advances{metrics, {}};
    advances.ascii.fill(-1.0f);
    const double w = view.size.width(), h = view.size.height();
    const QRectF frame(0, 0, w, h);
    LabelBoard board(view.size);
    for (const QRectF& t : taken)
        board.Take(t);
    // Labels are thinned by a coarse screen grid first: one try per cell,
    // so a crowd costs no more than a sparse map.
    const double cellW = 48, cellH = metrics.height();
    const int cols = int(w / cellW) + 2, rows = int(h / cellH) + 2;
    std::vector<char> tried(std::size_t(cols * rows), 0);
    const double scale = 1.0 / view.metresPerPixel;
    const double ox = w / 2.0 - view.middle.x * scale, oy = h / 2.0 + view.middle.y * scale;
    // The cells stay on the map as it pans, so the same stations keep their labels.
    const double gridX = std::fmod(ox, cellW) - (std::fmod(ox, cellW) > 0 ? cellW : 0);
    const double gridY = std::fmod(oy, cellH) - (std::fmod(oy, cellH) > 0 ? cellH : 0);
    const double height = metrics.height();
    const double perCellW = 1 / cellW, perCellH = 1 / cellH;
    for (const Projected& p : dotsAt_) {
        const double x = ox + p.x * scale, y = oy - p.y * scale;
        if (x > -4 && y > -4 && x < w + 4 && y < h + 4)
            out.dots.emplace_back(x, y);
    }
    for (std::size_t i = 0; i < at.size(); ++i) {
        const double x = ox + at[i].x * scale, y = oy - at[i].y * scale;
        if (x < 0 || y < 0 || x >= w || y >= h || !hasCall_[i])
            continue;
        char& cell = tried[std::size_t(int((y - gridY) * perCellH) * cols + int((x - gridX) * perCellW))];
        if (cell)
            continue;
        cell = 1;
        float& width = labelWidths_[i];
        if (labelCalls_[i] != stations[i].call) {  // new, or the call was edited
            labelCalls_[i] = stations[i].call;
            width = float(advances.Width(stations[i].call));
        }
        const QRectF box(x + 5, y - height / 2, width + 2, height);
        if (frame.contains(box) && board.Place(box))
            out.labels.emplace_back(i, box);
    }
}

std::vector<MapRenderer::Placed> MapRenderer::PlaceStations(const MapView& view, const std::vector<MapStation>& stations,
                                                            const QFont& font, const std::vector<QRectF>& taken) const
{
    StationLayout layout;
    LayOut(view, stations, font, taken, layout);
    const std::vector<Projected>& at = stationsAt_;
    std::vector<Placed> placed(stations.size());
    for (std::size_t i = 0; i < stations.size(); ++i)
        placed[i].dot = view.ToPixel(at[i]);
    for (const auto& [i, box] : layout.labels)
        placed[i].label = box;
    return placed;
}

void MapRenderer::StampDots(QPainter& painter, const MapView& view, const std::vector<QPointF>& dots) const
{
    // A dot of radius 3 as 7 rows of 8 bytes (the eighth always 0), so a row
    // is stamped with one 8-byte maximum.
    static const std::array<std::uint8_t, 56> kDot = [] {
        std::array<std::uint8_t, 56> alpha{};
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x) {
                int inside = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        inside += std::hypot(x - 3 + (sx + 0.5) / 4 - 0.5, y - 3 + (sy + 0.5) / 4 - 0.5) <= 3.0;
                alpha[std::size_t(y * 8 + x)] = std::uint8_t(inside * 255 / 16);
            }
        return alpha;
    }();
    // Coverage first (the most of any dot at each pixel), then one pass over
    // the part the dots reach turns it into their colour. The buffers are
    // kept: a frame neither allocates nor clears a whole picture.
    const int w = view.size.width(), h = view.size.height();
    // A new shape of the same area (1000 x 800 turned to 800 x 1000) needs a new layer too.
    if (cover_.size() != std::size_t(w * h) || dots_.size() != view.size) {
        cover_.assign(std::size_t(w * h), 0);
        dots_ = QImage(view.size, QImage::Format_ARGB32_Premultiplied);
    }
    int left = w, right = -1, top = h, bottom = -1;
    for (const QPointF& d : dots) {
        // Dots lie beyond -4: adding 8 makes truncation round.
        const int cx = int(d.x() + 8.5) - 8, cy = int(d.y() + 8.5) - 8;
        if (cx >= 0 && cy >= 0 && cx < w && cy < h && cover_[std::size_t(cy * w + cx)] == 255)
            continue;  // a dot is there already
        const int x0 = std::max(0, cx - 3), x1 = std::min(w - 1, cx + 3);
        const int y0 = std::max(0, cy - 3), y1 = std::min(h - 1, cy + 3);
        if (x0 > x1 || y0 > y1)
            continue;
        left = std::min(left, x0), right = std::max(right, x1), top = std::min(top, y0), bottom = std::max(bottom, y1);
#ifdef __SSE2__
        if (cx - 3 >= 0 && cx + 4 < w && cy - 3 >= 0 && cy + 3 < h) {
            std::uint8_t* row = cover_.data() + std::size_t((cy - 3) * w + cx - 3);
            for (int k = 0; k < 7; ++k, row += w) {
                const __m128i spot = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kDot.data() + 8 * k));
                const __m128i now = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(row), _mm_max_epu8(now, spot));
            }
            continue;
        }
#endif
        for (int y = y0; y <= y1; ++y) {
            std::uint8_t* row = cover_.data() + std::size_t(y * w);
            const std::uint8_t* spot = kDot.data() + std::size_t((y - cy + 3) * 8 - cx + 3);
            for (int x = x0; x <= x1; ++x)
                row[x] = std::max(row[x], spot[x]);
        }
    }
    if (right < left)
        return;
    static const std::array<QRgb, 256> kShade = [] {
        std::array<QRgb, 256> shade{};
        for (unsigned a = 0; a < 256; ++a)
            shade[a] = qRgba(int(unsigned(kStation.red()) * a / 255), int(unsigned(kStation.green()) * a / 255),
                             int(unsigned(kStation.blue()) * a / 255), int(a));
        return shade;
    }();
    for (int y = top; y <= bottom; ++y) {
        auto* line = reinterpret_cast<QRgb*>(dots_.scanLine(y));
        std::uint8_t* row = cover_.data() + std::size_t(y * w);
        int x = left;
        // Eight empty pixels at a time where no dot reaches.
        for (; x + 8 <= right + 1; x += 8) {
            std::uint64_t eight = 0;
            std::memcpy(&eight, row + x, 8);
            if (eight == 0) {
                std::fill(line + x, line + x + 8, QRgb(0));
                continue;
            }
            for (int k = x; k < x + 8; ++k)
                line[k] = kShade[row[k]];
            std::memset(row + x, 0, 8);
        }
        for (; x <= right; ++x) {
            line[x] = kShade[row[x]];
            row[x] = 0;
        }
    }
    const QRect part(left, top, right - left + 1, bottom - top + 1);
    painter.drawImage(part.topLeft(), dots_, part);
}

QString MapRenderer::PathText(const Overlays& overlays) const
{
    // The calculator's own texts: the map never computes a second, differing answer.
    return overlays.pathText;
}

std::optional<QRectF> MapRenderer::PathLabel(const MapView& view, const Overlays& overlays) const
{
    if (!overlays.from || !overlays.to || PathText(overlays).isEmpty())
        return std::nullopt;
    const QFont bold = LabelFont(QFont(), 9, true);
    const QFontMetricsF metrics(bold);
    const QSizeF size(metrics.horizontalAdvance(PathText(overlays)) + 8, metrics.height() + 2);
    const QRectF frame = QRectF(0, 0, view.size.width(), view.size.height()).adjusted(2, 2, -2, -2);
    // Beside the far end when it shows, else beside the part of the path
    // nearest to it that shows.
    // Where the base's names leave room if near enough, else over them.
    const std::vector<QPointF> path = GeodesicPixels(view, *overlays.from, *overlays.to);
    const std::vector<QRectF> base = BaseLabels(view);
    std::optional<QRectF> first;
    int tried = 0;
    for (auto p = path.rbegin(); p != path.rend() && tried < 24; ++p) {
        if (std::isnan(p->x()) || !frame.contains(*p))
            continue;
        ++tried;
        for (const QPointF& offset : {QPointF(8, 4), QPointF(-8 - size.width(), 4), QPointF(8, -4 - size.height()),
                                      QPointF(-8 - size.width(), -4 - size.height())}) {
            const QRectF box(*p + offset, size);
            if (!frame.contains(box))
                continue;
            if (std::none_of(base.begin(), base.end(), [&](const QRectF& b) { return b.intersects(box); }))
                return box;
            if (!first)
                first = box;
        }
    }
    return first;
}

std::vector<QRectF> MapRenderer::BaseLabels(const MapView& view) const
{
    const MapView& v = baseLabelsView_;
    if (v.size != view.size || v.metresPerPixel != view.metresPerPixel || v.middle.x != view.middle.x ||
        v.middle.y != view.middle.y)
        return {};
    return baseLabels_;
}

void MapRenderer::PaintOverlays(QPainter& painter, const MapView& view, const Overlays& overlays) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF frame(0, 0, view.size.width(), view.size.height());
    painter.setClipRect(frame);
    // A raster picture at the view's own pixels: dots stamped, labels from
    // ready pictures. Anything else (a printer) gets vectors.
    const bool raster = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster &&
                        painter.transform().isIdentity();

    if (overlays.route.size() >= 2) {
        painter.setPen(QPen(kRoute, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (std::size_t i = 1; i < overlays.route.size(); ++i)
            DrawGeodesic(painter, view, overlays.route[i - 1], overlays.route[i]);
    }
    painter.setBrush(kRoute);
    for (const GeoPoint& r : overlays.route)
        painter.drawRect(QRectF(view.ToPixel(projection_.Forward(r.latitude, r.longitude)) - QPointF(3, 3), QSizeF(6, 6)));

    const QFont font = LabelFont(painter.font(), 8, false);
    const std::optional<QRectF> pathBox = PathLabel(view, overlays);
    std::vector<QRectF> taken = BaseLabels(view);
    if (pathBox)
        taken.push_back(*pathBox);
    StationLayout& layout = layout_;
    LayOut(view, overlays.stations, font, taken, layout);
    const QColor labelColour = kStation.darker(150);
    if (raster) {
        StampDots(painter, view, layout.dots);
        std::vector<std::pair<QSizeF, QString>> names;
        names.reserve(layout.labels.size());
        for (const auto& [i, box] : layout.labels)
            names.emplace_back(box.size(), overlays.stations[i].call);
        MakeSprites(names, font, labelColour);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kStation);
        for (const QPointF& dot : layout.dots)
            painter.drawEllipse(dot, 3, 3);
    }
    for (const auto& [i, box] : layout.labels)
        Label(painter, box, overlays.stations[i].call, font, labelColour);

    if (overlays.from && overlays.to) {
        painter.setPen(QPen(kPath, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        DrawGeodesic(painter, view, *overlays.from, *overlays.to);
        const QPointF end = view.ToPixel(projection_.Forward(overlays.to->latitude, overlays.to->longitude));
        painter.setPen(Qt::NoPen);
        painter.setBrush(kPath);
        painter.drawEllipse(end, 3.5, 3.5);
        if (pathBox) {
            painter.setBrush(QColor(255, 255, 255, 210));
            painter.drawRoundedRect(*pathBox, 3, 3);
            const QFont bold = LabelFont(painter.font(), 9, true);
            painter.setFont(bold);
            painter.setPen(kPath.darker(130));
            painter.drawText(*pathBox, Qt::AlignCenter, PathText(overlays));
        }
    }

    // The centre station.
    const QPointF centre = view.ToPixel({0, 0});
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawLine(centre - QPointF(7, 0), centre + QPointF(7, 0));
    painter.drawLine(centre - QPointF(0, 7), centre + QPointF(0, 7));
    painter.restore();
}

QImage MapRenderer::Render(const MapView& view, const Overlays& overlays)
{
    QImage image = RenderBase(view, overlays.kilometres);
    QPainter painter(&image);
    PaintOverlays(painter, view, overlays);
    return image;
}

}  // namespace map
