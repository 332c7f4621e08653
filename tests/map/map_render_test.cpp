// The projection against GeographicLib's direct problem, the outline files
// as read, and a fixed render around EM13NA checked pixel by pixel.
#include "map/maprender.h"

#include "geo/locator.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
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

// Land or sea round `at`: within four pixels the one colour outnumbers the
// other (grid lines, rings and names may cover much of a spot).
bool MostlyFilled(const QImage& image, QPointF at, bool land)
{
    const QColor landColour(242, 236, 217), seaColour(207, 227, 243);
    auto near = [](const QColor& c, const QColor& d) {
        return std::abs(c.red() - d.red()) + std::abs(c.green() - d.green()) + std::abs(c.blue() - d.blue()) < 12;
    };
    int lands = 0, seas = 0;
    for (int dx = -4; dx <= 4; ++dx)
        for (int dy = -4; dy <= 4; ++dy) {
            const QColor c = image.pixelColor(int(at.x()) + dx, int(at.y()) + dy);
            lands += near(c, landColour);
            seas += near(c, seaColour);
        }
    return land ? lands >= 10 && lands > 3 * seas : seas >= 10 && seas > 3 * lands;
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

TEST(MapScale, BarDistancesAreOneTwoOrFiveTimesAPowerOfTen)
{
    struct Case {
        double atMost, bar;
    };
    for (const Case& c : {Case{1, 1}, Case{1.9, 1}, Case{2, 2}, Case{4.99, 2}, Case{5, 5}, Case{9.9, 5}, Case{10, 10},
                          Case{0.07, 0.05}, Case{37, 20}, Case{740, 500}, Case{2100, 2000}, Case{4999, 2000},
                          Case{5001, 5000}, Case{19000, 10000}}) {
        SCOPED_TRACE(c.atMost);
        EXPECT_DOUBLE_EQ(map::RoundDistance(c.atMost), c.bar);
    }
}

TEST(MapScale, AzimuthsReadZeroJustWestOfNorth)
{
    struct Case {
        double degrees;
        const char* text;
    };
    for (const Case& c : {Case{0, "0.0"}, Case{359.94, "359.9"}, Case{359.95, "0.0"}, Case{359.999, "0.0"},
                          Case{180.04, "180.0"}, Case{0.05, "0.1"}, Case{90.25, "90.3"}}) {
        SCOPED_TRACE(c.degrees);
        EXPECT_EQ(map::AzimuthText(c.degrees).toStdString(), c.text);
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
    // The shores' bins fill the land: the country rings are not kept then.
    EXPECT_EQ(data->dcw.countries.Lines(), 0u);
    EXPECT_GT(data->dcw.states.Lines(), 100u);
    const auto noShores = map::MapData::Load({"/nonexistent", "/usr/share/gmt-dcw/dcw-gmt.nc"});
    EXPECT_GT(noShores->dcw.countries.Lines(), 1000u);
    // Every bin filled: land and water over the whole Earth add up to its
    // area in degrees (lon x lat, 360 x 180) within the bins' rounding.
    for (std::size_t r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        double signedArea = 0;
        const auto& levels = data->areas[r].level;
        for (std::size_t k = 0; k < levels.size(); ++k) {
            const map::LineSet& set = levels[k];
            for (std::size_t l = 0; l < set.Lines(); ++l) {
                double a = 0;
                for (std::uint32_t i = set.start[l], e = set.start[l + 1]; i < e; ++i) {
                    const std::uint32_t j = i + 1 == e ? set.start[l] : i + 1;
                    a += double(set.lon[i]) * set.lat[j] - double(set.lon[j]) * set.lat[i];
                }
                // Land anticlockwise, lakes and ponds clockwise: as the file keeps
                // them (a few slivers of no area aside).
                if (std::fabs(a) > 2e-3)
                    EXPECT_EQ(a > 0, k % 2 == 0) << "ring " << l << " of level " << k + 1;
                signedArea += a / 2;
            }
        }
        // Land less lakes plus islands less ponds: about 29 % of the globe's
        // surface, but in degrees squared the polar land (Antarctica) weighs more.
        EXPECT_GT(signedArea, 0.25 * 360 * 180);
        EXPECT_LT(signedArea, 0.45 * 360 * 180);
    }
    EXPECT_TRUE(data->MissingNote().isEmpty());
}

TEST(MapRender, FixedViewOfEm13naShowsLandSeaStationAndPath)
{
    map::MapRenderer renderer(InstalledData());
    renderer.SetCentre(kEm13na);
    const MapView view = FixedView();
    map::Overlays overlays;
    overlays.kilometres = true;
    // On a square's edge, where its label finds room between the squares' names.
    const GeoPoint houston{31.0, -96.6};
    overlays.stations = {{QStringLiteral("W5HOU"), houston}};
    overlays.from = kEm13na;
    overlays.to = GeoPoint{35.2, -101.8};  // Amarillo
    overlays.pathText = QStringLiteral("299.8°  588.3 km.");
    const QImage image = renderer.Render(view, overlays);
    ASSERT_EQ(image.size(), view.size);

    const QString folder = QStringLiteral(MAP_ARTEFACTS);
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + QStringLiteral("/em13na_800x600.png")));

    auto pixel = [&](double lat, double lon) { return view.ToPixel(renderer.Proj().Forward(lat, lon)); };
    // Land in central Texas (west of Austin), sea in the Gulf of Mexico.
    EXPECT_TRUE(AroundIs(image, pixel(30.2, -99.6), QColor(242, 236, 217)));
    EXPECT_TRUE(AroundIs(image, pixel(26.0, -91.0), QColor(207, 227, 243)));
    EXPECT_FALSE(AroundIs(image, pixel(26.0, -91.0), QColor(242, 236, 217)));

    // The station's dot and its label where they were placed.
    QFont font;
    font.setPointSizeF(8);
    const auto placed = renderer.PlaceStations(view, overlays.stations, font, renderer.BaseLabels(view));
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

// Land and sea from centres whose antipode lies in the sea, on land, at a
// pole, and from the poles themselves, at the whole Earth and zoomed in 2x
// and 8x on each place (near the rim too).
TEST(MapRender, LandAndSeaAreRightFromEveryCentreAtEveryZoom)
{
    struct Place {
        double latitude, longitude;
        bool land;
    };
    struct Centre {
        const char* name;
        GeoPoint at;
        std::vector<Place> places;
    };
    // Places off the field and square lines and names.
    const std::vector<Centre> centres{
        {"RF80LQ", {-41.31, 174.79},  // antipode in Spain
         {{-38.3, 160.7, false}, {-20.3, -150.7, false}, {-58.3, 150.7, false}, {38.3, -40.7, false},
          {-25.3, 134.7, true}, {47.3, 78.7, true}, {23.3, 13.7, true}, {40.3, -3.7, true}}},
        {"FD54", {-55.5, -69}, // antipode in Siberia
         {{-45.3, -100.7, false}, {-40.3, -30.7, false}, {-30.3, 80.7, false}, {-35.3, -64.7, true},
          {60.3, 100.7, true}, {52.3, 118.7, true}}},
        {"north pole", {90, 0},
         {{38.3, -40.7, false}, {-60.3, -100.7, false}, {75.3, -40.7, true}, {-80.3, 0.7, true}, {-85.3, 120.7, true}}},
        {"south pole", {-90, 0},
         {{-60.3, -100.7, false}, {85.3, 0.7, false}, {-80.3, -120.7, true}, {75.3, -40.7, true}, {23.3, 13.7, true}}},
        {"BL11", {21.5, -157}, // antipode in Botswana
         {{-25.3, 60.7, false}, {-25.3, -10.7, false}, {30.3, -150.7, false}, {0.3, 22.7, true}, {-28.3, 24.7, true},
          {-21.3, 24.7, true}}},
        {"EM13NA", kEm13na,
         {{26.3, -90.7, false}, {0.3, -130.7, false}, {-20.3, 80.7, false}, {44.3, -102.7, true}, {23.3, 13.7, true}}},
    };
    const QString folder = QStringLiteral(MAP_ARTEFACTS);
    QDir().mkpath(folder);
    map::MapRenderer renderer(InstalledData());
    for (const Centre& c : centres) {
        renderer.SetCentre(c.at);
        MapView whole;
        whole.size = QSize(800, 600);
        whole.metresPerPixel = map::WidestMetresPerPixel(whole.size);
        const QImage earth = renderer.RenderBase(whole, true);
        earth.save(folder + QStringLiteral("/land_%1.png").arg(QString::fromLatin1(c.name).replace(' ', '_')));
        for (const Place& p : c.places) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << p.latitude << ", " << p.longitude);
            const map::Projected at = renderer.Proj().Forward(p.latitude, p.longitude);
            EXPECT_TRUE(MostlyFilled(earth, whole.ToPixel(at), p.land))
                << "whole Earth, " << earth.pixelColor(whole.ToPixel(at).toPoint()).name().toStdString() << " at "
                << whole.ToPixel(at).x() << ", " << whole.ToPixel(at).y();
            for (double zoom : {2.0, 8.0}) {
                MapView view = whole;
                view.metresPerPixel /= zoom;
                view.middle = at;
                const QImage image = renderer.RenderBase(view, true);
                EXPECT_TRUE(MostlyFilled(image, view.ToPixel(at), p.land))
                    << zoom << "x, " << image.pixelColor(view.ToPixel(at).toPoint()).name().toStdString();
            }
        }
    }
}

