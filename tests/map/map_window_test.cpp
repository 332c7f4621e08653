// The map window under the pointer: hover, click, wheel, drag to pan, drags
// onto the calculator and the rover matrix, remembered zoom, a missing-data
// note; and the main window's "Map" entry.
#include "astro/sun.h"
#include "calculator/yuqbd2.h"
#include "convert/convertdegrees.h"
#include "geo/locator.h"
#include "map/mapwindow.h"
#include "platform/dragdata.h"
#include "platform/settings.h"
#include "platform/stringgrid.h"
#include "rotator/rotator.h"
#include "rotator/rotatorwindow.h"
#include "rover/rovermatrix.h"
#include "rotator/rotctld.h"
#include "gps/fakegpsd.h"
#include "gps/nmealog.h"
#include "gps/tracker.h"
#include "gps/gpsform.h"
#include "stations/gssheet.h"
#include "support/forms_fixture.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QPdfWriter>
#include <QProcess>
#include <QPrinter>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

namespace {

// The coastlines only: the country outlines take seconds to read and these
// tests are about the pointer.
std::shared_ptr<const map::MapData> InstalledData()
{
    static const std::shared_ptr<const map::MapData> data = map::MapData::Load({"/usr/share/gmt-gshhg", ""});
    return data;
}

// Settings of these tests go to a folder of their own.
class SettingsFolder {
public:
    SettingsFolder()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
    }

private:
    QTemporaryDir dir_;
};

class FakeHost : public map::MapHost {
public:
    bool PathEnds(double&, double&, double&, double&) const override { return false; }
    QString PathText(bool) const override { return QString(); }
    std::vector<map::HostStation> Stations() const override { return stations; }
    std::vector<QString> RouteLocators() const override { return {}; }
    bool Kilometres() const override { return kilometres; }
    void PickToGrid(const QString& locator) override { picked.push_back(locator); }
    void Watch(std::function<void(map::HostChange)> changed) override { watcher = std::move(changed); }
    std::optional<double> AntennaHeading() const override { return antenna; }
    std::vector<map::HostFix> GpsTrack() const override { return track; }
    std::unique_ptr<QPrinter> OpenPrinter() override { throw std::runtime_error("no printer here"); }

    std::vector<map::HostStation> stations;
    std::vector<QString> picked;
    bool kilometres = true;
    std::function<void(map::HostChange)> watcher;
    std::optional<double> antenna;
    std::vector<map::HostFix> track;
};

class MapWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<map::MapWindow>(host, InstalledData());
        window->resize(900, 700);
        ASSERT_TRUE(window->SetCentre(QStringLiteral("EM13NA")));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        canvas = window->Canvas;
        canvas->SetMetresPerPixel(3000);
    }

    QPoint PixelOf(double lat, double lon) const
    {
        return canvas->View().ToPixel(projection().Forward(lat, lon)).toPoint();
    }
    const map::Projection& projection() const { return projection_; }

    SettingsFolder settings_;
    FakeHost host;
    std::unique_ptr<map::MapWindow> window;
    map::MapCanvas* canvas = nullptr;

private:
    map::Projection projection_ = [] {
        map::Projection p;
        p.SetCentre(33.0208333333, -96.875);
        return p;
    }();
};

TEST_F(MapWindowTest, HoverTellsLocatorPlaceDistanceAndAzimuth)
{
    // Dallas/Fort Worth is in EM12; 33.0208 N 96.875 W is the centre itself.
    const QPoint at = PixelOf(32.77, -97.05);
    QTest::mouseMove(canvas, at);
    const QString status = window->StatusText();
    EXPECT_TRUE(status.startsWith(QStringLiteral("EM12"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral(" km"))) << status.toStdString();
    // About 32 km to the south-south-west.
    const QStringList parts = status.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_GE(parts.size(), 6);
    EXPECT_NEAR(parts[3].toDouble(), 32, 3) << status.toStdString();
    EXPECT_NEAR(parts.last().chopped(1).toDouble(), 209, 5) << status.toStdString();

    // Miles chosen in the map's menu: the line says them without a move of the pointer.
    window->Miles1->setChecked(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->StatusText().contains(QStringLiteral(" miles")); }, 2000))
        << window->StatusText().toStdString();
}

