/*
 * Paints what lies over the base map: night shade, antenna beam, rover route, stations, the
 * calculator's path, vehicle and legend, with the home cross last. PaintOverlays runs it all, and
 * its order decides what covers what. Points are projected to metres about the centre, and the
 * view then turns the metres into pixels. Label places are settled before the stations are laid
 * out, so the layout gets them as taken. Geodesics, the station layout and the night picture are
 * kept in members, which the const methods here write to.
 */
#include "map/renderrooms.h"

#include <GeographicLib/GeodesicLine.hpp>

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainterPath>

namespace map {

using namespace room;

// Returns the line from a to b in pixels, with a NaN point wherever it must be broken. The cache
// is searched by the two ends alone, in that order, so an entry holds only for the centre it was
// projected about.
std::vector<QPointF> MapRenderer::GeodesicPixels(const MapView& view, const GeoPoint& a, const GeoPoint& b) const
{
    // Projected once per centre; a frame only scales the points.
    auto known = std::find_if(geodesics_.begin(), geodesics_.end(),
                              [&](const Geodesic& g) { return SamePoint(g.a, a) && SamePoint(g.b, b); });
    if (known == geodesics_.end()) {
        // The cache is emptied whole, not entry by entry. The test comes before the insertion, so
        // it can hold 257 lines before the next new one clears it.
        if (geodesics_.size() > 256)
            geodesics_.clear();
        Geodesic g{a, b, {}};
        const GeographicLib::GeodesicLine line =
            Clarke1866Geodesic().InverseLine(a.latitude, a.longitude, b.latitude, b.longitude);
        // 128 steps give 129 points, both ends included. The longest geodesic is about 20,000 km,
        // so a step is at most about 156 km on the ground.
        constexpr int kSteps = 128;
        // Near the antipode a short step on the ground can cross the whole disc. A third of the
        // rim radius is over 6,000 km, far more than a step away from the rim covers, so a longer
        // jump becomes a gap and not a line across the map.
        const double jump = projection_.RimRadius() / 3;
        for (int i = 0; i <= kSteps; ++i) {
            double lat = 0, lon = 0;
            // The multiplication comes first, in double; i / kSteps by itself would be an integer
            // division and give 0 until the last step.
            line.Position(line.Distance() * i / kSteps, lat, lon);
            const Projected p = projection_.Forward(lat, lon);
            if (!g.points.empty() && !std::isnan(g.points.back().x) &&
                std::hypot(p.x - g.points.back().x, p.y - g.points.back().y) > jump)
                g.points.push_back({kNaN, kNaN});
            g.points.push_back(p);
        }
        geodesics_.push_back(std::move(g));
        // clear and push_back both invalidate iterators, so the entry has to be found again here.
        known = geodesics_.end() - 1;
    }
    std::vector<QPointF> points;
    points.reserve(known->points.size());
    // The breaks are handed on as NaN, so the result can have more points than the geodesic has
    // steps.
    for (const Projected& p : known->points)
        points.push_back(std::isnan(p.x) ? QPointF(kNaN, kNaN) : view.ToPixel(p));
    return points;
}

// The line takes whatever pen the caller has set; the NaN breaks stay undrawn.
void MapRenderer::DrawGeodesic(QPainter& painter, const MapView& view, const GeoPoint& a, const GeoPoint& b) const
{
    DrawRuns(painter, GeodesicPixels(view, a, b));
}


QString MapRenderer::PathText(const Overlays& overlays) const
{
    // The calculator's own texts: the map never computes a second, differing answer.
    return overlays.pathText;
}

// Finds the place for the path's text without drawing it, so the stations can be kept off it. The
// result is empty when an end or the text is missing, or when no box fits inside the frame.
std::optional<QRectF> MapRenderer::PathLabel(const MapView& view, const Overlays& overlays) const
{
    if (!overlays.from || !overlays.to || PathText(overlays).isEmpty())
        return std::nullopt;
    const QFont bold = LabelFont(QFont(), 9, true);
    const QFontMetricsF metrics(bold);
    // The text is drawn centred in the box, so this leaves 4 pixels at each side and 1 above and
    // below.
    const QSizeF size(metrics.horizontalAdvance(PathText(overlays)) + 8, metrics.height() + 2);
    const QRectF frame = QRectF(0, 0, view.size.width(), view.size.height()).adjusted(2, 2, -2, -2);
    // Beside the far end when it shows, else beside the part of the path
    // nearest to it that shows.
    // Where the base's names leave room if near enough, else over them.
    const std::vector<QPointF> path = GeodesicPixels(view, *overlays.from, *overlays.to);
    // Empty when the base was made for another view; then the first box that fits is taken.
    const std::vector<QRectF> base = BaseLabels(view);
    std::optional<QRectF> first;
    int tried = 0;
    // Walks back from the far end. Only points inside the frame count towards the 24, so a far end
    // out of view costs no tries, and at most 96 boxes are tested.
    for (auto p = path.rbegin(); p != path.rend() && tried < 24; ++p) {
        if (std::isnan(p->x()) || !frame.contains(*p))
            continue;
        ++tried;
        // Pixel y grows downwards, so the order is below right, below left, above right, above
        // left.
        for (const QPointF& offset : {QPointF(8, 4), QPointF(-8 - size.width(), 4), QPointF(8, -4 - size.height()),
                                      QPointF(-8 - size.width(), -4 - size.height())}) {
            const QRectF box(*p + offset, size);
            if (!frame.contains(box))
                continue;
            if (std::none_of(base.begin(), base.end(), [&](const QRectF& b) { return b.intersects(box); }))
                return box;
            // The fitting box nearest the far end, kept in case every one tried covers a base
            // name.
            if (!first)
                first = box;
        }
    }
    return first;
}

// The base's names are stored in pixels, so they are of use only to the view they were laid out
// for.
bool MapRenderer::BaseIsFor(const MapView& view) const
{
    return SameView(baseLabelsView_, view);
}

// Copies of the names drawn on the base, or none if the base belongs to another view.
std::vector<MapRenderer::BaseName> MapRenderer::BaseNames(const MapView& view) const
{
    std::vector<BaseName> names;
    if (BaseIsFor(view))
        for (const BaseText& t : baseTexts_)
            names.push_back({t.box, t.text, t.compass});
    return names;
}

// The occupied boxes of the base, under the same condition as BaseNames.
std::vector<QRectF> MapRenderer::BaseLabels(const MapView& view) const
{
    if (!BaseIsFor(view))
        return {};
    return baseLabels_;
}

// Leaves the painter as it found it. Each part sets its own pen and brush, as the parts before it
// change them.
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

