#pragma once
// Draws the map: a base image (sea, land, outlines, locator grid, distance
// rings, compass) that depends only on the view, and the overlays (stations,
// the calculator's path, the rover route) painted over it. Outlines are
// projected once per detail level and kept; a pan or zoom step only scales,
// shifts and culls them.
#include "map/geodata.h"
#include "map/projection.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace map {

// Where the data packages install their files.
struct DataPaths {
    std::string shoreFolder = "/usr/share/gmt-gshhg";
    std::string dcwFile = "/usr/share/gmt-dcw/dcw-gmt.nc";
};

// Everything read from the data packages; shared, never changed once loaded.
struct MapData {
    std::array<LineSet, kShoreResolutions.size()> shores;  // empty where not installed
    std::array<ShoreAreas, kShoreResolutions.size()> areas;  // the land and water the shores bound
    std::array<LineSet, kShoreResolutions.size()> borders;
    Outlines dcw;  // the countries only when there are no shores
    float dcwTolerance = 0;  // degrees the DCW rings were thinned to
    bool haveShores = false;
    bool haveDcw = false;

    static std::shared_ptr<const MapData> Load(const DataPaths& paths = {});
    // For the status line: what is missing, or empty.
    QString MissingNote() const;
};

struct GeoPoint {
    double latitude = 0, longitude = 0;
};
inline bool SamePoint(const GeoPoint& p, const GeoPoint& q)
{
    return p.latitude == q.latitude && p.longitude == q.longitude;
}

struct MapStation {
    QString call;
    GeoPoint at;
};

// What the map shows of the other windows.
struct Overlays {
    std::optional<GeoPoint> from, to;  // the calculator's path
    QString pathText;                  // its label, the calculator's own texts
    std::vector<MapStation> stations;
    std::vector<GeoPoint> route;  // the rover matrix's locators in their order
    bool kilometres = true;
    bool legend = false;  // a key to the marks in the bottom left corner
    std::optional<double> antenna;  // the antenna's heading: a wedge from the home
    double beamWidth = 30;           // degrees across the wedge
    std::vector<GeoPoint> track;     // the vehicle's track, the last point where it is
    // The grid lines ahead of the vehicle: where the road meets each, and
    // its label ("EM23 1.24 km").
    std::vector<std::pair<GeoPoint, QString>> ahead;
    std::optional<GeoPoint> sun;     // where the Sun is overhead: night shaded, the grey line drawn
};

// The visible part of the projected plane.
struct MapView {
    QSize size{1000, 800};
    double metresPerPixel = 50000;
    Projected middle;  // the projected point at the middle of the picture

    QPointF ToPixel(const Projected& p) const
    {
        return {size.width() / 2.0 + (p.x - middle.x) / metresPerPixel,
                size.height() / 2.0 - (p.y - middle.y) / metresPerPixel};
    }
    Projected FromPixel(const QPointF& q) const
    {
        return {middle.x + (q.x() - size.width() / 2.0) * metresPerPixel,
                middle.y - (q.y() - size.height() / 2.0) * metresPerPixel};
    }
};
inline bool SameView(const MapView& a, const MapView& b)
{
    return a.size == b.size && a.metresPerPixel == b.metresPerPixel && a.middle.x == b.middle.x &&
           a.middle.y == b.middle.y;
}

// Zoom limits: the whole Earth, and about 50 km across.
double WidestMetresPerPixel(const QSize& size);
double ClosestMetresPerPixel(const QSize& size);

// The longest 1, 2 or 5 times a power of ten not above `atMost` (> 0): the
// scale bar's round distance.
double RoundDistance(double atMost);
// An azimuth in [0, 360) to one decimal as the status line shows it; a
// bearing just west of north rounds to "0.0", never "360.0".
QString AzimuthText(double degrees);

// Where labels are: a screen grid of the boxes placed so far.
class LabelBoard;

// Distance and azimuth from the centre, and the text that names them.
struct FromCentre {
    double km = 0, azimuth = 0;
};

class MapRenderer {
public:
    explicit MapRenderer(std::shared_ptr<const MapData> data);
    ~MapRenderer();

