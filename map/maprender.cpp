#include "map/renderrooms.h"

#include "geo/locator.h"
#include "platform/numtext.h"

#include <QFontMetricsF>
#include <QPaintEngine>

namespace map {

using namespace room;

namespace {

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

}  // namespace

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
        if (frame.contains(box))  // a name cut by the edge reads as another
            PlaceText(board, box, text, font, colour);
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
            if (frame.contains(box))
                PlaceText(board, box, f.name, font, colour);
        }
        return;
    }
    const Region region = ViewRegion(projection_, view);
    if (region.all)
        return;
    // Close in, the sub-squares (2.5' of latitude by 5' of longitude): their
    // lines, and their six-character names where they fit, before the squares'.
    const double subPixels = squarePixels / 24;
    const int subRows = int(std::ceil((region.latMax - region.latMin) * 24)) + 1;
    const int subCols = int(std::ceil((region.lonMax - region.lonMin) * 12)) + 1;
    if (subPixels >= 14 && subRows * subCols < 20000) {
        QPen thin(kGridColour.lighter(140));
        thin.setWidthF(0.5);
        painter.setPen(thin);
        const double lat0 = std::floor(region.latMin * 24) / 24, lon0 = std::floor(region.lonMin * 12) / 12;
        std::vector<QPointF> line;
        auto draw = [&](double la0, double lo0, double la1, double lo1) {
            line.clear();
            for (int k = 0; k <= 8; ++k) {
                const double t = k / 8.0;
                line.push_back(view.ToPixel(projection_.Forward(la0 + t * (la1 - la0), lo0 + t * (lo1 - lo0))));
            }
            DrawRuns(painter, line);
        };
        const double lat1 = lat0 + subRows / 24.0, lon1 = lon0 + subCols / 12.0;
        for (int i = 0; i <= subRows; ++i)
            draw(std::clamp(lat0 + i / 24.0, -90.0, 90.0), lon0, std::clamp(lat0 + i / 24.0, -90.0, 90.0), lon1);
        for (int j = 0; j <= subCols; ++j)
            draw(std::max(-90.0, lat0), lon0 + j / 12.0, std::min(90.0, lat1), lon0 + j / 12.0);
        const QFontMetricsF subMetrics(squareFont);
        for (int i = 0; i < subRows; ++i)
            for (int j = 0; j < subCols; ++j) {
                const double lat = lat0 + (i + 0.5) / 24.0, lon = std::remainder(lon0 + (j + 0.5) / 12.0, 360.0);
                if (lat <= -90 || lat >= 90)
                    continue;
                const QString text = QString::fromStdString(geo::LatLonToGrid(lat, lon));
                const QPointF at = view.ToPixel(projection_.Forward(lat, lon));
                const double width = subMetrics.horizontalAdvance(text);
                const double high = subPixels, wide = subPixels * 2 * std::cos(lat * M_PI / 180);
                if (high < 2.2 * subMetrics.height() || wide < 1.2 * width)
                    continue;
                const QRectF box(at.x() - width / 2 - 2, at.y() - subMetrics.height() / 2, width + 4,
                                 subMetrics.height());
                if (frame.contains(box))
                    PlaceText(board, box, text, squareFont, colour.lighter(115));
            }
    }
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
    baseTexts_.clear();
    // The home's cross is kept clear of names.
    board.Take(QRectF(centre - QPointF(9, 9), QSizeF(18, 18)));
    if (legend_)
        board.Take(LegendBox(view));
    PlaceCompass(painter.font(), view, board);
    DrawRings(painter, view, kilometres, board);
    DrawGrid(painter, view, board);
    painter.setPen(QPen(QColor(60, 60, 60), 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, rim, rim);
    // On a raster picture the names go into the base too; on any other
    // painter (a printer) they come once, with PaintOverlays, over the dots.
    if (painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster)
        DrawBaseTexts(painter);
    painter.restore();
    // Without the home's box (the first taken): PaintOverlays keeps the calls off it itself.
    baseLabels_.assign(board.All().begin() + 1, board.All().end());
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


QImage MapRenderer::Render(const MapView& view, const Overlays& overlays)
{
    QImage image = RenderBase(view, overlays.kilometres);
    QPainter painter(&image);
    PaintOverlays(painter, view, overlays);
    return image;
}


}  // namespace map
