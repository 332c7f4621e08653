// The whole way from a GPS log through the real gpsd (started by gpsfake on
// a free loopback port) to the calculator's boxes and the rover matrix.
#include "gps_fixture.h"

#include "calculator/DConfig.h"
#include "fakegpsd.h"
#include "nmealog.h"
#include "rotator/rotator.h"
#include "rover/rovermatrix.h"
#include "rotator/rotatorwindow.h"
#include "stations/gssheet.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Seconds per sentence: two sentences a fix, so a fix every 0.2 s.
constexpr double kCycle = 0.1;
constexpr int kStage = 10;  // fixes per stage of the drive
constexpr int kWait = 30;   // seconds any one stage may take to show

class Gpsd : public GpsdFormsTest {
protected:
    // Waits for the calculator's from-grid box to show `locator`.
    void ReachLocator(const QString& locator)
    {
        ASSERT_TRUE(WaitUntil([&] { return Form1->Edit5->text() == locator; }, kWait))
            << "from-grid box " << Form1->Edit5->text().toStdString() << ", status " << Status().toStdString()
            << "\n" << fake_->Output().toStdString();
    }

    QString Where() const { return QStringLiteral("127.0.0.1:%1").arg(fake_->Port()); }
};

struct Stage {
    const char* locator;
    const char* latitudeText;  // in the boxes
    const char* longitudeText;
    QString latitude;  // in the status line
    QString longitude;
    QString event;  // at the end of the status line
};