// Inland water is water: each lake from a home near it, at the whole Earth
// where it is big enough to show and closer in, with the land round it
// still land (an island in a lake too).
TEST(MapRender, LakesAreWaterAndTheLandRoundThemLand)
{
    struct Place {
        double latitude, longitude;
        bool land;
        double zoom;  // from the whole Earth
    };
    struct Home {
        const char* name;
        GeoPoint at;
        std::vector<Place> places;
    };
    const std::vector<Home> homes{
        {"Chicago", {41.88, -87.63},
         {{43.7, -87.3, false, 8}, {44.7, -82.3, false, 16}, {47.6, -87.5, false, 8}, {42.3, -81.3, false, 8},
          {43.3, -89.5, true, 8}, {41.3, -84.3, true, 8}, {46.3, -89.7, true, 8}, {47.7, -86.7, false, 4}}},
        {"Nairobi", {-1.29, 36.82},
         {{-1.3, 33.3, false, 8}, {-6.3, 29.7, false, 32}, {-12.3, 34.5, false, 32}, {-3.5, 35.3, true, 8},
          {0.7, 31.3, true, 8}, {-1.3, 33.3, false, 4}}},
        {"Irkutsk", {52.29, 104.28}, {{53.6, 108.1, false, 16}, {51.0, 106.0, true, 16}}},
        {"Helsinki", {60.17, 24.94}, {{60.8, 31.5, false, 16}, {61.7, 35.3, false, 16}, {60.0, 33.0, true, 16}}},
        {"Winnipeg", {49.9, -97.14},
         {{52.5, -97.8, false, 16}, {53.5, -98.6, false, 16}, {51.0, -101.0, true, 16}, {66.0, -121.0, false, 8}}},
        {"La Paz", {-16.5, -68.15}, {{-15.7, -69.5, false, 32}, {-17.3, -66.7, true, 32}}},
    };
    const QString folder = QStringLiteral(MAP_ARTEFACTS);
    QDir().mkpath(folder);
    map::MapRenderer renderer(InstalledData());
    for (const Home& h : homes) {
        renderer.SetCentre(h.at);
        MapView whole;
        whole.size = QSize(800, 600);
        whole.metresPerPixel = map::WidestMetresPerPixel(whole.size);
        for (const Place& p : h.places) {
            SCOPED_TRACE(testing::Message() << h.name << ": " << p.latitude << ", " << p.longitude << " at "
                                            << p.zoom << "x");
            MapView view = whole;
            view.metresPerPixel /= p.zoom;
            view.middle = renderer.Proj().Forward(p.latitude, p.longitude);
            const QImage image = renderer.RenderBase(view, true);
            if (&p == &h.places.front())
                image.save(folder + QStringLiteral("/lake_%1.png").arg(QString::fromLatin1(h.name).replace(' ', '_')));
            const QPointF at = view.ToPixel(view.middle);
            EXPECT_TRUE(MostlyFilled(image, at, p.land)) << image.pixelColor(at.toPoint()).name().toStdString();
        }
    }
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

// The renderer keeps each label's width between frames: an edited call
// (same stations, same places) is measured again.
// A call blocked on its right by other names goes in a free spot round its
// dot; only a dot boxed in all round goes without.
TEST(MapRender, ACallTakesAnyFreeSpotNearItsDot)
{
    map::MapRenderer renderer(std::make_shared<map::MapData>());
    renderer.SetCentre(kEm13na);
    const MapView view = FixedView();
    const std::vector<map::MapStation> stations{{QStringLiteral("K5AAA"), {34.0, -95.0}}};
    const QPointF dot = renderer.PlaceStations(view, stations, QFont())[0].dot;
    auto block = [&](double dx, double dy, double w, double h) { return QRectF(dot + QPointF(dx, dy), QSizeF(w, h)); };
    struct Case {
        const char* name;
        std::vector<QRectF> taken;
        bool labelled;
    };
    const std::vector<Case> cases{
        {"free", {}, true},
        {"right taken", {block(4, -30, 80, 60)}, true},
        {"both sides taken", {block(4, -2, 80, 4), block(-84, -2, 80, 4)}, true},
        {"all but below", {block(-84, -40, 168, 38), block(4, -2, 80, 4), block(-84, -2, 80, 4)}, true},
        {"boxed in", {block(-90, -40, 180, 38), block(4, -8, 86, 50), block(-90, -8, 86, 50), block(-90, 2, 180, 40)},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF label = renderer.PlaceStations(view, stations, QFont(), c.taken)[0].label;
        EXPECT_EQ(!label.isEmpty(), c.labelled);
        if (label.isEmpty())
            continue;
        for (const QRectF& t : c.taken)
            EXPECT_FALSE(label.intersects(t));
        // Near the dot, and not over it.
        const QPointF nearest(std::clamp(dot.x(), label.left(), label.right()),
                              std::clamp(dot.y(), label.top(), label.bottom()));
        const double gap = std::hypot(nearest.x() - dot.x(), nearest.y() - dot.y());
        EXPECT_GE(gap, 2.9);
        EXPECT_LE(gap, 8.0);
    }
}

TEST(MapRender, EditedCallGetsALabelOfItsOwnWidth)
{
    map::MapRenderer renderer(std::make_shared<map::MapData>());
    renderer.SetCentre(kEm13na);
    const MapView view = FixedView();
    std::vector<map::MapStation> stations{{QStringLiteral("K5A"), {32.0, -97.0}}};
    const QRectF shortLabel = renderer.PlaceStations(view, stations, QFont())[0].label;
    stations[0].call = QStringLiteral("K5ABCDEFGH/P");
    const QRectF longLabel = renderer.PlaceStations(view, stations, QFont())[0].label;
    ASSERT_FALSE(shortLabel.isEmpty());
    ASSERT_FALSE(longLabel.isEmpty());
    const QFontMetricsF metrics(QFont{});
    EXPECT_NEAR(longLabel.width() - shortLabel.width(),
                metrics.horizontalAdvance(QStringLiteral("K5ABCDEFGH/P")) - metrics.horizontalAdvance(QStringLiteral("K5A")), 1.0);
}

// Labels with a crowd of stations: none overlaps another, station labels
// keep off the field, square, ring and path labels, the path label stays
// on the visible part of the path, and field or square names show at every zoom.
TEST(MapRender, LabelsKeepApartAndStayReadable)
{
    map::MapRenderer renderer(InstalledData());
    renderer.SetCentre(kEm13na);
    MapView view;
    view.size = QSize(1000, 800);
    map::Overlays overlays;
    for (int i = 0; i < 3000; ++i)  // a grid of stations round the centre, many per label's room
        overlays.stations.push_back(
            {QStringLiteral("W%1X").arg(i), {kEm13na.latitude - 6 + (i / 60) * 0.25, kEm13na.longitude - 8 + (i % 60) * 0.25}});
    overlays.from = kEm13na;
    overlays.to = GeoPoint{45.5, -73.6};  // Montreal
    overlays.pathText = QStringLiteral("52.9°  2355.0 km.");
    QFont font;
    font.setPixelSize(11);
    auto disjoint = [](const std::vector<QRectF>& boxes) {
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                if (boxes[i].intersects(boxes[j]))
                    return false;
        return true;
    };
    const QString folder = QStringLiteral(MAP_ARTEFACTS);
    QDir().mkpath(folder);
    for (double zoom : {1.0, 2.0, 4.0, 8.0, 16.0, 32.0}) {
        SCOPED_TRACE(testing::Message() << zoom << "x");
        view.metresPerPixel = map::WidestMetresPerPixel(view.size) / zoom;
        view.middle = {};
        QImage image = renderer.RenderBase(view, true);
        const std::vector<QRectF> base = renderer.BaseLabels(view);
        EXPECT_GE(base.size(), 2u) << "no field or square names";
        EXPECT_TRUE(disjoint(base));
        const std::optional<QRectF> path = renderer.PathLabel(view, overlays);
        ASSERT_TRUE(path);
        std::vector<QRectF> fixed = base;
        fixed.push_back(*path);
        std::vector<QRectF> labels;
        for (const auto& p : renderer.PlaceStations(view, overlays.stations, font, fixed))
            if (!p.label.isEmpty())
                labels.push_back(p.label);
        EXPECT_GE(labels.size(), zoom >= 4 ? 5u : 1u);
        EXPECT_TRUE(disjoint(labels));
        for (const QRectF& f : fixed)
            for (const QRectF& l : labels)
                EXPECT_FALSE(f.intersects(l)) << "a station's label over a fixed one";
        QPainter painter(&image);
        renderer.PaintOverlays(painter, view, overlays);
        painter.end();
        image.save(folder + QStringLiteral("/labels_%1x.png").arg(zoom));
    }

    // Halo: round the station labels of the last picture light pixels next to dark letters.
    view.metresPerPixel = 3000;
    const QImage image = renderer.Render(view, overlays);
    const auto placed = renderer.PlaceStations(view, overlays.stations, font, renderer.BaseLabels(view));
    int dark = 0, light = 0;
    for (const auto& p : placed) {
        if (p.label.isEmpty())
            continue;
        for (int x = int(p.label.left()); x < int(p.label.right()); ++x)
            for (int y = int(p.label.top()); y < int(p.label.bottom()); ++y) {
                const int l = image.pixelColor(x, y).lightness();
                dark += l < 90;
                light += l > 235;
            }
    }
    EXPECT_GT(dark, 100);
    EXPECT_GT(light, dark / 2);

    // The path's far end above and left of the view: the label still shows,
    // beside a part of the path inside the view.
    view.metresPerPixel = 2000;
    view.middle = renderer.Proj().Forward(40.0, -80.0);
    view.middle.x += 600e3;
    view.middle.y -= 500e3;
    const QRectF frame(0, 0, view.size.width(), view.size.height());
    const QPointF end = view.ToPixel(renderer.Proj().Forward(overlays.to->latitude, overlays.to->longitude));
    ASSERT_LT(end.y(), 0);
    const std::optional<QRectF> path = renderer.PathLabel(view, overlays);
    ASSERT_TRUE(path);
    EXPECT_TRUE(frame.contains(*path));
    const QImage shifted = renderer.Render(view, overlays);
    int pathInk = 0;
    for (int x = int(path->left()) - 12; x < int(path->right()) + 12; ++x)
        for (int y = int(path->top()) - 12; y < int(path->bottom()) + 12; ++y) {
            const QColor c = shifted.pixelColor(std::clamp(x, 0, 999), std::clamp(y, 0, 799));
            pathInk += c.red() > 150 && c.green() < 60 && c.blue() > 60;
        }
    EXPECT_GT(pathInk, 5) << "the label is not beside the path";
}

// The base's names from homes near each edge and corner of the view and at
// the whole Earth: none over another or over the home, none cut by the
// edge, the compass letters all there and apart; ring names on their ring.
TEST(MapRender, BaseNamesKeepApartWholeAndOffTheHome)
{
    struct Case {
        const char* name;
        GeoPoint home;
        double zoom;
        QPointF homeAt;  // where the home lands in the 1000 x 800 view
        bool kilometres;
    };
    const std::vector<Case> cases{
        {"whole Earth", kEm13na, 1, {500, 400}, false},
        {"GD18 2x west", {-41.3, -149.0}, 2, {980, 400}, false},
        {"near the bottom", kEm13na, 4, {500, 785}, true},
        {"near the top", {64.1, -21.9}, 8, {500, 15}, true},
        {"bottom left corner", {-33.9, 18.4}, 2, {20, 780}, true},
        {"top right corner", {1.35, 103.8}, 16, {985, 12}, false},
        {"left edge", {61.2, -149.9}, 32, {10, 400}, true},
    };
    const QStringList compass{"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    map::MapRenderer renderer(InstalledData());
    const QString folder = QStringLiteral(MAP_ARTEFACTS);
    QDir().mkpath(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer.SetCentre(c.home);
        MapView view;
        view.size = QSize(1000, 800);
        view.metresPerPixel = map::WidestMetresPerPixel(view.size) / c.zoom;
        view.middle = {(500 - c.homeAt.x()) * view.metresPerPixel, (c.homeAt.y() - 400) * view.metresPerPixel};
        const QImage image = renderer.RenderBase(view, c.kilometres);
        image.save(folder + QStringLiteral("/names_%1.png").arg(QString::fromLatin1(c.name).replace(' ', '_')));
        ASSERT_LT(std::hypot(view.ToPixel({0, 0}).x() - c.homeAt.x(), view.ToPixel({0, 0}).y() - c.homeAt.y()), 0.5);
        const auto names = renderer.BaseNames(view);
        const QRectF frame(0, 0, 1000, 800), home(c.homeAt - QPointF(7, 7), QSizeF(14, 14));
        QStringList letters;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const auto& [box, text, isCompass] = names[i];
            SCOPED_TRACE(text.toStdString());
            EXPECT_TRUE(frame.contains(box)) << "cut by the edge";
            EXPECT_FALSE(box.intersects(home)) << "over the home";
            for (std::size_t j = i + 1; j < names.size(); ++j)
                EXPECT_FALSE(box.intersects(names[j].box)) << "over " << names[j].text.toStdString();
            if (isCompass)
                letters << text;
        }
        // The home inside the view: every bearing leaves it somewhere, so every letter shows once.
        letters.sort();
        QStringList all = compass;
        all.sort();
        EXPECT_EQ(letters, all);
        // A ring's name is centred on its ring.
        const QPointF centre = view.ToPixel({0, 0});
        const double unit = c.kilometres ? 1000.0 : 1000.0 / 0.6214;
        for (const auto& [box, text, isCompass] : names) {
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("^(\\d+) (km|miles)$")).match(text);
            if (!m.hasMatch())
                continue;
            const double radius = m.captured(1).toDouble() * unit / view.metresPerPixel;
            const QPointF mid = box.center();
            EXPECT_NEAR(std::hypot(mid.x() - centre.x(), mid.y() - centre.y()), radius, 1.0) << text.toStdString();
            EXPECT_EQ(m.captured(2), c.kilometres ? QStringLiteral("km") : QStringLiteral("miles"));
        }
    }
}

// At the closest zoom the sub-squares have lines and names, each name
// inside its own sub-square.
TEST(MapRender, SubSquaresShowCloseIn)
{
    map::MapRenderer renderer(InstalledData());
    for (const GeoPoint& home : {kEm13na, GeoPoint{64.13, -21.9}, GeoPoint{-33.9, 18.4}, GeoPoint{25.03, 121.56}}) {
        SCOPED_TRACE(testing::Message() << home.latitude << ", " << home.longitude);
        renderer.SetCentre(home);
        MapView view;
        view.size = QSize(1000, 800);
        view.metresPerPixel = map::ClosestMetresPerPixel(view.size);
        const QImage image = renderer.RenderBase(view, true);
        if (home.latitude == kEm13na.latitude)
            image.save(QStringLiteral(MAP_ARTEFACTS) + QStringLiteral("/subsquares.png"));
        int named = 0;
        for (const auto& name : renderer.BaseNames(view)) {
            if (name.text.size() != 6)
                continue;
            ++named;
            double lat = 0, lon = 0;
            ASSERT_TRUE(renderer.Proj().Reverse(view.FromPixel(name.box.center()), lat, lon));
            EXPECT_EQ(QString::fromStdString(geo::LatLonToGrid(lat, lon)), name.text);
        }
        EXPECT_GE(named, 4);
    }
}

// Day and night: beside the point under the Sun the map is as it was; round
// the opposite point darker; where the Sun is on the horizon, the grey line.
TEST(MapRender, NightIsShadedAndTheGreyLineDrawn)
{
    map::MapRenderer renderer(InstalledData());
    for (const GeoPoint& sun : {GeoPoint{0.0, 0.0}, GeoPoint{23.4, -100.0}, GeoPoint{-20.0, 150.0}}) {
        SCOPED_TRACE(testing::Message() << "Sun over " << sun.latitude << ", " << sun.longitude);
        renderer.SetCentre(kEm13na);
        MapView view;
        view.size = QSize(1000, 800);
        view.metresPerPixel = map::WidestMetresPerPixel(view.size);
        map::Overlays plain;
        map::Overlays shaded;
        shaded.sun = sun;
        const QImage day = renderer.Render(view, plain), night = renderer.Render(view, shaded);
        auto light = [&](const QImage& image, double lat, double lon) {
            const QPointF at = view.ToPixel(renderer.Proj().Forward(lat, lon));
            int sum = 0;
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = -2; dy <= 2; ++dy)
                    sum += image.pixelColor(at.toPoint() + QPoint(dx, dy)).lightness();
            return sum / 25;
        };
        // Points 10° from the subsolar point, from the antisolar one, and on the terminator.
        double lat = 0, lon = 0;
        const GeographicLib::Geodesic sphere(6371e3, 0);
        sphere.Direct(sun.latitude, sun.longitude, 30, 10 * 111195, lat, lon);
        EXPECT_NEAR(light(night, lat, lon), light(day, lat, lon), 2) << "day side shaded";
        sphere.Direct(-sun.latitude, sun.longitude + 180, 30, 10 * 111195, lat, lon);
        EXPECT_LT(light(night, lat, lon), light(day, lat, lon) - 20) << "night side not shaded";
        sphere.Direct(sun.latitude, sun.longitude, 100, 90 * 111195, lat, lon);
        const QPointF edge = view.ToPixel(renderer.Proj().Forward(lat, lon));
        const QColor c = night.pixelColor(edge.toPoint());
        EXPECT_LT(std::abs(c.red() - c.green()) + std::abs(c.green() - c.blue()), 60) << c.name().toStdString();
        EXPECT_LT(light(night, lat, lon), light(day, lat, lon) - 20) << "no grey line";
        if (sun.latitude == 23.4)
            night.save(QStringLiteral(MAP_ARTEFACTS) + QStringLiteral("/daynight.png"));
    }
}