// The map's own unit: its first value is the calculator's, then the map's
// menu decides, remembered for the next window; the calculator's unit
// changing later leaves it alone.
TEST_F(MapWindowTest, TheMapKeepsItsOwnUnitAndCentresOnATypedLocator)
{
    EXPECT_FALSE(window->Miles1->isChecked());
    window->Miles1->setChecked(true);
    host.kilometres = true;
    window->RefreshOverlays();
    EXPECT_FALSE(canvas->CurrentOverlays().kilometres);
    const QImage picture = canvas->Picture();
    ASSERT_FALSE(picture.isNull());
    window.reset();
    window = std::make_unique<map::MapWindow>(host, InstalledData());
    EXPECT_TRUE(window->Miles1->isChecked()) << "not remembered";
    window->Miles1->setChecked(false);

    host.kilometres = false;
    window.reset();
    window = std::make_unique<map::MapWindow>(host, InstalledData());
    EXPECT_FALSE(window->Miles1->isChecked()) << "the map's choice, not the calculator's";

    ASSERT_TRUE(window->SetCentre(QStringLiteral("EM13NA")));
    EXPECT_TRUE(window->CentreOnTyped(QStringLiteral(" jo65ha ")));
    EXPECT_EQ(window->Centre(), QStringLiteral("JO65HA"));
    EXPECT_FALSE(window->CentreOnTyped(QStringLiteral("ZZ99")));
    EXPECT_EQ(window->Centre(), QStringLiteral("JO65HA"));
    EXPECT_EQ(window->StatusText(), QStringLiteral("Not a locator: ZZ99"));
}

// The legend in the bottom left corner: white with the marks' colours, and
// no name of the base under it.
TEST_F(MapWindowTest, LegendKeepsItsCornerClear)
{
    window->resize(900, 700);
    QTest::qWait(20);
    ASSERT_TRUE(window->Legend1->isChecked());
    window->RefreshOverlays();
    const QImage picture = canvas->Picture();
    map::MapRenderer renderer(InstalledData());
    renderer.SetLegend(true);
    const QRectF box = renderer.LegendBox(canvas->View());
    int white = 0, magenta = 0, total = 0;
    for (int x = int(box.left()) + 2; x < int(box.right()) - 2; ++x)
        for (int y = int(box.top()) + 2; y < int(box.bottom()) - 2; ++y) {
            const QColor c = picture.pixelColor(x, y);
            ++total;
            white += c.lightness() > 240;
            magenta += c.red() > 150 && c.green() < 60 && c.blue() > 80;
        }
    EXPECT_GT(white, total / 2);
    EXPECT_GT(magenta, 5) << "no path sample";
    renderer.SetCentre({33.0208333333, -96.875});
    renderer.RenderBase(canvas->View(), true);
    for (const auto& name : renderer.BaseNames(canvas->View()))
        EXPECT_FALSE(name.box.intersects(box)) << name.text.toStdString();

    // With the antenna's wedge and the vehicle on the map their rows join the
    // legend, and the base's names keep off the taller box.
    host.antenna = 90.0;
    host.track = {{33.05, -96.85}};
    host.watcher(map::HostChange::Rest);
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->CurrentOverlays().antenna.has_value(); }, 2000));
    renderer.SetLegend(true, true, true, false);
    const QRectF taller = renderer.LegendBox(canvas->View());
    EXPECT_GT(taller.height(), box.height() + 20);
    const QImage withRows = canvas->Picture();
    int blueMark = 0;
    // The only blue in the legend is the vehicle's row (the new rows come last).
    for (int x = int(taller.left()) + 2; x < int(taller.left()) + 30; ++x)
        for (int y = int(taller.top()) + 2; y < int(taller.bottom()) - 2; ++y) {
            const QColor c = withRows.pixelColor(x, y);
            blueMark += c.blue() > 150 && c.red() < 60;
        }
    EXPECT_GT(blueMark, 5) << "no vehicle row";
    renderer.RenderBase(canvas->View(), true);
    for (const auto& name : renderer.BaseNames(canvas->View()))
        EXPECT_FALSE(name.box.intersects(taller)) << name.text.toStdString();

    window->Legend1->setChecked(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !canvas->CurrentOverlays().legend; }, 2000));
}