    // The shade and the beam cover wide areas, so they go under all the lines and marks.
    if (overlays.sun)
        DrawDayNight(painter, view, *overlays.sun);
    if (overlays.antenna)
        DrawBeam(painter, view, *overlays.antenna, overlays.beamWidth);

    // A single point has no leg to draw, but still gets its square below.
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
    // The centre projects to 0, 0, so the home needs no Forward.
    const QPointF home = view.ToPixel({0, 0});
    std::vector<QRectF> taken = BaseLabels(view);
    // The home cross reaches 7 pixels each way; the box adds 2 more around it.
    taken.emplace_back(home - QPointF(9, 9), QSizeF(18, 18));
    if (pathBox)
        taken.push_back(*pathBox);
    StationLayout& layout = layout_;
    // The list of taken boxes must be complete before this call, since the station labels are
    // placed here.
    LayOut(view, overlays.stations, font, taken, layout);
    const QColor labelColour = kStation.darker(150);
    if (raster) {
        StampDots(painter, view, layout.dots);
        std::vector<std::pair<QSizeF, QString>> names;
        names.reserve(layout.labels.size());
        for (const auto& [i, box] : layout.labels)
            names.emplace_back(box.size(), overlays.stations[i].call);
        // The pictures have to be ready before the Label calls below.
        MakeSprites(names, font, labelColour);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kStation);
        for (const QPointF& dot : layout.dots)
            painter.drawEllipse(dot, 3, 3);
    }
    // The index i counts into overlays.stations, so this must be the same list that LayOut was
    // given.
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
    }
    // The base's names over the dots and lines (the path's own label may
    // still have to lie over them).
    if (BaseIsFor(view))
        DrawBaseTexts(painter);
    if (overlays.from && overlays.to) {
        if (pathBox) {
            painter.setBrush(QColor(255, 255, 255, 210));
            painter.drawRoundedRect(*pathBox, 3, 3);
            const QFont bold = LabelFont(painter.font(), 9, true);
            painter.setFont(bold);
            painter.setPen(kPath.darker(130));
            painter.drawText(*pathBox, Qt::AlignCenter, PathText(overlays));
        }
    }

    // The last point of the track is where the vehicle is now. DrawVehicle relies on this test, as
    // it takes the last point unasked.
    if (!overlays.track.empty()) {
        DrawLinesAhead(painter, view, overlays.track.back(), overlays.ahead);
        DrawVehicle(painter, view, overlays.track);
    }
    if (overlays.legend)
        DrawLegend(painter, view);

    // The centre station.
    painter.setPen(QPen(Qt::black, 1.5));
    // Drawn last, so that nothing hides the centre.
    painter.drawLine(home - QPointF(7, 0), home + QPointF(7, 0));
    painter.drawLine(home - QPointF(0, 7), home + QPointF(0, 7));
    painter.restore();
}

