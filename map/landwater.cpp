#include "map/renderrooms.h"

#include <QPainterPath>

#include <functional>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <thread>

namespace map {

using namespace room;

namespace room {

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

}  // namespace room

void MapRenderer::Layer::Project(std::size_t l, const Projection& projection)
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

void MapRenderer::Layer::ProjectFill(std::size_t l, const Projection& projection)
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
std::shared_ptr<const MapData> MapData::Load(const DataPaths& paths)
{
    auto data = std::make_shared<MapData>();
    for (std::size_t r = 0; r < kShoreResolutions.size(); ++r) {
        const std::string suffix = std::string("_") + kShoreResolutions[r] + ".nc";
        if (ReadShores(paths.shoreFolder + "/binned_GSHHS" + suffix, data->shores[r], &data->areas[r]))
            data->haveShores = true;
        ReadBorders(paths.shoreFolder + "/binned_border" + suffix, data->borders[r]);
    }
    // The countries fill and outline the land only where no coastlines are
    // installed (the shores' own bins do it otherwise); the states are kept
    // as fine as the finest installed coastline level ever draws them.
    int finest = 1;
    for (int r = 0; r < kLevels; ++r)
        if (data->shores[std::size_t(r)].Lines() > 0)
            finest = r;
    data->dcwTolerance = kDcwTolerance[std::size_t(finest)];
    data->haveDcw = ReadDcw(paths.dcwFile, data->dcwTolerance, data->dcw, !data->haveShores);
#ifdef __GLIBC__
    // Reading freed far more than it keeps (the files' arrays, the rings
    // before thinning): give it back rather than hold it while the map is open.
    malloc_trim(0);
#endif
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
                thinned = std::make_unique<LineSet>(kDcwTolerance[level] > data_->dcwTolerance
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

}  // namespace map