TEST_F(MapWindowTest, ClickPicksTheLocatorUnderThePointerButAPanDoesNot)
{
    const QPoint at = PixelOf(35.2, -101.8);  // Amarillo, DM95
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
    ASSERT_EQ(host.picked.size(), 1u);
    const std::string expected = geo::LatLonToGrid(canvas->PointAt(at)->latitude, canvas->PointAt(at)->longitude);
    EXPECT_EQ(host.picked[0].toStdString(), expected);
    EXPECT_EQ(host.picked[0].left(4), QStringLiteral("DM95"));

    // A drag pans by what the pointer moved and picks nothing.
    const map::Projected before = canvas->View().middle;
    QTest::mousePress(canvas, Qt::LeftButton, {}, at);
    for (int i = 1; i <= 4; ++i) {
        QMouseEvent move(QEvent::MouseMove, at + QPoint(10 * i, 5 * i), canvas->mapToGlobal(at + QPoint(10 * i, 5 * i)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, at + QPoint(40, 20));
    EXPECT_EQ(host.picked.size(), 1u);
    EXPECT_NEAR(canvas->View().middle.x, before.x - 40 * 3000, 1);
    EXPECT_NEAR(canvas->View().middle.y, before.y + 20 * 3000, 1);
}

TEST_F(MapWindowTest, WheelZoomKeepsThePointUnderThePointerWithinLimits)
{
    const QPointF at(150, 120);
    const std::optional<map::GeoPoint> before = canvas->PointAt(at);
    ASSERT_TRUE(before);
    QWheelEvent wheel(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
    EXPECT_NEAR(canvas->View().metresPerPixel, 3000 / 1.5625, 1e-6);
    const QPointF after = canvas->View().ToPixel(projection().Forward(before->latitude, before->longitude));
    EXPECT_LT(std::hypot(after.x() - at.x(), after.y() - at.y()), 0.5);

    // "+" zooms about the pointer when it is over the map, else about the middle.
    const QPointF pointer(600, 200);
    QTest::mouseMove(canvas, pointer.toPoint());
    const std::optional<map::GeoPoint> under = canvas->PointAt(pointer);
    ASSERT_TRUE(under);
    QTest::keyClick(canvas, Qt::Key_Plus);
    EXPECT_NEAR(canvas->View().metresPerPixel, 3000 / 1.5625 / 2, 1e-6);
    const QPointF kept = canvas->View().ToPixel(projection().Forward(under->latitude, under->longitude));
    EXPECT_LT(std::hypot(kept.x() - pointer.x(), kept.y() - pointer.y()), 0.5);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(canvas, &leave);
    const QPointF middle(canvas->width() / 2.0, canvas->height() / 2.0);
    const std::optional<map::GeoPoint> inMiddle = canvas->PointAt(middle);
    QTest::keyClick(canvas, Qt::Key_Minus);
    const QPointF stays = canvas->View().ToPixel(projection().Forward(inMiddle->latitude, inMiddle->longitude));
    EXPECT_LT(std::hypot(stays.x() - middle.x(), stays.y() - middle.y()), 0.5);

    // Far in and far out stop at about 50 km across and the whole Earth.
    for (int i = 0; i < 40; ++i)
        canvas->ZoomAt(at, 2);
    EXPECT_NEAR(canvas->View().metresPerPixel * canvas->width(), 50e3, 1);
    for (int i = 0; i < 40; ++i)
        canvas->ZoomAt(at, 0.5);
    EXPECT_GT(canvas->View().metresPerPixel * std::min(canvas->width(), canvas->height()), 40.0e6);
}

TEST_F(MapWindowTest, ZoomIsRememberedForTheNextWindow)
{
    canvas->SetMetresPerPixel(1234);
    window->hide();
    FakeHost other;
    map::MapWindow next(other, InstalledData());
    EXPECT_DOUBLE_EQ(next.Canvas->View().metresPerPixel, 1234);
}

TEST_F(MapWindowTest, SizePlaceAndZoomAreKeptWhenTheProgramEndsWithTheMapOpen)
{
    window->move(120, 90);
    window->resize(640, 480);
    canvas->SetMetresPerPixel(2222);
    QTest::qWait(50);
    const QSize size = window->size();
    const QPoint place = window->pos();
    ASSERT_TRUE(window->isVisible());
    window.reset();  // the program's windows go while the map is shown

    FakeHost other;
    map::MapWindow next(other, InstalledData());
    EXPECT_DOUBLE_EQ(next.Canvas->View().metresPerPixel, 2222);
    EXPECT_EQ(next.size(), size);
    // Within the window frame's few pixels.
    EXPECT_LE((next.pos() - place).manhattanLength(), 6);
    const QSettings file = platform::ProgramSettings();
    EXPECT_TRUE(file.childGroups().contains(QStringLiteral("map")));
}

// The print: the view drawn again as vectors on one landscape page, filling
// it, under a title with the centre and the date and over a scale; read
// back with poppler's tools.
TEST_F(MapWindowTest, PrintDrawsTheMapAgainOnALandscapePage)
{
    // On a square's lower edge, where its label has room between the squares' names.
    host.stations = {{QStringLiteral("EM10MA"), QStringLiteral("W5HOU")}};
    window->RefreshOverlays();
    window->resize(900, 600);
    QTest::qWait(20);
    ASSERT_GT(canvas->width(), canvas->height());
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    const QString pdf = dir.filePath(QStringLiteral("map.pdf"));
    printer.setOutputFileName(pdf);
    window->PrintTo(printer);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), 1);
    EXPECT_FALSE(bytes.contains("/Subtype /Image")) << "a bitmap instead of vectors";

    auto run = [&](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("EM13NA"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QDate::currentDate().toString(Qt::ISODate))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" km from the centre"))) << text.toStdString();
    // The bar's distance is round: 1, 2 or 5 and noughts.
    const QRegularExpressionMatch bar =
        QRegularExpression(QStringLiteral("(\\d+) km from the centre")).match(text);
    ASSERT_TRUE(bar.hasMatch()) << text.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[125]0*$")).match(bar.captured(1)).hasMatch())
        << bar.captured(1).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("W5HOU"))) << text.toStdString();

    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(page.width(), page.height()) << "not landscape";
    // The map reaches across the page: land or sea near both side margins, and
    // well down the page.
    auto mapColour = [&](int x, int y) {
        const QColor c = page.pixelColor(x, y);
        return std::abs(c.red() - 207) + std::abs(c.green() - 227) + std::abs(c.blue() - 243) < 40 ||
               std::abs(c.red() - 242) + std::abs(c.green() - 236) + std::abs(c.blue() - 217) < 40;
    };
    auto rowHasMap = [&](int y, int x0, int x1) {
        int hits = 0;
        for (int x = x0; x < x1; ++x)
            hits += mapColour(x, y);
        return hits > (x1 - x0) / 3;
    };
    const int w = page.width(), h = page.height();
    EXPECT_TRUE(rowHasMap(h / 2, w / 20, w / 6)) << "nothing at the left";
    EXPECT_TRUE(rowHasMap(h / 2, w - w / 6, w - w / 20)) << "nothing at the right";
    EXPECT_TRUE(rowHasMap(h * 4 / 5, w / 3, w * 2 / 3)) << "nothing low on the page";
    QDir().mkpath(QStringLiteral(MAP_ARTEFACTS));
    page.save(QStringLiteral(MAP_ARTEFACTS) + QStringLiteral("/print_page.png"));

    const QString png = dir.filePath(QStringLiteral("map.png"));
    ASSERT_TRUE(window->SaveImage(png));
    EXPECT_EQ(QImage(png).size(), canvas->size());
}

