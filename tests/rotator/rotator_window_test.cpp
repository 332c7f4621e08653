// The rotator window inside the whole program, against a real rotctld started
// by the test: the set-up kept in QSettings, "Turn antenna" after a
// calculation, turns from the station table and the rover matrix, refused
// headings, and a rotctld that dies.
#include "calculator/yuqbd2.h"
#include "support/forms_fixture.h"
#include "rotator/rotator.h"
#include "rotator/rotatorwindow.h"
#include "rotctld.h"
#include "rover/rovermatrix.h"
#include "stations/gssheet.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

class RotatorWindowTest : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        QSettings(QStringLiteral("bdyuq"), QStringLiteral("bdyuq")).clear();
    }

    static void Store(const QString& key, const QVariant& value)
    {
        QSettings(QStringLiteral("bdyuq"), QStringLiteral("bdyuq")).setValue(QStringLiteral("rotator/") + key, value);
    }

    // Starts the program set to connect at start to the rotctld, and waits until it has.
    void StartConnected(const Rotctld& server)
    {
        server.UseInSettings();
        Start();
        Window()->SetPollInterval(200);
        if (!Window()->IsConnected()) {
            QSignalSpy connected(Window(), &rotator::RotatorWindow::ConnectionChanged);
            ASSERT_TRUE(connected.wait(10000)) << Window()->ConnectionLabel->text().toStdString();
        }
        ASSERT_TRUE(Window()->IsConnected());
        EXPECT_TRUE(Window()->ConnectionLabel->text().startsWith(QStringLiteral("Connected: ")))
            << Window()->ConnectionLabel->text().toStdString();
    }

    static rotator::RotatorWindow* Window() { return rotator::Window(); }

    // Waits until the antenna's read heading is `azimuth` (the dummy rotator
    // lands on its target exactly).
    static bool HeadingReaches(double azimuth, int milliseconds = 15000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < milliseconds) {
            const auto heading = Window()->Heading();
            if (heading && std::fabs(*heading - azimuth) <= 0.05)
                return true;
            QTest::qWait(50);
        }
        return false;
    }
};

}  // namespace

