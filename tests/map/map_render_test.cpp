// The projection against GeographicLib's direct problem, the outline files
// as read, and a fixed render around EM13NA checked pixel by pixel.
#include "map/maprender.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>

#include <QDir>
#include <QFont>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using map::GeoPoint;
using map::MapView;

const GeoPoint kEm13na{33.0208333333, -96.875};  // the middle of the sub-square

std::shared_ptr<const map::MapData> InstalledData()
{
    static const std::shared_ptr<const map::MapData> data = map::MapData::Load();
    return data;
}

MapView FixedView()
{
    MapView view;
    view.size = QSize(800, 600);
    view.metresPerPixel = 3000;  // 2,400 km across
    return view;
}

// Mostly this colour within two pixels of `at` (lines and labels may cross a spot).
bool AroundIs(const QImage& image, QPointF at, QColor colour)
{
    int hits = 0, total = 0;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            ++total;
            const QColor c = image.pixelColor(int(at.x()) + dx, int(at.y()) + dy);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) < 30)
                ++hits;
        }
    return hits * 2 > total;
}

TEST(MapProjection, PointsLandAtTheirDistanceAndAzimuthFromTheCentre)
{
    map::MapRenderer renderer(std::make_shared<map::MapData>());
    renderer.SetCentre(kEm13na);
    const MapView view = FixedView();
    const GeographicLib::Geodesic& earth = map::Clarke1866Geodesic();
    struct Case {
        double azimuth, km, metresPerPixel;
    };
    for (const Case& c : {Case{45, 500, 3000}, Case{45, 500, 100}, Case{200, 3000, 3000}, Case{300, 12000, 30000},
                          Case{135, 19000, 30000}}) {
        SCOPED_TRACE(testing::Message() << c.azimuth << "° " << c.km << " km");
        double lat = 0, lon = 0;
        earth.Direct(kEm13na.latitude, kEm13na.longitude, c.azimuth, c.km * 1000, lat, lon);
        MapView v = view;
        v.metresPerPixel = c.metresPerPixel;
        const double r = c.km * 1000 / c.metresPerPixel;
        const double a = c.azimuth * M_PI / 180;
        const QPointF expected(400 + r * std::sin(a), 300 - r * std::cos(a));
        const QPointF drawn = renderer.PlaceStations(v, {{QStringLiteral("X"), {lat, lon}}}, QFont())[0].dot;
        EXPECT_LT(std::hypot(drawn.x() - expected.x(), drawn.y() - expected.y()), 1.0);
        // And back from the pixel to the place.
        double backLat = 0, backLon = 0;
        ASSERT_TRUE(renderer.Proj().Reverse(v.FromPixel(drawn), backLat, backLon));
        double s = 0;
        earth.Inverse(lat, lon, backLat, backLon, s);
        EXPECT_LT(s, c.metresPerPixel);
        const map::FromCentre m = renderer.Measure({lat, lon});
        EXPECT_NEAR(m.km, c.km, 1e-6);
        EXPECT_NEAR(m.azimuth, c.azimuth, 1e-9);
    }
}

TEST(MapData, InstalledFilesReadInTheirLayout)
{
    const auto data = InstalledData();
    ASSERT_TRUE(data->haveShores) << "gmt-gshhg-low is not installed";
    ASSERT_TRUE(data->haveDcw) << "gmt-dcw is not installed";
    const map::LineSet& low = data->shores[1];
    ASSERT_GT(low.Lines(), 1000u);
    // Every point of the low shores lies on the Earth, and some lie on the
    // Texas coast between Galveston and Corpus Christi.
    int texas = 0;
    for (std::size_t i = 0; i < low.Points(); ++i) {
        ASSERT_GE(low.lat[i], -90.f);
        ASSERT_LE(low.lat[i], 90.f);
        ASSERT_GE(low.lon[i], 0.f);
        ASSERT_LE(low.lon[i], 360.f);
        if (low.lat[i] > 27.5 && low.lat[i] < 29.5 && low.lon[i] > 360 - 97.5 && low.lon[i] < 360 - 94.8)
            ++texas;
    }
    EXPECT_GT(texas, 5);
    EXPECT_GT(data->borders[1].Lines(), 100u);
    EXPECT_GT(data->dcw.countries.Lines(), 1000u);
    EXPECT_GT(data->dcw.states.Lines(), 100u);
    EXPECT_TRUE(data->MissingNote().isEmpty());
}