// The picture is computed again only when the view, the Sun's point or the centre has changed;
// otherwise the kept one is drawn.
void MapRenderer::DrawDayNight(QPainter& painter, const MapView& view, const GeoPoint& sun) const
{
    // The Sun's height at each point of a coarse grid over the view, made
    // into a small picture drawn smoothly over the map: night darker beyond
    // civil twilight, the grey line (the Sun on the horizon) as a grey band.
    constexpr int kStep = 6;
    const bool same = !night_.isNull() && SameView(nightView_, view) && SamePoint(nightSun_, sun) &&
                      SamePoint(nightCentre_, centre_);
    if (!same) {
        // Two extra cells make up for the rounding down and the half cell shift when drawing. A
        // width of 803 gives 133 + 2 = 135 cells, drawn from -3 to 807; one cell fewer would end
        // at 801.
        const int w = view.size.width() / kStep + 2, h = view.size.height() / kStep + 2;
        night_ = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        const double sinD = std::sin(sun.latitude * M_PI / 180), cosD = std::cos(sun.latitude * M_PI / 180);
        // The grey line at least two cells wide, or it breaks into dots.
        const double band = std::max(0.02, 2.0 * kStep * view.metresPerPixel / 6.371e6);
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(night_.scanLine(y));
            for (int x = 0; x < w; ++x) {
                double lat = 0, lon = 0;
                Projected at = view.FromPixel(QPointF(x * kStep, y * kStep));
                // A cell beyond the rim takes the shade just inside it, so the
                // smooth drawing has no light seam along the rim.
                const double r = std::hypot(at.x, at.y), inside = projection_.RimRadius() * 0.999;
                // Scaling both coordinates alike keeps the azimuth and changes only the distance.
                if (r > inside) {
                    at.x *= inside / r;
                    at.y *= inside / r;
                }
                // The point is already inside the rim, so this catches results that are not
                // finite; such a cell stays transparent.
                if (!projection_.Reverse(at, lat, lon)) {
                    line[x] = 0;
                    continue;
                }
                const double phi = lat * M_PI / 180;
                // The sine of the Sun's elevation on a sphere: 1 with the Sun overhead, 0 on the
                // horizon, negative at night. The cosine makes longitudes that differ by 360
                // degrees equal, so no wrapping is needed.
                const double height =
                    sinD * std::sin(phi) + cosD * std::cos(phi) * std::cos((lon - sun.longitude) * M_PI / 180);
                // sin(-6°) = -0.105: the end of civil twilight.
                const double dark = std::clamp((0.01 - height) / 0.115, 0.0, 1.0);
                // 1 on the horizon, falling evenly to 0 where the height reaches the band: with a
                // band of 0.02, a height of 0.01 gives 0.5.
                const double grey = std::max(0.0, 1 - std::fabs(height) / band);
                // The stronger shade wins; they are not added. On the horizon dark is 0.087, so
                // 150 beats 8 and the cell is grey; at a height of -0.2 dark is 1 and grey 0, so
                // the alpha is 95 with the dark shade.
                const int a = int(std::lround(std::max(dark * 95, grey * 150)));
                const int shade = grey * 150 > dark * 95 ? 80 : 20;
                // The image format holds premultiplied colours, so the plain value must be
                // converted.
                line[x] = qPremultiply(qRgba(shade, shade, shade + 30, a));
            }
        }
        nightView_ = view;
        nightSun_ = sun;
        nightCentre_ = centre_;
    }
    painter.save();
    // Only on the Earth's disc: the cells beyond the rim are empty.
    const double rim = projection_.RimRadius() / view.metresPerPixel;
    QPainterPath disc;
    disc.addEllipse(view.ToPixel({0, 0}), rim, rim);
    // Intersecting keeps the frame clip that PaintOverlays has set.
    painter.setClipPath(disc, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Cell x was computed at pixel x * kStep, so the picture moves back half a cell to put each
    // cell's middle there.
    painter.drawImage(QRectF(-kStep / 2.0, -kStep / 2.0, night_.width() * kStep, night_.height() * kStep), night_);
    painter.restore();
}