// A queue without colour prints grey: land and sea must still differ there.
TEST_F(MapWindowTest, GreyPrintKeepsLandAndSeaApart)
{
    window->resize(900, 600);
    QTest::qWait(20);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setColorMode(QPrinter::GrayScale);
    const QString pdf = dir.filePath(QStringLiteral("grey.pdf"));
    printer.setOutputFileName(pdf);
    window->PrintTo(printer);
    QProcess process;
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                                               QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("grey"))});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QImage page(dir.filePath(QStringLiteral("grey.png")));
    ASSERT_FALSE(page.isNull());
    // The two commonest shades other than the paper's white: land and sea.
    std::array<int, 256> count{};
    int inked = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const int g = qGray(page.pixel(x, y));
            if (g < 250) {
                ++count[std::size_t(g)];
                ++inked;
            }
        }
    const int first = int(std::max_element(count.begin(), count.end()) - count.begin());
    std::array<int, 256> rest = count;
    for (int g = std::max(0, first - 6); g <= std::min(255, first + 6); ++g)
        rest[std::size_t(g)] = 0;
    const int second = int(std::max_element(rest.begin(), rest.end()) - rest.begin());
    EXPECT_GT(count[std::size_t(first)], inked / 10);
    EXPECT_GT(count[std::size_t(second)], inked / 10) << "one shade only: " << first;
    EXPECT_GE(std::abs(first - second), 40) << first << " against " << second;
}