    void SetCentre(const GeoPoint& centre);
    // The centre moved by less than the picture would show: distances and
    // azimuths are measured from `centre`, the projection stays as it is.
    void NudgeCentre(const GeoPoint& centre) { centre_ = centre; }
    const GeoPoint& Centre() const { return centre_; }
    // New outlines (once a background load finishes); the projected caches start afresh.
    void SetData(std::shared_ptr<const MapData> data);
    const MapData& Data() const { return *data_; }
    const Projection& Proj() const { return projection_; }

    // Which GSHHG resolution a view draws (index into kShoreResolutions), or -1.
    int ShoreLevel(const MapView& view) const;

    // For paper printed in grey: a darker sea, so land and water differ in grey too.
    void SetGreyPaper(bool grey) { greyPaper_ = grey; }
    // A key to the marks in the bottom left corner: the base keeps names off
    // it, the overlays draw it.
    // `beam`, `vehicle` and `night` add their rows.
    void SetLegend(bool on, bool beam = false, bool vehicle = false, bool night = false)
    {
        legend_ = on;
        legendBeam_ = beam;
        legendVehicle_ = vehicle;
        legendNight_ = night;
    }
    QRectF LegendBox(const MapView& view) const;
    // Where the vehicle's mark is drawn, in the view's pixels.
    QPointF VehiclePixel(const MapView& view, const GeoPoint& at) const
    {
        return view.ToPixel(projection_.Forward(at.latitude, at.longitude));
    }

    QImage RenderBase(const MapView& view, bool kilometres);
    // The base with any painter (a printer's too), the view's pixels in the
    // painter's coordinates.
    void PaintBase(QPainter& painter, const MapView& view, bool kilometres);
    // On a raster picture without a transform the dots are stamped in one
    // pass; on any other painter (a printer) they are drawn as vectors.
    void PaintOverlays(QPainter& painter, const MapView& view, const Overlays& overlays) const;
    // Base and overlays in one picture, for saving.
    QImage Render(const MapView& view, const Overlays& overlays);

    // Where a station's dot and label land (for hit tests and checks).
    struct Placed {
        QPointF dot;
        QRectF label;  // empty when the label was thinned out or is off the view
    };
    // Labels go where they overlap neither each other nor `taken` (the
    // base's and the path's labels), the first station of a spot first.
    std::vector<Placed> PlaceStations(const MapView& view, const std::vector<MapStation>& stations,
                                      const QFont& font, const std::vector<QRectF>& taken = {}) const;
    // The labels the last base picture placed (fields, squares, rings), and
    // the path label for these overlays.
    std::vector<QRectF> BaseLabels(const MapView& view) const;
    // The same with their texts: ring, field and square names, and the compass letters.
    struct BaseName {
        QRectF box;
        QString text;
        bool compass = false;
    };
    std::vector<BaseName> BaseNames(const MapView& view) const;
    std::optional<QRectF> PathLabel(const MapView& view, const Overlays& overlays) const;

    FromCentre Measure(const GeoPoint& point) const;

private:
    struct Layer;
    Layer& LayerFor(int kind, int level);
    void DrawLines(QPainter& painter, const MapView& view, Layer& layer, bool fill);
    // The lines are drawn; their names are placed on the board and kept in
    // baseTexts_, drawn once every line (and in PaintOverlays every dot) is down.
    void DrawGrid(QPainter& painter, const MapView& view, LabelBoard& board);
    void DrawRings(QPainter& painter, const MapView& view, bool kilometres, LabelBoard& board);
    // The compass letters go on the board first: at the rim, else where their
    // bearing leaves the picture, else as near there along the edge as is free.
    void PlaceCompass(const QFont& base, const MapView& view, LabelBoard& board);
    bool PlaceText(LabelBoard& board, const QRectF& box, const QString& text, const QFont& font, const QColor& colour,
                   bool compass = false);
    void DrawBaseTexts(QPainter& painter) const;
    // Whether the last base picture was drawn for this view.
    bool BaseIsFor(const MapView& view) const;
    void DrawGeodesic(QPainter& painter, const MapView& view, const GeoPoint& a, const GeoPoint& b) const;
    std::vector<QPointF> GeodesicPixels(const MapView& view, const GeoPoint& a, const GeoPoint& b) const;

