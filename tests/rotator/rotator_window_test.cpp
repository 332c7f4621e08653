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

#include <cmath>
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
        Store(QStringLiteral("model"), rotator::kNetworkModel);
        Store(QStringLiteral("port"), server.Address());
        Store(QStringLiteral("connectAtStart"), true);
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

void Skip()
{
    if (!Rotctld::Installed())
        GTEST_SKIP() << "rotctld is not installed (libhamlib-utils)";
}

}  // namespace

TEST_F(RotatorWindowTest, TurnAntennaAfterCalculateGridToGrid)
{
    Skip();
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
    Skip();
    Rotctld server;
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    // Home EM13NA; two stations, the second without a calculated azimuth.
    WriteFile("bd.cfg", "W5XYZ\r\n33.01\r\n-96.892\r\nEM13NA\r\n");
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
    Skip();
    Rotctld server({QStringLiteral("-C"), QStringLiteral("min_az=0,max_az=180")});
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    StartConnected(server);
    ASSERT_TRUE(HeadingReaches(0.0));

    Window()->TurnTo(270.0);
    EXPECT_EQ(Window()->StatusLabel->text(),
              QStringLiteral("270.0° is beyond the rotator's range (0.0° to 180.0°): not sent."));
    QTest::qWait(1000);
    EXPECT_TRUE(HeadingReaches(0.0, 100)) << "the rotator moved";

    // With the offset the same rotator reaches it: its zero points to 180° true.
    Window()->OffsetSpin->setValue(180.0);
    EXPECT_TRUE(HeadingReaches(180.0, 2000));
    Window()->TurnTo(185.0);
    EXPECT_TRUE(Window()->StatusLabel->text().isEmpty()) << Window()->StatusLabel->text().toStdString();
    EXPECT_TRUE(HeadingReaches(185.0));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(RotatorWindowTest, KilledRotctldShowsInTheStatusLineWithoutAHang)
{
    Skip();
    Rotctld server;
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    StartConnected(server);

    // The window's own thread keeps running while the worker meets the dead link.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(50);
    QSignalSpy changed(Window(), &rotator::RotatorWindow::ConnectionChanged);
    QElapsedTimer clock;
    clock.start();
    server.Kill();
    ASSERT_TRUE(changed.wait(8000));
    const qint64 elapsed = clock.elapsed();
    EXPECT_LT(elapsed, 5000);
    EXPECT_GE(ticks, int(elapsed / 50) / 2) << "the window's thread was held up";
    EXPECT_FALSE(Window()->IsConnected());
    EXPECT_TRUE(Window()->StatusLabel->text().startsWith(QStringLiteral("Lost the rotator")))
        << Window()->StatusLabel->text().toStdString();
    EXPECT_TRUE(Window()->ConnectionLabel->text().startsWith(QStringLiteral("Not connected: Lost the rotator")));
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
    Skip();
    auto server = std::make_unique<Rotctld>();
    ASSERT_TRUE(server->Started()) << server->Error().toStdString();
    const int port = server->Port();
    StartConnected(*server);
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

    // Back on the same port: connected again without a click, the antenna turns.
    server = std::make_unique<Rotctld>(QStringList{}, port);
    ASSERT_TRUE(server->Started()) << server->Error().toStdString();
    QTRY_VERIFY_WITH_TIMEOUT(Window()->IsConnected(), 10000);
    EXPECT_TRUE(Window()->ConnectionLabel->text().startsWith(QStringLiteral("Connected: "))) << connection();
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