// The antenna's heading as a wedge from the home, as wide as set; the
// vehicle as a mark at its own position with its track, the picture kept
// round it and still when the home moves to the vehicle's new locator.
TEST_F(MapWindowTest, BeamWedgeAndVehicleMark)
{
    const QImage plain = canvas->Picture();
    window->SetBeamWidth(40);
    host.antenna = 60.0;
    host.watcher(map::HostChange::Rest);
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->CurrentOverlays().antenna.has_value(); }, 2000));
    QImage picture = canvas->Picture();
    const QPointF home = canvas->View().ToPixel({0, 0});
    // Inside the wedge (60° +- 20°) the picture turns amber (less blue), outside not.
    auto tinted = [&](double azimuth, double r) {
        const double a = azimuth * M_PI / 180;
        int hits = 0;
        for (int k = -3; k <= 3; ++k) {
            const QPoint at = (home + (r + k) * QPointF(std::sin(a), -std::cos(a))).toPoint();
            hits += plain.pixelColor(at).blue() - picture.pixelColor(at).blue() > 25;
        }
        return hits;
    };
    for (const double azimuth : {45.0, 60.0, 75.0})
        EXPECT_GE(tinted(azimuth, 150), 5) << azimuth;
    for (const double azimuth : {30.0, 90.0, 240.0})
        EXPECT_LE(tinted(azimuth, 150), 1) << azimuth;
    host.antenna.reset();
    host.watcher(map::HostChange::Rest);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas->CurrentOverlays().antenna.has_value(); }, 2000));

    // The vehicle a little north-east of the home, then on.
    host.track = {{33.05, -96.85}, {33.10, -96.80}, {33.15, -96.75}};
    host.watcher(map::HostChange::Rest);
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->CurrentOverlays().track.size() == 3; }, 2000));
    picture = canvas->Picture();
    const QPointF car = PixelOf(33.15, -96.75);
    int blue = 0;
    for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -3; dy <= 3; ++dy) {
            const QColor c = picture.pixelColor(car.toPoint() + QPoint(dx, dy));
            blue += c.blue() > 150 && c.red() < 60;
        }
    EXPECT_GT(blue, 10) << "no mark at the position itself";
    // Where a point is in the window's picture, for the centre it has now.
    auto pixelNow = [&](double lat, double lon) {
        const geo::GridPoint c = geo::GridToLatLon(window->Centre().toStdString());
        map::Projection p;
        p.SetCentre(c.latitude, -c.westLongitude);
        return canvas->View().ToPixel(p.Forward(lat, lon));
    };
    // The home follows the vehicle's locator: the picture does not jump.
    ASSERT_TRUE(window->SetCentre(QString::fromStdString(geo::LatLonToGrid(33.15, -96.75))));
    EXPECT_NEAR(pixelNow(33.15, -96.75).x(), car.x(), 0.5);
    EXPECT_NEAR(pixelNow(33.15, -96.75).y(), car.y(), 0.5);
    // Driving out of the middle of the picture brings the picture round it.
    const QRectF middle(canvas->width() * 0.2, canvas->height() * 0.2, canvas->width() * 0.6, canvas->height() * 0.6);
    host.track.push_back({44.0, -80.0});
    ASSERT_FALSE(middle.contains(pixelNow(44.0, -80.0)));
    host.watcher(map::HostChange::Rest);
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->CurrentOverlays().track.size() == 4; }, 2000));
    const QPointF far = pixelNow(44.0, -80.0);
    EXPECT_TRUE(middle.contains(far)) << far.x() << ", " << far.y();
}

