#include "map/maprender.h"

#include <GeographicLib/GeodesicLine.hpp>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace map {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMilesPerKm = 0.6214;  // the calculator's factor

// Layer kinds; each has one projected cache per detail level.
enum Kind { kShores, kBorders, kCountries, kStates, kFields, kSquares, kKinds };
constexpr int kLevels = int(kShoreResolutions.size());
// How far the country and state rings are thinned at each detail level, in degrees.
constexpr std::array<float, kLevels> kDcwTolerance{0.1f, 0.02f, 0.005f, 0.002f, 0.002f};

const QColor kSpace(255, 255, 255);
const QColor kSea(207, 227, 243);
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

}  // namespace

// One kind of outline at one detail level, projected line by line as views need them.
struct MapRenderer::Layer {
    const LineSet* source = nullptr;
    std::vector<std::vector<QPointF>> points;  // metres; NaN where a line jumps across the rim
    std::vector<QRectF> box;
    std::vector<char> done, torn;

    void Reset(const LineSet* lines)
    {
        source = lines;
        const std::size_t n = lines ? lines->Lines() : 0;
        points.assign(n, {});
        box.assign(n, {});
        done.assign(n, 0);
        torn.assign(n, 0);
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
};

std::shared_ptr<const MapData> MapData::Load(const DataPaths& paths)
{
    auto data = std::make_shared<MapData>();
    for (std::size_t r = 0; r < kShoreResolutions.size(); ++r) {
        const std::string suffix = std::string("_") + kShoreResolutions[r] + ".nc";
        if (ReadShores(paths.shoreFolder + "/binned_GSHHS" + suffix, data->shores[r]))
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
        default:
            source = &grid_[1];
            break;
        }
        slot->Reset(source);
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
    for (std::size_t l = 0; l < layer.points.size(); ++l) {
        if (!region.Meets(layer.source->box[l]))
            continue;
        if (!layer.done[l])
            layer.Project(l, projection_);
        if (!layer.box[l].intersects(visible) && !visible.contains(layer.box[l]))
            continue;
        // A box thinner than a pixel still has to be seen as meeting the view.
        // Points closer than about a pixel to the last one kept add nothing to the picture.
        pixels.clear();
        const std::vector<QPointF>& points = layer.points[l];
        for (std::size_t i = 0; i < points.size(); ++i) {
            const QPointF q(ox + points[i].x() * scale, oy - points[i].y() * scale);
            if (!pixels.empty() && i + 1 < points.size() && !std::isnan(q.x()) && !std::isnan(pixels.back().x()) &&
                std::fabs(q.x() - pixels.back().x()) < 0.8 && std::fabs(q.y() - pixels.back().y()) < 0.8)
                continue;
            pixels.push_back(q);
        }
        if (fill) {
            if (!layer.torn[l])
                painter.drawPolygon(pixels.data(), int(pixels.size()));
        } else {
            DrawRuns(painter, pixels);
        }
    }
}

void MapRenderer::DrawGrid(QPainter& painter, const MapView& view)
{
    const double squarePixels = 111.0e3 / view.metresPerPixel;  // a square is 1 degree of latitude high
    QPen pen(kGridColour);
    pen.setWidthF(1.2);
    painter.setPen(pen);
    DrawLines(painter, view, LayerFor(kFields, 0), false);
    const bool squares = squarePixels >= 12;
    if (squares) {
        pen.setWidthF(0.6);
        painter.setPen(pen);
        DrawLines(painter, view, LayerFor(kSquares, 0), false);
    }

    // Labels at the middle of their field or square where they fit.
    const QRectF frame(0, 0, view.size.width(), view.size.height());
    QFont font = painter.font();
    font.setPointSizeF(squares ? 9 : 8);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(kGridColour.darker(130));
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
        painter.drawText(QRectF(at.x() - width / 2 - 2, at.y() - metrics.height() / 2, width + 4, metrics.height()),
                         Qt::AlignCenter, text);
    };
    if (!squares) {
        for (int i = 0; i < 18; ++i)
            for (int j = 0; j < 18; ++j)
                label(-90 + 10 * j + 5, -180 + 20 * i + 10, 5, FieldName(i, j));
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

void MapRenderer::DrawRings(QPainter& painter, const MapView& view, bool kilometres) const
{
    const QPointF centre = view.ToPixel({0, 0});
    const QRectF frame(0, 0, view.size.width(), view.size.height());
    QPen pen(kRing);
    pen.setWidthF(1.0);
    pen.setStyle(Qt::DashLine);
    QFont font = painter.font();
    font.setPointSizeF(8);
    font.setBold(false);
    painter.setFont(font);
    const double unitMetres = kilometres ? 1000.0 : 1000.0 / kMilesPerKm;
    const QString unit = kilometres ? QStringLiteral("km") : QStringLiteral("miles");
    std::vector<double> steps{100, 250, 500, 1000};
    for (double d = 2500; d * unitMetres < projection_.RimRadius(); d += 2500)
        steps.push_back(d);
    for (double d : steps) {
        const double radius = d * unitMetres / view.metresPerPixel;
        if (radius < 6)
            continue;
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, radius, radius);
        // The label where the ring first shows, from north round to the east.
        for (int azimuth = 20; azimuth < 380; azimuth += 30) {
            const double a = azimuth * M_PI / 180;
            const QPointF at(centre.x() + radius * std::sin(a), centre.y() - radius * std::cos(a));
            if (frame.adjusted(20, 10, -40, -10).contains(at)) {
                painter.setPen(kRing.darker(140));
                painter.drawText(at + QPointF(3, -3), QStringLiteral("%1 %2").arg(d, 0, 'f', 0).arg(unit));
                break;
            }
        }
    }
}

void MapRenderer::DrawCompass(QPainter& painter, const MapView& view) const
{
    static const char* const kNames[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    const QPointF centre = view.ToPixel({0, 0});
    const QRectF inner = QRectF(0, 0, view.size.width(), view.size.height()).adjusted(14, 12, -14, -12);
    QFont font = painter.font();
    font.setPointSizeF(11);
    font.setBold(true);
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
    painter.setRenderHint(QPainter::Antialiasing, true);

    // The projected Earth: a disc reaching to the antipode.
    const QPointF centre = view.ToPixel({0, 0});
    const double rim = projection_.RimRadius() / view.metresPerPixel;
    painter.setPen(Qt::NoPen);
    painter.setBrush(kSea);
    painter.drawEllipse(centre, rim, rim);

    const int level = ShoreLevel(view);
    if (data_->haveDcw) {
        const int dcwLevel = level >= 0 ? level : 1;
        // The coastlines draw over the land's edge: no need to smooth it.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kLand);
        DrawLines(painter, view, LayerFor(kCountries, dcwLevel), true);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setBrush(Qt::NoBrush);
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
        painter.setBrush(Qt::NoBrush);
        QPen border(kBorder);
        border.setWidthF(0.9);
        painter.setPen(border);
        DrawLines(painter, view, LayerFor(kBorders, level), false);
        QPen coast(kCoast);
        coast.setWidthF(0.9);
        painter.setPen(coast);
        DrawLines(painter, view, LayerFor(kShores, level), false);
    }

    DrawGrid(painter, view);
    DrawRings(painter, view, kilometres);
    painter.setPen(QPen(QColor(60, 60, 60), 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, rim, rim);
    DrawCompass(painter, view);
    return image;
}

FromCentre MapRenderer::Measure(const GeoPoint& point) const
{
    double s = 0, azi1 = 0, azi2 = 0;
    Clarke1866Geodesic().Inverse(projection_.CentreLatitude(), projection_.CentreLongitude(), point.latitude,
                                 point.longitude, s, azi1, azi2);
    if (azi1 < 0)
        azi1 += 360;
    return {s / 1000.0, azi1};
}

void MapRenderer::DrawGeodesic(QPainter& painter, const MapView& view, const GeoPoint& a, const GeoPoint& b) const
{
    const GeographicLib::GeodesicLine line =
        Clarke1866Geodesic().InverseLine(a.latitude, a.longitude, b.latitude, b.longitude);
    constexpr int kSteps = 128;
    std::vector<QPointF> points;
    const double jump = projection_.RimRadius() / 3 / view.metresPerPixel;
    for (int i = 0; i <= kSteps; ++i) {
        double lat = 0, lon = 0;
        line.Position(line.Distance() * i / kSteps, lat, lon);
        const QPointF p = view.ToPixel(projection_.Forward(lat, lon));
        if (!points.empty() && std::hypot(p.x() - points.back().x(), p.y() - points.back().y()) > jump)
            points.emplace_back(kNaN, kNaN);
        points.push_back(p);
    }
    DrawRuns(painter, points);
}

std::vector<MapRenderer::Placed> MapRenderer::PlaceStations(const MapView& view, const std::vector<MapStation>& stations,
                                                            const QFont& font) const
{
    std::vector<Placed> placed;
    placed.reserve(stations.size());
    const QFontMetricsF metrics(font);
    const QRectF frame(0, 0, view.size.width(), view.size.height());
    std::vector<QRectF> taken;
    for (const MapStation& s : stations) {
        Placed p;
        p.dot = view.ToPixel(projection_.Forward(s.at.latitude, s.at.longitude));
        if (frame.contains(p.dot) && !s.call.isEmpty()) {
            const QRectF box(p.dot.x() + 5, p.dot.y() - metrics.height() / 2, metrics.horizontalAdvance(s.call),
                             metrics.height());
            // Labels that would overlap one already placed are left off.
            if (std::none_of(taken.begin(), taken.end(), [&](const QRectF& t) { return t.intersects(box); })) {
                taken.push_back(box);
                p.label = box;
            }
        }
        placed.push_back(p);
    }
    return placed;
}

void MapRenderer::PaintOverlays(QPainter& painter, const MapView& view, const Overlays& overlays) const
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF frame(0, 0, view.size.width(), view.size.height());

    if (overlays.route.size() >= 2) {
        painter.setPen(QPen(kRoute, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (std::size_t i = 1; i < overlays.route.size(); ++i)
            DrawGeodesic(painter, view, overlays.route[i - 1], overlays.route[i]);
    }
    painter.setBrush(kRoute);
    for (const GeoPoint& r : overlays.route)
        painter.drawRect(QRectF(view.ToPixel(projection_.Forward(r.latitude, r.longitude)) - QPointF(3, 3), QSizeF(6, 6)));

    QFont font = painter.font();
    font.setPointSizeF(8);
    font.setBold(false);
    painter.setFont(font);
    const std::vector<Placed> placed = PlaceStations(view, overlays.stations, font);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kStation);
    for (const Placed& p : placed)
        if (frame.contains(p.dot))
            painter.drawEllipse(p.dot, 3, 3);
    painter.setPen(kStation.darker(150));
    for (std::size_t i = 0; i < placed.size(); ++i)
        if (!placed[i].label.isEmpty())
            painter.drawText(placed[i].label, Qt::AlignLeft | Qt::AlignVCenter, overlays.stations[i].call);

    if (overlays.from && overlays.to) {
        painter.setPen(QPen(kPath, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        DrawGeodesic(painter, view, *overlays.from, *overlays.to);
        // The calculator's own texts: the map never computes a second, differing answer.
        const QString& text = overlays.pathText;
        const QPointF end = view.ToPixel(projection_.Forward(overlays.to->latitude, overlays.to->longitude));
        painter.setBrush(kPath);
        painter.drawEllipse(end, 3.5, 3.5);
        if (!text.isEmpty()) {
            QFont bold = font;
            bold.setBold(true);
            bold.setPointSizeF(9);
            painter.setFont(bold);
            const QFontMetricsF metrics(bold);
            QRectF box(end + QPointF(8, 4), QSizeF(metrics.horizontalAdvance(text) + 8, metrics.height() + 2));
            box.moveRight(std::min(box.right(), frame.right() - 2));
            box.moveBottom(std::min(box.bottom(), frame.bottom() - 2));
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, 210));
            painter.drawRoundedRect(box, 3, 3);
            painter.setPen(kPath.darker(130));
            painter.drawText(box, Qt::AlignCenter, text);
        }
    }

    // The centre station.
    const QPointF centre = view.ToPixel({0, 0});
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawLine(centre - QPointF(7, 0), centre + QPointF(7, 0));
    painter.drawLine(centre - QPointF(0, 7), centre + QPointF(0, 7));
}

QImage MapRenderer::Render(const MapView& view, const Overlays& overlays)
{
    QImage image = RenderBase(view, overlays.kilometres);
    QPainter painter(&image);
    PaintOverlays(painter, view, overlays);
    return image;
}

}  // namespace map