const QColor kBeam(230, 150, 0);
const QColor kVehicle(0, 90, 200);

// The heading is in degrees clockwise from north, and the width is the whole angle, half on each
// side.
void MapRenderer::DrawBeam(QPainter& painter, const MapView& view, double heading, double width) const
{
    // Lines from the centre are geodesics at their true azimuth: the beam is
    // a plain sector of the disc, out to the antipode.
    const QPointF home = view.ToPixel({0, 0});
    const double rim = projection_.RimRadius() / view.metresPerPixel;
    const QRectF disc(home - QPointF(rim, rim), QSizeF(2 * rim, 2 * rim));
    // For heading 90 and width 30 this gives -15, and the 30 degree span ends at 15: a wedge about
    // east. drawPie takes sixteenths of a degree, hence the factor 16 below.
    const double start = 90 - heading - width / 2;  // Qt's angles run anticlockwise from east
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(kBeam.red(), kBeam.green(), kBeam.blue(), 60));
    painter.drawPie(disc, int(std::lround(start * 16)), int(std::lround(width * 16)));
    const double a = heading * M_PI / 180;
    painter.setPen(QPen(kBeam.darker(120), 1.5, Qt::DashDotLine));
    // The minus sign turns north up, as pixel y grows downwards: heading 0 ends at 0, -rim from
    // the home.
    painter.drawLine(home, home + rim * QPointF(std::sin(a), -std::cos(a)));
    painter.restore();
}

// From the vehicle, a dotted line to each grid line ahead, a mark where the
// road meets it and the name of what lies beyond.
void MapRenderer::DrawLinesAhead(QPainter& painter, const MapView& view, const GeoPoint& vehicle,
                                 const std::vector<std::pair<GeoPoint, QString>>& ahead) const
{
    if (ahead.empty())
        return;
    painter.save();
    const QPointF from = VehiclePixel(view, vehicle);
    const QFont font = LabelFont(painter.font(), 8, true);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    for (const auto& [at, label] : ahead) {
        const QPointF to = VehiclePixel(view, at);
        painter.setPen(QPen(kVehicle, 1.5, Qt::DotLine));
        // A straight line on the screen, not a geodesic. It comes before the diamond, which covers
        // its end.
        painter.drawLine(from, to);
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(kVehicle);
        const QPointF diamond[] = {to + QPointF(0, -5), to + QPointF(5, 0), to + QPointF(0, 5), to + QPointF(-5, 0)};
        painter.drawPolygon(diamond, 4);
        const QRectF box(to + QPointF(8, -metrics.height() / 2), QSizeF(metrics.horizontalAdvance(label) + 6, metrics.height()));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 210));
        painter.drawRoundedRect(box, 3, 3);
        painter.setPen(kVehicle.darker(130));
        painter.drawText(box, Qt::AlignCenter, label);
    }
    painter.restore();
}

// The track runs from oldest to newest and must not be empty.
void MapRenderer::DrawVehicle(QPainter& painter, const MapView& view, const std::vector<GeoPoint>& track) const
{
    painter.save();
    std::vector<QPointF> line;
    line.reserve(track.size());
    for (const GeoPoint& p : track)
        line.push_back(VehiclePixel(view, p));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kVehicle, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // With one point there is no line yet, only the vehicle's mark.
    if (line.size() >= 2)
        painter.drawPolyline(line.data(), int(line.size()));
    const QPointF at = line.back();
    painter.setPen(QPen(Qt::white, 2.0));
    painter.setBrush(kVehicle);
    painter.drawEllipse(at, 6, 6);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawLine(at - QPointF(3, 0), at + QPointF(3, 0));
    painter.drawLine(at - QPointF(0, 3), at + QPointF(0, 3));
    painter.restore();
}

// The number tells DrawLegend which sample to draw. The first five rows are always there, the rest
// depend on the flags. A new number needs its own case in DrawLegend, or it gets the night sample.
std::vector<std::pair<int, QString>> MapRenderer::LegendRows() const
{
    std::vector<std::pair<int, QString>> rows{{0, QStringLiteral("Station")},
                                              {1, QStringLiteral("Path")},
                                              {2, QStringLiteral("Rover route")},
                                              {3, QStringLiteral("Distance ring")},
                                              {4, QStringLiteral("Home")}};
    if (legendBeam_)
        rows.emplace_back(5, QStringLiteral("Antenna beam"));
    if (legendVehicle_)
        rows.emplace_back(6, QStringLiteral("Vehicle and track"));
    if (legendNight_)
        rows.emplace_back(7, QStringLiteral("Night, grey line"));
    return rows;
}