// "Day and night" puts the Sun where astro says it is now, remembered for
// the next window, and off again takes it away.
TEST_F(MapWindowTest, DayAndNightFollowTheSunNow)
{
    EXPECT_FALSE(window->DayNight1->isChecked());
    EXPECT_FALSE(canvas->CurrentOverlays().sun);
    window->DayNight1->setChecked(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->CurrentOverlays().sun.has_value(); }, 2000));
    const astro::SubsolarPoint now = astro::SubsolarPointAt(double(QDateTime::currentSecsSinceEpoch()));
    EXPECT_NEAR(canvas->CurrentOverlays().sun->latitude, now.latitude, 0.05);
    EXPECT_NEAR(std::remainder(canvas->CurrentOverlays().sun->longitude - now.longitude, 360.0), 0.0, 0.1);
    window.reset();
    window = std::make_unique<map::MapWindow>(host, InstalledData());
    EXPECT_TRUE(window->DayNight1->isChecked()) << "not remembered";
    window->DayNight1->setChecked(false);
    window->RefreshOverlays();
    EXPECT_FALSE(window->Canvas->CurrentOverlays().sun);
}

TEST(MapWindowNote, MissingDataIsSaidInTheStatusLine)
{
    SettingsFolder settings;
    QTemporaryDir empty;
    FakeHost host;
    map::MapWindow window(host, map::MapData::Load({empty.path().toStdString(), empty.path().toStdString() + "/x.nc"}));
    EXPECT_TRUE(window.NoteText().contains(QStringLiteral("not installed"))) << window.NoteText().toStdString();
    EXPECT_FALSE(window.Canvas->Picture().isNull());
}

// The map against the real windows.
class MapFormsTest : public FormsTest {
protected:
    SettingsFolder settings_;
};

TEST_F(MapFormsTest, MapEntryCentresOnTheHomeGridAndClickCalculates)
{
    WriteFile("bd.cfg", "W5XYZ\r\n33.02\r\n-96.87\r\nEM13NA\r\n");
    Start();
    EXPECT_EQ(Form1->Map1->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
    Form1->Map1->trigger();
    map::MapWindow* window = Form1->Map();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Centre(), QStringLiteral("EM13NA"));

    window->resize(800, 600);
    window->Canvas->SetMetresPerPixel(3000);
    map::Projection projection;
    projection.SetCentre(33.0208333333, -96.875);
    const QPoint at = window->Canvas->View().ToPixel(projection.Forward(35.2, -101.8)).toPoint();
    QTest::mouseClick(window->Canvas, Qt::LeftButton, {}, at);
    EXPECT_EQ(Form1->Edit6->text().left(4), QStringLiteral("DM95"));
    EXPECT_FALSE(Form1->Label1->text().isEmpty());
    EXPECT_TRUE(Form1->Label3->text().endsWith(QStringLiteral(" km.")));
    // The path now shows from the home grid to the picked square.
    const map::Overlays overlays = window->ReadOverlays();
    ASSERT_TRUE(overlays.from && overlays.to);
    EXPECT_NEAR(overlays.to->latitude, 35.2, 0.05);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

// The map reads the station table when the table says it changed, and not
// otherwise (no polling): an edit shows without any other event, and with
// the window hidden it shows when the window is shown again.
TEST_F(MapFormsTest, StationTableEditsReachTheMapWhenMade)
{
    WriteFile("bd.cfg", "W5XYZ\r\n33.02\r\n-96.87\r\nEM13NA\r\n");
    Start();
    Form1->Map1->trigger();
    map::MapWindow* window = Form1->Map();
    ASSERT_NE(window, nullptr);
    platform::StringGrid* table = gridspreadsheet->StringGrid1;
    auto hasStation = [&](const QString& call) {
        const auto& stations = window->Canvas->CurrentOverlays().stations;
        return std::any_of(stations.begin(), stations.end(), [&](const map::MapStation& s) { return s.call == call; });
    };
    const int row = table->RowCount();
    table->SetRowCount(row + 1);
    table->SetCells(0, row, QStringLiteral("FN31PR"));
    table->SetCells(1, row, QStringLiteral("W1AW"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return hasStation(QStringLiteral("W1AW")); }, 2000));
    table->SetCells(1, row, QStringLiteral("W1AX"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return hasStation(QStringLiteral("W1AX")); }, 2000));
    EXPECT_FALSE(hasStation(QStringLiteral("W1AW")));

    window->hide();
    table->SetCells(1, row, QStringLiteral("W1AY"));
    QTest::qWait(50);
    EXPECT_TRUE(hasStation(QStringLiteral("W1AX"))) << "read while hidden";
    window->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return hasStation(QStringLiteral("W1AY")); }, 2000));

    // A new result too: the path follows it.
    Form1->Edit5->setText(QStringLiteral("EM13NA"));
    Form1->Edit6->setText(QStringLiteral("FN31PR"));
    Form1->Button7Click();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto& to = window->Canvas->CurrentOverlays().to;
            return to && std::fabs(to->latitude - 41.7) < 0.1;
        },
        2000));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