TEST_F(RotatorWindowTest, TurnAntennaAfterCalculateGridToGrid)
{
    if (!Rotctld::Installed())
        GTEST_SKIP() << "rotctld is not installed (libhamlib-utils)";
    Rotctld server;
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    StartConnected(server);
    EXPECT_FALSE(Window()->isVisible());

    // EM13NA to EM14OA: a few degrees east of north, a short turn for the dummy.
    Form1->Edit5->setText(QStringLiteral("EM13NA"));
    Form1->Edit6->setText(QStringLiteral("EM14OA"));
    Form1->Button7->click();
    const QString azimuthText = Form1->Label1->text();
    const double azimuth = azimuthText.chopped(1).toDouble();
    ASSERT_GT(azimuth, 1.0);
    ASSERT_LT(azimuth, 30.0);

    Form1->Turnantenna1->trigger();
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_EQ(Window()->TargetLabel->text(), azimuthText);
    EXPECT_EQ(Window()->TurnEdit->text(), azimuthText.chopped(1));
    ASSERT_TRUE(HeadingReaches(azimuth)) << Window()->HeadingLabel->text().toStdString();
    EXPECT_EQ(Window()->HeadingLabel->text(), azimuthText);
    EXPECT_TRUE(Window()->StatusLabel->text().isEmpty()) << Window()->StatusLabel->text().toStdString();
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(RotatorWindowTest, StationRowAndRoverCellTurnTheAntenna)
{
    if (!Rotctld::Installed())
        GTEST_SKIP() << "rotctld is not installed (libhamlib-utils)";
    Rotctld server;
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    // Home EM13NA; two stations, the second without a calculated azimuth.
    WriteFile("bd.cfg", kHomeConfig);
    WriteFile("stations.txt", "4\r\n3\r\nGRID\r\nEM14OA\r\nEM14PA\r\nCALL\r\nK5A\r\nK5B\r\nNAME\r\n\r\n\r\n"
                              "Distance / Azimuth\r\n68.9 miles  12.5\xb0\r\n\r\n");
    StartConnected(server);

    // Row 1 turns to its stored azimuth, as it stands in the table.
    gridspreadsheet->StringGrid1->SetRow(1);
    gridspreadsheet->TurnAntenna1Click();
    EXPECT_EQ(Window()->TargetLabel->text(), QStringLiteral("12.5°"));
    EXPECT_TRUE(HeadingReaches(12.5));

    // Row 2 has none: calculated from the home grid through the calculator.
    gridspreadsheet->StringGrid1->SetRow(2);
    gridspreadsheet->TurnAntenna1Click();
    Form1->Edit5->setText(QStringLiteral("EM13NA"));
    Form1->Edit6->setText(QStringLiteral("EM14PA"));
    Form1->Button7Click();
    EXPECT_EQ(Window()->TargetLabel->text(), Form1->Label1->text());
    EXPECT_TRUE(HeadingReaches(Form1->Label1->text().chopped(1).toDouble()));

    // The rover matrix: the cell from EM13NA (row 1) to EM14OA, calculated on demand.
    rover::RoverMatrix& matrix = Form1->Rover();
    matrix.Show();
    Form1->StringGrid1->SetCells(0, 2, QStringLiteral("EM14OA"));
    ASSERT_TRUE(Form1->StringGrid1->Cells(2, 1).isEmpty());
    matrix.TurnAntennaAt(2, 1);
    Form1->Button7Click();  // the same pair the cell calculated
    EXPECT_EQ(Form1->Edit6->text(), QStringLiteral("EM14OA"));
    EXPECT_EQ(Window()->TargetLabel->text(), Form1->Label1->text());
    EXPECT_TRUE(HeadingReaches(Form1->Label1->text().chopped(1).toDouble()));

    // A cell between a locator and itself has no azimuth; an unusable
    // locator is named. Both only in the status line.
    matrix.TurnAntennaAt(1, 1);
    EXPECT_EQ(Window()->StatusLabel->text(), QStringLiteral("This cell of the rover matrix has no azimuth."));
    Form1->StringGrid1->SetCells(0, 3, QStringLiteral("E#13"));
    matrix.TurnAntennaAt(3, 1);
    EXPECT_EQ(Window()->StatusLabel->text(), QStringLiteral("'E#13' is not a usable locator."));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(RotatorWindowTest, HeadingBeyondTheLimitsIsRefusedAndNotSent)
{
    if (!Rotctld::Installed())
        GTEST_SKIP() << "rotctld is not installed (libhamlib-utils)";
    Rotctld server({QStringLiteral("-C"), QStringLiteral("min_az=0,max_az=180")});
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    StartConnected(server);
    ASSERT_TRUE(HeadingReaches(0.0));

    // The rose shades what cannot be reached: 180° to 360° true.
    ASSERT_TRUE(Window()->Rose->Reachable().has_value());
    EXPECT_EQ(Window()->Rose->Reachable()->from, 0.0);
    EXPECT_EQ(Window()->Rose->Reachable()->span, 180.0);
    Window()->TurnTo(270.0);
    EXPECT_EQ(Window()->StatusLabel->text(),
              QStringLiteral("270.0° is beyond the rotator's range (0.0° to 180.0°): not sent."));
    QTest::qWait(1000);
    EXPECT_TRUE(HeadingReaches(0.0, 100)) << "the rotator moved";

    // With the offset the same rotator reaches it: its zero points to 180° true.
    Window()->OffsetSpin->setValue(180.0);
    EXPECT_EQ(Window()->Rose->Reachable()->from, 180.0);
    EXPECT_TRUE(HeadingReaches(180.0, 2000));
    Window()->TurnTo(185.0);
    EXPECT_TRUE(Window()->StatusLabel->text().isEmpty()) << Window()->StatusLabel->text().toStdString();
    EXPECT_TRUE(HeadingReaches(185.0));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(RotatorWindowTest, KilledRotctldShowsInTheStatusLineWithoutAHang)
{
    if (!Rotctld::Installed())
        GTEST_SKIP() << "rotctld is not installed (libhamlib-utils)";
    Rotctld server;
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    StartConnected(server);

    // The window's own thread keeps running while the worker meets the dead
    // link: no gap between two ticks of a 50 ms timer near what a blocking
    // read would take (a busy machine delays ticks, though not by a second).
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    QSignalSpy changed(Window(), &rotator::RotatorWindow::ConnectionChanged);
    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    ticker.start(50);
    server.Kill();
    ASSERT_TRUE(changed.wait(8000));
    const qint64 elapsed = clock.elapsed();
    longestGap = std::max(longestGap, sinceTick.elapsed());
    EXPECT_LT(elapsed, 5000);
    EXPECT_LT(longestGap, 1000) << "the window's thread was held up";
    EXPECT_FALSE(Window()->IsConnected());
    EXPECT_TRUE(Window()->StatusLabel->text().startsWith(QStringLiteral("Lost the rotator")))
        << Window()->StatusLabel->text().toStdString();
    EXPECT_TRUE(Window()->ConnectionLabel->text().startsWith(QStringLiteral("Not connected. Reconnecting in ")))
        << Window()->ConnectionLabel->text().toStdString();
    EXPECT_EQ(Window()->HeadingLabel->text(), QStringLiteral("---"));

    // The calculator goes on; a turn now is refused in the status line only,
    // while the window keeps trying to reconnect.
    Form1->Edit5->setText(QStringLiteral("EM13NA"));
    Form1->Edit6->setText(QStringLiteral("EM13KF"));
    Form1->Button7->click();
    EXPECT_EQ(Form1->Label1->text(), QStringLiteral("314.8°"));
    Form1->Turnantenna1->trigger();
    EXPECT_EQ(Window()->StatusLabel->text(),
              QStringLiteral("Still connecting: the antenna was not turned to 314.8°."));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

// The user chose Connect: a rotctld that stopped or froze and came back is
// reconnected by itself, waiting longer between attempts (250 ms doubling to
// 4 s), and the connection line says so; after Disconnect nothing is tried.
TEST_F(RotatorWindowTest, ReconnectsByItselfAfterRotctldStoppedOrFroze)
{
    if (!Rotctld::Installed())
        GTEST_SKIP() << "rotctld is not installed (libhamlib-utils)";
    auto server = std::make_unique<Rotctld>();
    ASSERT_TRUE(server->Started()) << server->Error().toStdString();
    const int port = server->Port();
    StartConnected(*server);
    Window()->show();
    const auto connection = [] { return Window()->ConnectionLabel->text().toStdString(); };

    // Stopped: the waits between attempts grow, and are shown.
    server.reset();
    QStringList waits;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 9000 && waits.size() < 5) {
        const QString text = Window()->ConnectionLabel->text();
        const int at = text.indexOf(QStringLiteral("Reconnecting in "));
        if (at >= 0 && (waits.isEmpty() || !text.endsWith(waits.back())))
            waits << text.mid(at);
        QTest::qWait(20);
    }
    ASSERT_GE(waits.size(), 5) << connection();
    EXPECT_EQ(waits.mid(0, 5), (QStringList{"Reconnecting in 0.25 s ...", "Reconnecting in 0.5 s ...",
                                            "Reconnecting in 1 s ...", "Reconnecting in 2 s ...",
                                            "Reconnecting in 4 s ..."}));
    EXPECT_FALSE(Window()->IsConnected());

    // The wait is shown whole, never cut off by the reason before it.
    const QLabel* line = Window()->ConnectionLabel;
    const QRect needed = line->fontMetrics().boundingRect(QRect(0, 0, line->width(), 10000), Qt::TextWordWrap,
                                                          line->text());
    EXPECT_LE(needed.height(), line->height()) << connection();
    EXPECT_TRUE(Window()->StatusLabel->text().startsWith(QStringLiteral("Cannot connect to the rotator on ")))
        << Window()->StatusLabel->text().toStdString();

    // Back on the same port: connected again without a click, the antenna
    // turns. What the failed attempts said is gone, and so is the target of
    // the turn the lost link never finished.
    server = std::make_unique<Rotctld>(QStringList{}, port);
    ASSERT_TRUE(server->Started()) << server->Error().toStdString();
    QTRY_VERIFY_WITH_TIMEOUT(Window()->IsConnected(), 10000);
    EXPECT_TRUE(Window()->ConnectionLabel->text().startsWith(QStringLiteral("Connected: "))) << connection();
    EXPECT_EQ(Window()->StatusLabel->text(), QString());
    EXPECT_EQ(Window()->TargetLabel->text(), QStringLiteral("---"));
    EXPECT_FALSE(Window()->Rose->Target().has_value());
    Window()->TurnTo(20.0);
    EXPECT_TRUE(HeadingReaches(20.0));

    // Frozen, then thawed: lost, then back by itself.
    server->Freeze();
    QTRY_VERIFY_WITH_TIMEOUT(!Window()->IsConnected(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(Window()->ConnectionLabel->text().contains(QStringLiteral("Reconnecting in")), 5000);
    server->Thaw();
    QTRY_VERIFY_WITH_TIMEOUT(Window()->IsConnected(), 20000);

    // The user's Disconnect ends the attempts for good.
    server.reset();
    QTRY_VERIFY_WITH_TIMEOUT(Window()->Reconnecting(), 10000);
    Window()->DisconnectButton->click();
    EXPECT_FALSE(Window()->Reconnecting());
    EXPECT_EQ(Window()->ConnectionLabel->text(), QStringLiteral("Not connected.")) << connection();
    EXPECT_TRUE(Window()->ConnectButton->isEnabled());
    QTest::qWait(600);
    EXPECT_FALSE(Window()->Reconnecting());
    EXPECT_EQ(Window()->ConnectionLabel->text(), QStringLiteral("Not connected.")) << connection();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

// However long the status texts, the controls above them stay where they are.
TEST_F(RotatorWindowTest, LongStatusTextsDoNotMoveTheButtons)
{
    Start();
    Window()->show();
    QTest::qWait(50);
    const auto place = [](QWidget* w) { return QRect(w->mapTo(Window(), QPoint(0, 0)), w->size()); };
    const QList<QWidget*> controls = {Window()->ConnectButton, Window()->DisconnectButton, Window()->TurnButton,
                                      Window()->ModelCombo};
    QList<QRect> before;
    for (QWidget* w : controls)
        before << place(w);
    const QString longText = QStringLiteral("Cannot connect to the rotator on somehost.example:4533: "
                                            "Communication timed out, and then some more words to wrap twice.");
    Window()->Report(longText);
    Window()->ConnectionLabel->setText(QStringLiteral("Not connected: ") + longText);
    QTest::qWait(50);
    for (int i = 0; i < controls.size(); ++i)
        EXPECT_EQ(place(controls[i]), before[i]) << controls[i]->objectName().toStdString();
}

TEST_F(RotatorWindowTest, SetUpIsKeptAndTheProgramStartsUnconnected)
{
    Start();
    EXPECT_FALSE(Window()->IsConnected());
    EXPECT_EQ(Window()->ConnectionLabel->text(), QStringLiteral("Not connected."));
    EXPECT_EQ(Window()->PortEdit->text(), QStringLiteral("localhost:4533"));
    // Hamlib's list arrives from the worker once the window shows; the network
    // model is the default.
    Window()->show();
    QTRY_VERIFY_WITH_TIMEOUT(Window()->ModelCombo->count() > 10, 10000);
    EXPECT_EQ(Window()->ModelCombo->currentData().toInt(), rotator::kNetworkModel);
    EXPECT_FALSE(Window()->SpeedCombo->isEnabled());

    // "Turn antenna" with nothing calculated.
    Form1->Turnantenna1->trigger();
    EXPECT_EQ(Window()->StatusLabel->text(), QStringLiteral("No azimuth to turn to: calculate one first."));

    // The dummy rotator, an offset and connect at start, kept for the next start.
    Window()->ModelCombo->setCurrentIndex(Window()->ModelCombo->findData(rotator::kDummyModel));
    Window()->OffsetSpin->setValue(-12.5);
    Window()->ConnectAtStartBox->setChecked(true);
    Window()->Connect();
    QTRY_VERIFY_WITH_TIMEOUT(Window()->IsConnected(), 10000);
    Window()->move(333, 222);
    Window()->resize(420, 520);
    Window()->show();
    const QRect shown = Window()->geometry();
    app::DestroyForms();

    Start();
    QTRY_VERIFY_WITH_TIMEOUT(Window()->IsConnected(), 10000);
    EXPECT_TRUE(Window()->ConnectionLabel->text().contains(QStringLiteral("Hamlib Dummy")))
        << Window()->ConnectionLabel->text().toStdString();
    EXPECT_EQ(Window()->OffsetSpin->value(), -12.5);
    EXPECT_TRUE(Window()->ConnectAtStartBox->isChecked());
    EXPECT_EQ(Window()->geometry(), shown);
    // The dummy reads 0: the antenna points to the offset.
    QTRY_VERIFY_WITH_TIMEOUT(Window()->Heading().has_value(), 5000);
    EXPECT_EQ(Window()->HeadingLabel->text(), QStringLiteral("347.5°"));
}

TEST_F(RotatorWindowTest, CtrlTInTheStationWindowTakesTheCurrentRow)
{
    WriteFile("stations.txt", "4\r\n3\r\nGRID\r\nEM14OA\r\nEM14PA\r\nCALL\r\nK5A\r\nK5B\r\nNAME\r\n\r\n\r\n"
                              "Distance / Azimuth\r\n68.9 miles  12.5\xb0\r\n69.1 miles  8.1\xb0\r\n");
    Start();
    gridspreadsheet->show();
    gridspreadsheet->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(gridspreadsheet->isActiveWindow(), 5000);
    gridspreadsheet->StringGrid1->SetRow(2);
    QTest::keyClick(gridspreadsheet->windowHandle(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(Window()->TargetLabel->text(), QStringLiteral("8.1°"));
    EXPECT_EQ(Window()->StatusLabel->text(),
              QStringLiteral("No rotator is connected: the antenna was not turned to 8.1°."));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

namespace {

// The rotator's position moves away from `from`: which way, once it has
// clearly started (the dummy turns 6° a second).
int Direction(double from, int milliseconds = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        const auto position = rotator::Window()->Position();
        if (position && std::fabs(*position - from) > 1.0)
            return *position > from ? 1 : -1;
        QTest::qWait(50);
    }
    return 0;
}

}  // namespace

// The range each rotctld reports decides the way round; the user's limits
// narrow it and are checked against it.
TEST_F(RotatorWindowTest, TheRotatorsOwnRangeDecidesTheWayRound)
{
    if (!Rotctld::Installed())
        GTEST_SKIP() << "rotctld is not installed (libhamlib-utils)";
    struct Case {
        const char* conf;
        const char* range;  // as the window shows it
        double turnTo;
        int direction;  // +1 clockwise from 0, -1 through north, 0 refused
        const char* refusal;
    };
    const Case cases[] = {
        {"min_az=0,max_az=360", "0.0° to 360.0°", 350, +1, ""},
        {"min_az=-180,max_az=180", "-180.0° to 180.0° (south stop)", 350, -1, ""},
        {"min_az=-180,max_az=180", "-180.0° to 180.0° (south stop)", 200, -1, ""},
        {"min_az=0,max_az=450", "0.0° to 450.0° (overlap)", 350, +1, ""},
        {"min_az=-180,max_az=450", "-180.0° to 450.0°", 350, -1, ""},
        {"min_az=0,max_az=180", "0.0° to 180.0°", 270, 0,
         "270.0° is beyond the rotator's range (0.0° to 180.0°): not sent."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conf);
        Rotctld server({QStringLiteral("-C"), QString::fromLatin1(c.conf)});
        ASSERT_TRUE(server.Started()) << server.Error().toStdString();
        StartConnected(server);
        EXPECT_TRUE(Window()->ConnectionLabel->text().endsWith(QStringLiteral("range %1.").arg(QString::fromUtf8(c.range))))
            << Window()->ConnectionLabel->text().toStdString();
        EXPECT_TRUE(Window()->RangeLabel->text().startsWith(QString::fromUtf8(c.range)))
            << Window()->RangeLabel->text().toStdString();
        QTRY_VERIFY_WITH_TIMEOUT(Window()->Position().has_value(), 5000);
        Window()->TurnTo(c.turnTo);
        EXPECT_EQ(Window()->StatusLabel->text(), QString::fromUtf8(c.refusal));
        EXPECT_EQ(Direction(0.0, c.direction == 0 ? 1200 : 5000), c.direction);
        app::DestroyForms();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(RotatorWindowTest, UserLimitsAreCheckedAgainstTheRotatorsRange)
{
    if (!Rotctld::Installed())
        GTEST_SKIP() << "rotctld is not installed (libhamlib-utils)";
    Rotctld server({QStringLiteral("-C"), QStringLiteral("min_az=-180,max_az=180")});
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    StartConnected(server);

    // Inside the range: headings beyond them are refused with the user's limits named.
    Window()->LimitMinSpin->setValue(-30);
    Window()->LimitMaxSpin->setValue(90);
    Window()->LimitsBox->setChecked(true);
    EXPECT_TRUE(Window()->RangeLabel->text().startsWith(
        QStringLiteral("-180.0° to 180.0° (south stop), yours -30.0° to 90.0°")))
        << Window()->RangeLabel->text().toStdString();
    Window()->TurnTo(300);
    EXPECT_EQ(Window()->StatusLabel->text(), QStringLiteral("300.0° is beyond your limits (-30.0° to 90.0°): not sent."));
    EXPECT_EQ(Direction(0.0, 1000), 0);
    Window()->TurnTo(340);  // -20 in the rotator's degrees
    EXPECT_EQ(Direction(0.0), -1);

    // Reaching beyond the rotator's range: said so, and cut to it.
    Window()->LimitMaxSpin->setValue(400);
    EXPECT_EQ(Window()->StatusLabel->text(),
              QStringLiteral("Your limits -30.0° to 400.0° reach beyond the rotator's range "
                             "(-180.0° to 180.0° (south stop)): -30.0° to 180.0° is used."));
    EXPECT_EQ(Window()->Usable().max, 180);
    // Not a range at all: the rotator's own is used.
    Window()->LimitMinSpin->setValue(500);
    EXPECT_TRUE(Window()->StatusLabel->text().endsWith(QStringLiteral("are not a range: the rotator's own range is used.")));
    EXPECT_EQ(Window()->Usable().min, -180);
    EXPECT_EQ(Window()->Usable().max, 180);
}

// Stop by button, Escape in the window and Ctrl+Shift+T in another window:
// the rotator stops where it is and the target is given up.
TEST_F(RotatorWindowTest, StopFromTheWindowAndFromAnyOtherWindow)
{
    if (!Rotctld::Installed())
        GTEST_SKIP() << "rotctld is not installed (libhamlib-utils)";
    Rotctld server;
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    StartConnected(server);
    Window()->show();
    const auto stopsAndStays = [] {
        // The stop is done when the worker says so; after that the readings
        // come every 200 ms, and the rotator has stopped once two agree.
        if (!QTest::qWaitFor([] { return Window()->StatusLabel->text().startsWith(QStringLiteral("Stopped at ")); }, 5000))
            return false;
        QTest::qWait(500);
        const double stopped = Window()->Position().value_or(-1);
        QTest::qWait(800);
        return Window()->Position().value_or(-2) == stopped && stopped > 1.0;
    };
    struct Way {
        const char* name;
        std::function<void()> stop;
    };
    const Way ways[] = {
        {"button", [] { Window()->StopButton->click(); }},
        {"Escape", [] {
             Window()->activateWindow();
             QTest::keyClick(Window()->TurnEdit, Qt::Key_Escape);
         }},
        {"Ctrl+Shift+T in the calculator", [this] {
             Form1->show();
             Form1->activateWindow();
             QTest::keyClick(Form1->Edit5, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
         }},
        {"Ctrl+Shift+T in the station window", [this] {
             gridspreadsheet->show();
             QTest::keyClick(gridspreadsheet, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
         }},
    };
    double turnTo = 90;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const double from = Window()->Position().value_or(0);
        Window()->TurnTo(turnTo);
        ASSERT_EQ(Direction(from), 1);
        way.stop();
        EXPECT_EQ(Window()->TargetLabel->text(), QStringLiteral("---"));
        EXPECT_TRUE(stopsAndStays());
        EXPECT_TRUE(Window()->StatusLabel->text().startsWith(QStringLiteral("Stopped at ")))
            << Window()->StatusLabel->text().toStdString();
        EXPECT_TRUE(Window()->isVisible()) << "Escape closed the window";
        turnTo += 20;
    }
    // A turn asked for and stopped before the worker took it is never sent.
    const double before = Window()->Position().value_or(0);
    Window()->TurnTo(before + 60);
    rotator::StopAntenna();
    EXPECT_EQ(Direction(before, 1500), 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

// Presets, park and the threshold are kept in the settings file; presets
// and park turn through the one turn every window uses.
TEST_F(RotatorWindowTest, PresetsParkAndThresholdAreKeptAndTurnTheAntenna)
{
    if (!Rotctld::Installed())
        GTEST_SKIP() << "rotctld is not installed (libhamlib-utils)";
    Rotctld server({QStringLiteral("-C"), QStringLiteral("min_az=-180,max_az=180")});
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    StartConnected(server);
    Window()->SetPreset(0, {QStringLiteral("EU 45"), 45});
    Window()->SetPreset(2, {QStringLiteral("N & up"), 5});
    Window()->ParkSpin->setValue(358);
    Window()->ThresholdSpin->setValue(3.5);
    app::DestroyForms();

    StartConnected(server);
    Window()->show();
    EXPECT_EQ(Window()->ThresholdSpin->value(), 3.5);
    EXPECT_EQ(Window()->ParkSpin->value(), 358);
    const QList<rotator::RotatorWindow::Preset> presets = Window()->Presets();
    EXPECT_EQ(presets[0].name, QStringLiteral("EU 45"));
    EXPECT_EQ(presets[0].azimuth, 45);
    EXPECT_TRUE(presets[1].name.isEmpty());
    EXPECT_TRUE(Window()->PresetButton(0)->isVisible());
    EXPECT_FALSE(Window()->PresetButton(1)->isVisible());
    EXPECT_EQ(Window()->PresetButton(2)->text(), QStringLiteral("N && up"));

    // Ctrl+3 and the button turn alike; an unset preset says so.
    QTest::keyClick(Window()->windowHandle(), Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(Window()->TargetLabel->text(), QStringLiteral("5.0°"));
    ASSERT_TRUE(HeadingReaches(5.0));
    Window()->PresetButton(2)->click();
    Window()->TurnToPreset(1);
    EXPECT_EQ(Window()->StatusLabel->text(), QStringLiteral("Preset 2 is not set (see the Presets tab)."));

    // Park at the user's heading: 358° true is -2° on this rotator, the short way.
    Window()->ParkButton->click();
    EXPECT_EQ(Window()->TargetLabel->text(), QStringLiteral("358.0°"));
    ASSERT_TRUE(HeadingReaches(358.0));
    EXPECT_NEAR(Window()->Position().value_or(0), -2.0, 0.05);
    // The rotator's own park (the dummy's is 0).
    Window()->ParkSpin->setValue(Window()->ParkSpin->minimum());
    Window()->ParkButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(Window()->StatusLabel->text(), QStringLiteral("Parked."), 5000);
    EXPECT_TRUE(HeadingReaches(0.0));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(RotatorWindowTest, AutomaticTurnsWaitForTheThreshold)
{
    if (!Rotctld::Installed())
        GTEST_SKIP() << "rotctld is not installed (libhamlib-utils)";
    Rotctld server;
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    StartConnected(server);
    ASSERT_TRUE(HeadingReaches(0.0));
    struct Step {
        double azimuth;
        double threshold;
        bool turns;
        const char* target;  // afterwards
    };
    // Against where the antenna is going while it turns, else where it points.
    const Step steps[] = {
        {1.5, 2.0, false, "---"},  {358.5, 2.0, false, "---"}, {2.5, 2.0, true, "2.5°"},
        {4.0, 2.0, false, "2.5°"}, {4.0, 1.0, true, "4.0°"},   {3.0, 0.0, true, "3.0°"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.azimuth);
        Window()->ThresholdSpin->setValue(step.threshold);
        EXPECT_EQ(rotator::FollowAntenna(step.azimuth, QStringLiteral("EM13NA"), QStringLiteral("2m")), step.turns);
        EXPECT_EQ(Window()->TargetLabel->text(), QString::fromUtf8(step.target));
    }
    EXPECT_TRUE(HeadingReaches(3.0));
    // Once there and no longer turning, the heading read is the reference.
    Window()->Stop();
    Window()->ThresholdSpin->setValue(2.0);
    EXPECT_FALSE(rotator::FollowAntenna(4.9, QString()));
    EXPECT_TRUE(rotator::FollowAntenna(5.1, QString()));
}

TEST_F(RotatorWindowTest, ElevationWhereTheRotatorHasIt)
{
    if (!Rotctld::Installed())
        GTEST_SKIP() << "rotctld is not installed (libhamlib-utils)";
    for (const bool hasElevation : {true, false}) {
        SCOPED_TRACE(hasElevation);
        Rotctld server({QStringLiteral("-C"), hasElevation ? QStringLiteral("max_el=90") : QStringLiteral("max_el=0")});
        ASSERT_TRUE(server.Started()) << server.Error().toStdString();
        StartConnected(server);
        EXPECT_EQ(Window()->ElevationSpin->isEnabled(), hasElevation);
        Window()->ElevationSpin->setValue(6);
        Window()->TurnTo(2);
        ASSERT_TRUE(HeadingReaches(2.0));
        if (hasElevation) {
            QTRY_VERIFY_WITH_TIMEOUT(std::fabs(Window()->Elevation().value_or(-1) - 6) < 0.05, 10000);
            EXPECT_EQ(Window()->ElevationLabel->text(), QStringLiteral("6.0°"));
        } else {
            EXPECT_FALSE(Window()->Elevation().has_value());
            EXPECT_EQ(Window()->ElevationLabel->text(), QStringLiteral("none"));
        }
        EXPECT_TRUE(Window()->StatusLabel->text().isEmpty()) << Window()->StatusLabel->text().toStdString();
        // An elevation the turn carries (the Sun and Moon window's) goes
        // into the box; a rotator without elevation keeps the box as it was.
        rotator::TurnAntenna(4, QString(), {}, 12.0);
        ASSERT_TRUE(HeadingReaches(4.0));
        EXPECT_EQ(Window()->ElevationSpin->value(), hasElevation ? 12.0 : 6.0);
        if (hasElevation)
            QTRY_VERIFY_WITH_TIMEOUT(std::fabs(Window()->Elevation().value_or(-1) - 12) < 0.05, 10000);
        app::DestroyForms();
    }
}

// "Turn antenna (long path)" in the calculator's Rover menu and the station
// window's context menu: the short path's azimuth + 180°.
TEST_F(RotatorWindowTest, LongPathFromTheCalculatorAndTheStationTable)
{
    WriteFile("stations.txt", "4\r\n2\r\nGRID\r\nEM14OA\r\nCALL\r\nK5A\r\nNAME\r\n\r\n"
                              "Distance / Azimuth\r\n68.9 miles  12.5\xb0\r\n");
    Start();
    Form1->Edit5->setText(QStringLiteral("EM13NA"));
    Form1->Edit6->setText(QStringLiteral("EM13KF"));
    Form1->Button7->click();
    ASSERT_EQ(Form1->Label1->text(), QStringLiteral("314.8°"));
    QAction* longPath = nullptr;
    for (QAction* action : Form1->Rover1->actions())
        if (action->text() == QStringLiteral("Turn antenna (long path)"))
            longPath = action;
    ASSERT_NE(longPath, nullptr);
    longPath->trigger();
    EXPECT_EQ(Window()->TargetLabel->text(), QStringLiteral("134.8°"));

    gridspreadsheet->StringGrid1->SetRow(1);
    gridspreadsheet->TurnAntenna1Click(true);
    EXPECT_EQ(Window()->TargetLabel->text(), QStringLiteral("192.5°"));
    EXPECT_DOUBLE_EQ(rotator::LongPath(270.0), 90.0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

// Two rotators on two rotctld: each profile has its own set-up and window,
// the logger's band picks the one that turns, the first window lists both
// headings, a stop stops both, and the profiles are kept.
TEST_F(RotatorWindowTest, ARotatorPerBand)
{
    if (!Rotctld::Installed())
        GTEST_SKIP() << "rotctld is not installed (libhamlib-utils)";
    Rotctld twoMetres;
    Rotctld seventy({QStringLiteral("-C"), QStringLiteral("min_az=-180,max_az=180")});
    ASSERT_TRUE(twoMetres.Started()) << twoMetres.Error().toStdString();
    ASSERT_TRUE(seventy.Started()) << seventy.Error().toStdString();
    Store(QStringLiteral("bands"), QStringLiteral("2m, 6m"));
    StartConnected(twoMetres);
    EXPECT_EQ(rotator::ProfileCount(), 1);
    EXPECT_FALSE(Window()->RotatorList->isVisibleTo(Window()));

    rotator::RotatorWindow* second = rotator::AddProfile();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(rotator::ProfileWindow(1), second);
    EXPECT_TRUE(second->isVisible());
    second->SetPollInterval(200);
    second->NameEdit->setText(QStringLiteral("70 cm Yagi"));
    emit second->NameEdit->editingFinished();
    second->BandsEdit->setText(QStringLiteral("70cm"));
    emit second->BandsEdit->editingFinished();
    second->PortEdit->setText(seventy.Address());
    second->ThresholdSpin->setValue(1.0);
    second->Connect();
    QTRY_VERIFY_WITH_TIMEOUT(second->IsConnected(), 10000);
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Rotator: 70 cm Yagi"));
    EXPECT_TRUE(second->RangeLabel->text().startsWith(QStringLiteral("-180.0° to 180.0° (south stop)")));

    // The band picks the rotator; a band no profile lists goes to the first.
    EXPECT_TRUE(rotator::FollowAntenna(355.0, QStringLiteral("JO62QM"), QStringLiteral("70CM")));
    EXPECT_EQ(second->TargetLabel->text(), QStringLiteral("355.0°"));
    EXPECT_EQ(Window()->TargetLabel->text(), QStringLiteral("---"));
    EXPECT_TRUE(rotator::FollowAntenna(6.0, QString(), QStringLiteral("10m")));
    EXPECT_EQ(Window()->TargetLabel->text(), QStringLiteral("6.0°"));
    // Each profile's threshold: 1° on the second holds back 355.5 there.
    EXPECT_FALSE(rotator::FollowAntenna(355.5, QString(), QStringLiteral("70cm")));
    ASSERT_TRUE(HeadingReaches(6.0));
    QTRY_VERIFY_WITH_TIMEOUT(std::fabs(second->Heading().value_or(0) - 355.0) < 0.05, 15000);
    EXPECT_NEAR(second->Position().value_or(0), -5.0, 0.05);

    // The first window lists every rotator with its heading.
    ASSERT_TRUE(Window()->RotatorList->isVisibleTo(Window()));
    QTRY_COMPARE_WITH_TIMEOUT(Window()->RotatorList->count(), 2, 1000);
    EXPECT_EQ(Window()->RotatorList->item(0)->text(), QStringLiteral("Rotator 1 (2m, 6m): 6.0°"));
    EXPECT_EQ(Window()->RotatorList->item(1)->text(), QStringLiteral("70 cm Yagi (70cm): 355.0°"));

    // One stop for both.
    rotator::FollowAntenna(60.0, QString(), QStringLiteral("2m"));
    rotator::FollowAntenna(300.0, QString(), QStringLiteral("70cm"));
    QTRY_VERIFY_WITH_TIMEOUT(Window()->Position().value_or(0) > 7.0 && second->Position().value_or(0) < -6.0, 10000);
    rotator::StopAntenna();
    // Each worker says when its stop is done; the readings after it agree.
    QTRY_VERIFY_WITH_TIMEOUT(Window()->StatusLabel->text().startsWith(QStringLiteral("Stopped at ")) &&
                                 second->StatusLabel->text().startsWith(QStringLiteral("Stopped at ")),
                             5000);
    QTest::qWait(500);
    const double first = Window()->Position().value_or(-1);
    const double other = second->Position().value_or(-1);
    QTest::qWait(800);
    EXPECT_EQ(Window()->Position().value_or(-2), first);
    EXPECT_EQ(second->Position().value_or(-2), other);
    EXPECT_GT(first, 7.0);
    EXPECT_LT(other, -6.0);

    // Kept for the next start, with its own set-up.
    second->ConnectAtStartBox->setChecked(true);
    app::DestroyForms();
    Start();
    ASSERT_EQ(rotator::ProfileCount(), 2);
    rotator::RotatorWindow* again = rotator::ProfileWindow(1);
    EXPECT_EQ(again->ProfileName(), QStringLiteral("70 cm Yagi"));
    EXPECT_EQ(again->Bands(), QStringList{QStringLiteral("70cm")});
    EXPECT_EQ(again->PortEdit->text(), seventy.Address());
    EXPECT_EQ(again->ThresholdSpin->value(), 1.0);
    QTRY_VERIFY_WITH_TIMEOUT(again->IsConnected(), 10000);
    EXPECT_EQ(Window()->PortEdit->text(), twoMetres.Address());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

// A rotator removed takes its set-up with it; those after it move up, their
// own set-ups kept, also over a restart. The first cannot be removed.
TEST_F(RotatorWindowTest, RemovingARotatorKeepsTheOthersSetUps)
{
    Start();
    EXPECT_FALSE(Window()->RemoveRotatorButton->isVisibleTo(Window()));
    for (const char* name : {"B", "C", "D"}) {
        rotator::RotatorWindow* added = rotator::AddProfile();
        added->NameEdit->setText(QString::fromLatin1(name));
        emit added->NameEdit->editingFinished();
        added->OffsetSpin->setValue(name[0] - 'A');
    }
    ASSERT_EQ(rotator::ProfileCount(), 4);
    rotator::ProfileWindow(1)->RemoveRotatorButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(rotator::ProfileCount(), 3, 2000);
    EXPECT_EQ(rotator::ProfileWindow(1)->windowTitle(), QStringLiteral("Rotator: C"));
    EXPECT_EQ(Window()->RotatorList->count(), 3);
    EXPECT_TRUE(Window()->RotatorList->item(2)->text().startsWith(QStringLiteral("D: ")));
    rotator::RemoveProfile(0);
    EXPECT_EQ(rotator::ProfileCount(), 3);

    app::DestroyForms();
    Start();
    ASSERT_EQ(rotator::ProfileCount(), 3);
    const QStringList names = {rotator::ProfileWindow(1)->ProfileName(), rotator::ProfileWindow(2)->ProfileName()};
    EXPECT_EQ(names, (QStringList{"C", "D"}));
    EXPECT_EQ(rotator::ProfileWindow(1)->OffsetSpin->value(), 2.0);
    EXPECT_EQ(rotator::ProfileWindow(2)->OffsetSpin->value(), 3.0);
    EXPECT_FALSE(QSettings(QStringLiteral("bdyuq"), QStringLiteral("bdyuq")).childGroups().contains("rotator4"));
}