    // The stations projected for the current centre, and what they were projected from.
    const std::vector<Projected>& ProjectedStations(const std::vector<MapStation>& stations) const;
    // Where a frame puts the stations: the dots near enough to show, and
    // the labels that found room (station index, box).
    struct StationLayout {
        std::vector<QPointF> dots;
        std::vector<std::pair<std::size_t, QRectF>> labels;
    };
    void LayOut(const MapView& view, const std::vector<MapStation>& stations, const QFont& font,
                const std::vector<QRectF>& taken, StationLayout& out) const;
    // The dots stamped into one layer (a spot stamped once however many stations share it).
    void StampDots(QPainter& painter, const MapView& view, const std::vector<QPointF>& dots) const;
    QString PathText(const Overlays& overlays) const;
    // A name with a light halo.
    void Label(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& colour) const;
    // The name with its halo as a kept picture, two pixels bigger than `box` all round.
    const QImage& Sprite(const QSizeF& box, const QString& text, const QFont& font, const QColor& colour) const;
    // The pictures a frame's names still lack, made in one go.
    void MakeSprites(const std::vector<std::pair<QSizeF, QString>>& labels, const QFont& font,
                     const QColor& colour) const;

    std::shared_ptr<const MapData> data_;
    bool greyPaper_ = false;
    bool legend_ = false, legendBeam_ = false, legendVehicle_ = false, legendNight_ = false;
    // The legend's rows as shown: which mark, and its name.
    std::vector<std::pair<int, QString>> LegendRows() const;
    void DrawLegend(QPainter& painter, const MapView& view) const;
    void DrawDayNight(QPainter& painter, const MapView& view, const GeoPoint& sun) const;
    mutable QImage night_;  // the last shading, and what it was made for
    mutable MapView nightView_;
    mutable GeoPoint nightSun_, nightCentre_;
    void DrawBeam(QPainter& painter, const MapView& view, double heading, double width) const;
    void DrawVehicle(QPainter& painter, const MapView& view, const std::vector<GeoPoint>& track) const;
    void DrawLinesAhead(QPainter& painter, const MapView& view, const GeoPoint& vehicle,
                        const std::vector<std::pair<GeoPoint, QString>>& ahead) const;
    Projection projection_;
    GeoPoint centre_;
    mutable std::vector<GeoPoint> stationsFrom_;
    mutable std::vector<Projected> stationsAt_;
    // The same points in an order that keeps neighbours together, for the
    // dots: stamping them then walks the picture's memory in small steps.
    mutable std::vector<Projected> dotsAt_;
    mutable std::vector<char> hasCall_;
    mutable bool stationsValid_ = false;
    // Geodesics projected for the current centre (the path, the route's legs).
    struct Geodesic {
        GeoPoint a, b;
        std::vector<Projected> points;  // NaN where it jumps across the rim
    };
    mutable std::vector<Geodesic> geodesics_;
    mutable std::vector<float> labelWidths_;  // per station for labelFont_, of the call in labelCalls_
    mutable std::vector<QString> labelCalls_;
    mutable int labelFont_ = -1;
    mutable StationLayout layout_;  // kept between frames for its buffers
    mutable std::vector<std::uint8_t> cover_;
    mutable QImage dots_;
    mutable QHash<QString, QImage> labelSprites_;  // names with their halo, for raster pictures
    struct FieldMark {
        Projected at;
        double high, wide;  // metres up and across the field
        QString name;
    };
    std::vector<FieldMark> fieldMarks_;
    std::vector<QRectF> baseLabels_;
    struct BaseText {
        QRectF box;
        QString text;
        QFont font;
        QColor colour;
        bool compass;
    };
    std::vector<BaseText> baseTexts_;
    MapView baseLabelsView_;
    std::vector<std::unique_ptr<Layer>> layers_;
    std::array<LineSet, 2> grid_;  // field and square lines
    std::array<std::unique_ptr<LineSet>, kShoreResolutions.size()> dcwCountries_, dcwStates_;
};

}  // namespace map