// A host that says nothing is not read again, however long the window is shown.
TEST_F(MapWindowTest, AHostIsReadWhenItSaysSoAndOnlyThen)
{
    ASSERT_TRUE(host.watcher);
    host.stations = {{QStringLiteral("EM10MA"), QStringLiteral("W5HOU")}};
    QTest::qWait(1500);
    EXPECT_TRUE(canvas->CurrentOverlays().stations.empty());
    host.watcher(map::HostChange::Stations);
    host.watcher(map::HostChange::Stations);  // a burst is read once, after it
    EXPECT_TRUE(canvas->CurrentOverlays().stations.empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvas->CurrentOverlays().stations.size() == 1; }, 2000));
    window.reset();
    EXPECT_FALSE(host.watcher) << "the window stopped watching";
}

// A real rotctld behind the rotator window: the map's wedge follows the
// antenna's read heading, and goes when the rotator is disconnected.
TEST_F(MapFormsTest, TheAntennaOfARealRotatorShowsAsAWedge)
{
    if (!Rotctld::Installed())
        GTEST_SKIP() << "rotctld is not installed (libhamlib-utils)";
    Rotctld server;
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    server.UseInSettings();
    WriteFile("bd.cfg", "W5XYZ\r\n33.02\r\n-96.87\r\nEM13NA\r\n");
    Start();
    rotator::RotatorWindow* rotor = rotator::Window();
    ASSERT_NE(rotor, nullptr);
    rotor->SetPollInterval(200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rotor->IsConnected(); }, 10000))
        << rotor->ConnectionLabel->text().toStdString();
    Form1->Map1->trigger();
    map::MapWindow* window = Form1->Map();
    ASSERT_NE(window, nullptr);
    window->resize(800, 600);
    window->Canvas->SetMetresPerPixel(3000);

    rotator::TurnAntenna(75.0);
    auto shown = [&](double azimuth) {
        const auto& a = window->Canvas->CurrentOverlays().antenna;
        return a && std::fabs(*a - azimuth) < 0.1;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(75.0); }, 20000))
        << (rotor->Heading() ? *rotor->Heading() : -1.0);
    // The picture: amber along 75°, not along 200°.
    const QImage picture = window->Canvas->Picture();
    const QPointF home = window->Canvas->View().ToPixel({0, 0});
    auto amber = [&](double azimuth) {
        const double a = azimuth * M_PI / 180;
        const QColor c = picture.pixelColor((home + 120 * QPointF(std::sin(a), -std::cos(a))).toPoint());
        return c.blue() < c.red() - 30;
    };
    EXPECT_TRUE(amber(75.0) || amber(73.0) || amber(77.0));
    EXPECT_FALSE(amber(200.0));

    rotor->Disconnect();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->Canvas->CurrentOverlays().antenna; }, 5000));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