// While following the GPS: a mark where the road meets each grid line ahead,
// in the vehicle's colour, and nothing there without one.
TEST(MapRender, TheGridLinesAheadOfTheVehicleAreMarked)
{
    map::MapRenderer renderer(InstalledData());
    renderer.SetCentre(kEm13na);
    MapView view;
    view.size = QSize(1000, 800);
    view.metresPerPixel = 200;
    map::Overlays plain;
    plain.track = {GeoPoint{33.01, -96.892}};
    map::Overlays ahead = plain;
    const GeoPoint line{33.01, -96.8333333};  // the next sub-square line east
    ahead.ahead = {{line, QStringLiteral("EM13OA 5.42 km")}};
    const QImage without = renderer.Render(view, plain), with = renderer.Render(view, ahead);
    with.save(QStringLiteral(MAP_ARTEFACTS) + QStringLiteral("/lines_ahead.png"));
    const QPoint at = view.ToPixel(renderer.Proj().Forward(line.latitude, line.longitude)).toPoint();
    const auto vehicleBlue = [](const QColor& c) { return c.blue() > 150 && c.red() < 60 && c.green() < 130; };
    EXPECT_TRUE(vehicleBlue(with.pixelColor(at))) << with.pixelColor(at).name().toStdString();
    EXPECT_FALSE(vehicleBlue(without.pixelColor(at))) << without.pixelColor(at).name().toStdString();
    // The dotted line runs from the vehicle towards it: half way along, some of it shows.
    const QPoint car = view.ToPixel(renderer.Proj().Forward(33.01, -96.892)).toPoint();
    int dots = 0;
    for (int i = 1; i < 100; ++i) {
        const QPoint p = car + (at - car) * i / 100;
        dots += with.pixelColor(p) != without.pixelColor(p);
    }
    EXPECT_GT(dots, 20);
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
    EXPECT_TRUE(AroundIs(image, pixel(30.2, -99.6), QColor(207, 227, 243)));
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