// The box grows with the longest text and the number of rows, and stays 6 pixels from the left and
// bottom edges.
QRectF MapRenderer::LegendBox(const MapView& view) const
{
    const QFontMetricsF metrics(LabelFont(QFont(), 8, false));
    double wide = 0;
    const auto rows = LegendRows();
    for (const auto& row : rows)
        wide = std::max(wide, metrics.horizontalAdvance(row.second));
    const double rowHeight = metrics.height() + 2;
    // The text starts 32 pixels in, which leaves 8 to its right; the height has 4 above and below
    // the rows. Five rows of 17 pixels make 93.
    const QSizeF size(wide + 40, rowHeight * double(rows.size()) + 8);
    return QRectF(QPointF(6, view.size.height() - 6 - size.height()), size);
}

void MapRenderer::DrawLegend(QPainter& painter, const MapView& view) const
{
    const QRectF box = LegendBox(view);
    const QFont font = LabelFont(painter.font(), 8, false);
    const QFontMetricsF metrics(font);
    // Must equal the row height in LegendBox, or the rows no longer fit the box.
    const double rowHeight = metrics.height() + 2;
    painter.save();
    painter.setPen(QPen(QColor(90, 90, 90), 0.8));
    painter.setBrush(QColor(255, 255, 255, 225));
    painter.drawRoundedRect(box, 3, 3);
    painter.setFont(font);
    const auto rows = LegendRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The middle of row i: with rows of 17 pixels the first lies 12.5 below the top of the
        // box.
        const double y = box.top() + 4 + rowHeight * (double(i) + 0.5);
        const QPointF mark(box.left() + 16, y);
        painter.setBrush(Qt::NoBrush);
        switch (rows[i].first) {
        case 0:
            painter.setPen(Qt::NoPen);
            painter.setBrush(kStation);
            painter.drawEllipse(mark, 3, 3);
            break;
        case 1:
            painter.setPen(QPen(kPath, 2.5, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(mark - QPointF(9, 0), mark + QPointF(9, 0));
            break;
        case 2:
            painter.setPen(QPen(kRoute, 2.0, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(mark - QPointF(9, 0), mark + QPointF(9, 0));
            painter.setPen(Qt::NoPen);
            painter.setBrush(kRoute);
            painter.drawRect(QRectF(mark - QPointF(3, 3), QSizeF(6, 6)));
            break;
        case 3: {
            QPen ring(kRing, 1.0, Qt::DashLine);
            painter.setPen(ring);
            painter.drawLine(mark - QPointF(9, 0), mark + QPointF(9, 0));
            break;
        }
        case 4:
            painter.setPen(QPen(Qt::black, 1.5));
            painter.drawLine(mark - QPointF(6, 0), mark + QPointF(6, 0));
            painter.drawLine(mark - QPointF(0, 6), mark + QPointF(0, 6));
            break;
        case 5:
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(kBeam.red(), kBeam.green(), kBeam.blue(), 110));
            // From 60 degrees over another 60, so the small wedge points straight up.
            painter.drawPie(QRectF(mark - QPointF(9, 9), QSizeF(18, 18)), 60 * 16, 60 * 16);
            break;
        case 6:
            painter.setPen(QPen(kVehicle, 2.0, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(mark - QPointF(9, 0), mark);
            painter.setPen(QPen(Qt::white, 1.5));
            painter.setBrush(kVehicle);
            painter.drawEllipse(mark + QPointF(3, 0), 4.5, 4.5);
            break;
        // Row 7, the night shade.
        default:
            painter.setPen(QPen(QColor(80, 80, 110), 1.0));
            painter.setBrush(QColor(20, 20, 50, 95));
            painter.drawRect(QRectF(mark - QPointF(9, 5), QSizeF(18, 10)));
            break;
        }
        painter.setPen(QColor(30, 30, 30));
        // drawText takes the baseline here, so the ascent is added to the top of the text line,
        // which is centred on the row.
        painter.drawText(QPointF(box.left() + 32, y - metrics.height() / 2 + metrics.ascent()), rows[i].second);
    }
    painter.restore();
}

}  // namespace map