// A real gpsd (gpsfake) with the map following: the vehicle's mark lies at
// the reported position itself, not at its sub-square's centre, with the
// track behind it.
TEST_F(MapFormsTest, TheVehicleFromARealGpsdShowsAtItsPosition)
{
    const QString missing = testgps::FakeGpsd::Missing();
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    testgps::FakeGpsd fake(work.path());
    WriteFile("bd.cfg", "W5XYZ\r\n33.02\r\n-96.87\r\nEM13NA\r\n");
    Start();
    gps::SaveAddress({QStringLiteral("127.0.0.1"), fake.Port()});
    Form1->Map1->trigger();
    map::MapWindow* window = Form1->Map();
    ASSERT_NE(window, nullptr);
    window->resize(800, 600);
    fake.Start(testgps::DriveLog(10), 0.1);
    GpsForm->FollowGPS1->trigger();
    window->Canvas->SetMetresPerPixel(200);
    const auto& track = window->Canvas->CurrentOverlays().track;
    ASSERT_TRUE(QTest::qWaitFor([&] { return track.size() >= 3; }, 30000)) << fake.Output().toStdString();
    const gps::Tracker* tracker = gps::Instance();
    ASSERT_TRUE(tracker && tracker->LastPosition());
    const gps::Position now = *tracker->LastPosition();
    ASSERT_TRUE(QTest::qWaitFor([&] { return track.back().latitude == now.latitude; }, 5000));
    EXPECT_DOUBLE_EQ(track.back().longitude, now.longitude);
    const geo::GridPoint middle = geo::GridToLatLon(now.locator.toStdString());
    EXPECT_GT(std::hypot(middle.latitude - now.latitude, -middle.westLongitude - now.longitude), 0.005)
        << "the drive should not lie on a sub-square's centre";
    // The mark at that position in the picture.
    const QImage picture = window->Canvas->Picture();
    map::Projection p;
    const geo::GridPoint c = geo::GridToLatLon(window->Centre().toStdString());
    p.SetCentre(c.latitude, -c.westLongitude);
    const QPoint at = window->Canvas->View().ToPixel(p.Forward(now.latitude, now.longitude)).toPoint();
    int blue = 0;
    for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -3; dy <= 3; ++dy) {
            const QColor k = picture.pixelColor(at + QPoint(dx, dy));
            blue += k.blue() > 150 && k.red() < 60;
        }
    EXPECT_GT(blue, 10) << at.x() << ", " << at.y();
    fake.Stop();
}

TEST_F(MapFormsTest, DragFromTheMapDropsOnTheCalculatorBoxesAndTheRoverMatrix)
{
    Start();
    QWidget map;
    const platform::DraggedPoint point{QStringLiteral("DM95AF"), QStringLiteral("35.200000"),
                                       QStringLiteral("-101.800000")};
    ConvertDMS->Edit8->setText(QStringLiteral("FN31PR"));  // a converter drop would read this instead
    auto drop = [&](QWidget* target, QPoint at) {
        platform::DragData data(&map, point);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        EXPECT_TRUE(dropped.isAccepted());
    };
    drop(Form1->Edit6, {5, 5});
    drop(Form1->Edit3, {5, 5});
    drop(Form1->Edit4, {5, 5});
    EXPECT_EQ(Form1->Edit6->text(), QStringLiteral("DM95AF"));
    EXPECT_EQ(Form1->Edit3->text(), QStringLiteral("35.200000"));
    EXPECT_EQ(Form1->Edit4->text(), QStringLiteral("-101.800000"));

    Form1->RoverSpreadsheet1Click();
    platform::StringGrid* grid = Form1->StringGrid1;
    const QRect cell = grid->visualRect(grid->model()->index(2, 0));
    drop(grid->viewport(), cell.center());
    EXPECT_EQ(grid->Cells(0, 3).isEmpty() ? grid->Cells(0, 2) : grid->Cells(0, 3), QStringLiteral("DM95AF"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

}  // namespace