TEST(MapRender, FixedViewOfEm13naShowsLandSeaStationAndPath)
{
    map::MapRenderer renderer(InstalledData());
    renderer.SetCentre(kEm13na);
    const MapView view = FixedView();
    map::Overlays overlays;
    overlays.kilometres = true;
    const GeoPoint houston{29.76, -95.37};
    overlays.stations = {{QStringLiteral("W5HOU"), houston}};
    overlays.from = kEm13na;
    overlays.to = GeoPoint{35.2, -101.8};  // Amarillo
    const QImage image = renderer.Render(view, overlays);
    ASSERT_EQ(image.size(), view.size);

    const QString folder = QStringLiteral(MAP_ARTEFACTS);
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + QStringLiteral("/em13na_800x600.png")));

    auto pixel = [&](double lat, double lon) { return view.ToPixel(renderer.Proj().Forward(lat, lon)); };
    // Land in central Texas (west of Austin), sea in the Gulf of Mexico.
    EXPECT_TRUE(AroundIs(image, pixel(30.6, -99.2), QColor(242, 236, 217)));
    EXPECT_TRUE(AroundIs(image, pixel(26.0, -91.0), QColor(207, 227, 243)));
    EXPECT_FALSE(AroundIs(image, pixel(26.0, -91.0), QColor(242, 236, 217)));

    // The station's dot and its label where they were placed.
    QFont font;
    font.setPointSizeF(8);
    const auto placed = renderer.PlaceStations(view, overlays.stations, font);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_LT(std::hypot(placed[0].dot.x() - pixel(houston.latitude, houston.longitude).x(),
                         placed[0].dot.y() - pixel(houston.latitude, houston.longitude).y()),
              0.5);
    const QColor dot = image.pixelColor(placed[0].dot.toPoint());
    EXPECT_GT(dot.red(), 120);
    EXPECT_LT(dot.green(), 80);
    ASSERT_FALSE(placed[0].label.isEmpty());
    int ink = 0;
    for (int x = int(placed[0].label.left()); x < int(placed[0].label.right()); ++x)
        for (int y = int(placed[0].label.top()); y < int(placed[0].label.bottom()); ++y)
            if (image.pixelColor(x, y).lightness() < 110)
                ++ink;
    EXPECT_GT(ink, 10) << "no label text drawn";

    // The path: the geodesic's midpoint carries the path colour.
    double midLat = 0, midLon = 0;
    const GeographicLib::GeodesicLine line = map::Clarke1866Geodesic().InverseLine(
        overlays.from->latitude, overlays.from->longitude, overlays.to->latitude, overlays.to->longitude);
    line.Position(line.Distance() / 2, midLat, midLon);
    const QColor mid = image.pixelColor(pixel(midLat, midLon).toPoint());
    EXPECT_GT(mid.red(), 150);
    EXPECT_LT(mid.green(), 100);
    EXPECT_GT(mid.blue(), 60);
}

TEST(MapRender, StationLabelsThatWouldOverlapAreThinned)
{
    map::MapRenderer renderer(std::make_shared<map::MapData>());
    renderer.SetCentre(kEm13na);
    const MapView view = FixedView();
    // Three stations in one sub-square and one far off: two labels are left off.
    std::vector<map::MapStation> stations{{QStringLiteral("K5AAA"), {32.0, -97.0}},
                                          {QStringLiteral("K5BBB"), {32.01, -97.0}},
                                          {QStringLiteral("K5CCC"), {32.0, -97.01}},
                                          {QStringLiteral("K0DDD"), {38.0, -94.0}}};
    const auto placed = renderer.PlaceStations(view, stations, QFont());
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_FALSE(placed[0].label.isEmpty());
    EXPECT_TRUE(placed[1].label.isEmpty());
    EXPECT_TRUE(placed[2].label.isEmpty());
    EXPECT_FALSE(placed[3].label.isEmpty());
}

TEST(MapRender, MissingDataLeavesGridAndStationsWithANote)
{
    QTemporaryDir empty;
    const auto none = map::MapData::Load({empty.path().toStdString(), (empty.path() + "/dcw-gmt.nc").toStdString()});
    EXPECT_FALSE(none->haveShores);
    EXPECT_FALSE(none->haveDcw);
    EXPECT_TRUE(none->MissingNote().contains(QStringLiteral("gmt-gshhg-low")));
    EXPECT_TRUE(none->MissingNote().contains(QStringLiteral("gmt-dcw")));

    // Coastlines there, countries not: only the DCW package is named.
    const auto shoresOnly = map::MapData::Load({"/usr/share/gmt-gshhg", (empty.path() + "/dcw-gmt.nc").toStdString()});
    EXPECT_FALSE(shoresOnly->MissingNote().contains(QStringLiteral("gmt-gshhg-low")));
    EXPECT_TRUE(shoresOnly->MissingNote().contains(QStringLiteral("gmt-dcw")));

    map::MapRenderer renderer(none);
    renderer.SetCentre(kEm13na);
    const MapView view = FixedView();
    map::Overlays overlays;
    overlays.stations = {{QStringLiteral("W5HOU"), {29.76, -95.37}}};
    const QImage image = renderer.Render(view, overlays);
    auto pixel = [&](double lat, double lon) { return view.ToPixel(renderer.Proj().Forward(lat, lon)); };
    // No land anywhere: Texas is drawn as sea, and the field line at 30°N is there.
    EXPECT_TRUE(AroundIs(image, pixel(30.6, -99.2), QColor(207, 227, 243)));
    int gridInk = 0;
    for (double lon = -100; lon < -98; lon += 0.05) {
        const QColor c = image.pixelColor(pixel(30.0, lon).toPoint());
        if (c.blue() > c.red() && c.lightness() < 170)
            ++gridInk;
    }
    EXPECT_GT(gridInk, 20);
    const QColor dot = image.pixelColor(renderer.PlaceStations(view, overlays.stations, QFont())[0].dot.toPoint());
    EXPECT_GT(dot.red(), 120);
    EXPECT_LT(dot.green(), 80);
}

}  // namespace