TEST_F(Gpsd, DriveOverTwoEdgesThenLoseTheFixThenGpsd)
{
    Form1->RoverSpreadsheet1Click();
    Form1->Button3Click();  // from the home grid EM13NA
    QList<QStringList> others;
    for (int r = 2; r <= 7; ++r)
        others << Row(r);
    ASSERT_EQ(Cell(1, 0), "EM13NA");

    fake_->Start(testgps::DriveLog(kStage), kCycle);
    GpsForm->FollowGPS1->trigger();

    const Stage stages[] = {
        {"EM13XA", "33.035", "-96.01", "33.035000", "-96.010000", ""},
        {"EM13XB", "33.045", "-96.01", "33.045000", "-96.010000", " | Now in EM13XB"},  // over a sub-square edge
        {"EM23AB", "33.045", "-95.99", "33.045000", "-95.990000", " | Now in EM23AB"},  // over a square edge
    };
    for (const Stage& s : stages) {
        SCOPED_TRACE(s.locator);
        ReachLocator(s.locator);
        EXPECT_EQ(Form1->Edit1->text(), s.latitudeText);
        EXPECT_EQ(Form1->Edit2->text(), s.longitudeText);
        EXPECT_EQ(Cell(0, 1), s.locator);
        // Row 1 from here to the header of the last "Calculate "; the other rows stay.
        EXPECT_EQ(Row(1), ExpectedFirstRow(s.locator));
        for (int r = 2; r <= 7; ++r)
            EXPECT_EQ(Row(r), others[r - 2]) << "row " << r;
        // A fix's first report may come before its speed and its height (2D).
        const QRegularExpression line(QStringLiteral("^[23]D fix \\| %1 \\| lat %2 lon %3 \\| 46\\.3 km/h \\(28\\.8 mph\\) "
                                                     "\\| \\d+ s old%4$")
                                          .arg(s.locator, QRegularExpression::escape(s.latitude),
                                               QRegularExpression::escape(s.longitude),
                                               QRegularExpression::escape(s.event)));
        EXPECT_TRUE(WaitUntil([&] { return line.match(Status()).hasMatch(); }, kWait)) << Status().toStdString();
    }

    // The home-station window takes the fix; the file waits for the user's close.
    GpsForm->SetHomefromGPS1->trigger();
    EXPECT_EQ(ConfigForm1->Edit2->text(), "33.045");
    EXPECT_EQ(ConfigForm1->Edit3->text(), "-95.99");
    EXPECT_EQ(ConfigForm1->Edit4->text(), "EM23AB");
    EXPECT_EQ(ConfigForm1->Label2->text(), "EM23AB");
    EXPECT_EQ(ConfigForm1->Edit1->text(), "W5XYZ");
    QFile config(Path("bd.cfg"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_EQ(config.readAll(), kHomeConfig);

    // The fix is lost: the status says so, every box keeps the last position.
    const QStringList kept{Form1->Edit5->text(), Form1->Edit1->text(), Form1->Edit2->text(), Cell(0, 1)};
    const QStringList row = Row(1);
    ASSERT_TRUE(WaitUntil([] { return Status().startsWith("no fix"); }, kWait)) << Status().toStdString();
    EXPECT_TRUE(Status().startsWith("no fix | last EM23AB | lat 33.045000 lon -95.990000 | ")) << Status().toStdString();
    EXPECT_TRUE(Status().endsWith("s old | Fix lost")) << Status().toStdString();
    EXPECT_EQ((QStringList{Form1->Edit5->text(), Form1->Edit1->text(), Form1->Edit2->text(), Cell(0, 1)}), kept);
    EXPECT_EQ(Row(1), row);
    messages.clear();
    GpsForm->SetHomefromGPS1->trigger();
    EXPECT_EQ(messages, QStringList{"There is no GPS fix to take the home position from."});
    EXPECT_EQ(ConfigForm1->Edit4->text(), "EM23AB");

    // gpsd goes away: the same, and the window goes on working.
    fake_->Stop();
    ASSERT_TRUE(WaitUntil([this] { return Status().startsWith("no gpsd at " + Where()); }, kWait))
        << Status().toStdString();
    EXPECT_TRUE(Status().endsWith("s old | gpsd lost")) << Status().toStdString();
    EXPECT_TRUE(Status().contains(" | last EM23AB | ")) << Status().toStdString();
    EXPECT_EQ((QStringList{Form1->Edit5->text(), Form1->Edit1->text(), Form1->Edit2->text(), Cell(0, 1)}), kept);
    EXPECT_EQ(Row(1), row);
    Form1->Button10Click();  // hiding the matrix leaves the last position in the from-grid box
    EXPECT_EQ(Form1->Edit5->text(), "EM23AB");
    GpsForm->FollowGPS1->trigger();
    GpsForm->Button2Click();
    EXPECT_TRUE(Status().startsWith("not connected | last EM23AB | ")) << Status().toStdString();
    EXPECT_TRUE(messages.size() == 1) << messages.join('\n').toStdString();
}

// Following before gpsd runs: "no gpsd" at once, and the position once it starts.
TEST_F(Gpsd, ConnectsOnceGpsdStarts)
{
    GpsForm->FollowGPS1->trigger();
    EXPECT_TRUE(Status().startsWith("no gpsd at " + Where())) << Status().toStdString();
    // A few refused attempts, so the next one comes after a longer wait.
    QTest::qWait(1000);
    EXPECT_TRUE(Status().startsWith("no gpsd at " + Where())) << Status().toStdString();
    EXPECT_EQ(Form1->Edit5->text(), "EM13NA");

    fake_->Start(testgps::NmeaLog(std::vector<testgps::Epoch>(
                     40, {testgps::kLatitudeB, testgps::kLongitudeEast, true})),
                 kCycle);
    ReachLocator(QStringLiteral("EM23AB"));
    EXPECT_TRUE(Status().contains(QRegularExpression("^[23]D fix \\| EM23AB \\| "))) << Status().toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// While "Follow GPS" is on with a fix, the station table's and the rover
// cell's turns are from where the vehicle is, and the rotator window names
// that locator; without following, from the home grid as before. After
// Disconnect the last position's age goes on counting.
TEST_F(Gpsd, TurnsAreFromThePositionAndItsAgeGoesOnAfterDisconnect)
{
    platform::StringGrid* table = gridspreadsheet->StringGrid1;
    table->SetRowCount(2);
    table->SetCells(0, 1, QStringLiteral("EM14OA"));
    table->SetCells(1, 1, QStringLiteral("K5A"));
    table->SetCells(3, 1, QStringLiteral("68.9 miles  12.5°"));  // from the home grid
    table->SetRow(1);
    rotator::RotatorWindow* rotor = rotator::Window();
    const auto azimuth = [](const QString& pair) { return pair.section(QStringLiteral("  "), 1); };

    fake_->Start(testgps::NmeaLog(std::vector<testgps::Epoch>(
                     150, {testgps::kLatitudeB, testgps::kLongitudeEast, true})),
                 kCycle);
    GpsForm->FollowGPS1->trigger();
    ReachLocator(QStringLiteral("EM23AB"));
    ASSERT_TRUE(WaitUntil([] { return gps::FollowedLocator() == "EM23AB"; }, kWait)) << Status().toStdString();

    const QString toStation = azimuth(PairText("EM23AB", "EM14OA"));
    gridspreadsheet->TurnAntenna1Click();
    EXPECT_EQ(rotor->TargetLabel->text(), toStation);
    EXPECT_EQ(rotor->StatusLabel->text(),
              QStringLiteral("No rotator is connected: the antenna was not turned to %1 (from EM23AB).").arg(toStation));

    // The rover cell from row 3's locator to column 2's: from the position instead.
    Form1->RoverSpreadsheet1Click();
    const QString column = Cell(0, 2);
    Form1->Rover().TurnAntennaAt(2, 3);
    const QString toColumn = azimuth(PairText("EM23AB", column));
    EXPECT_NE(toColumn, azimuth(PairText(Cell(0, 3), column)));
    EXPECT_EQ(rotor->TargetLabel->text(), toColumn);
    EXPECT_TRUE(rotor->StatusLabel->text().endsWith(QStringLiteral("(from EM23AB)."))) << rotor->StatusLabel->text().toStdString();

    // Not following: the table's azimuth from the home grid, as it stands.
    GpsForm->FollowGPS1->trigger();
    gridspreadsheet->TurnAntenna1Click();
    EXPECT_EQ(rotor->TargetLabel->text(), QStringLiteral("12.5°"));
    EXPECT_EQ(rotor->StatusLabel->text(), QStringLiteral("No rotator is connected: the antenna was not turned to 12.5°."));

    GpsForm->Button2Click();
    const QRegularExpression age(QStringLiteral("^not connected \\| last EM23AB \\| .* \\| (\\d+) s old$"));
    const auto seconds = [&] {
        const QRegularExpressionMatch m = age.match(Status());
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    const int first = seconds();
    ASSERT_GE(first, 0) << Status().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return seconds() >= first + 2; }, 5)) << Status().toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

}  // namespace
