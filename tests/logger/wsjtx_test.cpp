// The real client: Debian's WSJT-X under a private Xvfb, with a home and
// settings folder of its own and its UDP server set to a free loopback port.
// A call and a grid typed into its "DX Call" and "DX Grid" boxes reach the
// calculator through "Follow logger", the result is read back through "Copy
// result", with "Turn with the logger" a real rotctld turns to it, and its
// "Log QSO" adds the contact to the station table.
#include "../rotator/rotctld.h"
#include "calculator/loggerhost.h"
#include "calculator/yuqbd2.h"
#include "drive/drive.h"
#include "gps/gpsform.h"
#include "logger/follower.h"
#include "logger/loggerwindow.h"
#include "platform/settings.h"
#include "rotator/rotator.h"
#include "rotator/rotatorwindow.h"
#include "stations/gssheet.h"
#include "stations/logtable.h"
#include "support/forms_fixture.h"
#include "udp_support.h"

#include <QApplication>
#include <QDateTime>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <cmath>
#include <csignal>
#include <functional>
#include <unistd.h>

namespace {

// A process in a process group of its own, so that ending it also ends what
// it started (WSJT-X's decoder jt9 outlives WSJT-X otherwise).
class Group {
public:
    ~Group() { Stop(); }
    void Start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
               const QString& folder)
    {
        process_.setProcessEnvironment(environment);
        process_.setWorkingDirectory(folder);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setStandardOutputFile(folder + QStringLiteral("/output.log"));
        process_.setChildProcessModifier([] { ::setpgid(0, 0); });
        process_.start(program, arguments);
        process_.waitForStarted(5000);
    }
    bool Running() const { return process_.state() == QProcess::Running; }
    void Stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        const pid_t group = pid_t(process_.processId());
        ::kill(-group, SIGTERM);
        if (!process_.waitForFinished(3000)) {
            ::kill(-group, SIGKILL);
            process_.waitForFinished(3000);
        }
        // Whatever of the group is left (jt9 ignored a TERM once) goes now.
        ::kill(-group, SIGKILL);
    }

private:
    QProcess process_;
};

// Our program with the home station EM13NA, following the logger on a free
// port, and the real WSJT-X on a display of its own, its UDP server that port.
class WsjtxTest : public FormsTest {
protected:
    void SetUp() override
    {
        for (const char* tool : {"wsjtx", "Xvfb", "xdotool", "rotctld"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed (make deps installs it)";
        FormsTest::SetUp();
        ASSERT_TRUE(scratch_.isValid());
        home_ = scratch_.filePath(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkpath(home_ + QStringLiteral("/config")));
        ASSERT_TRUE(QDir().mkpath(scratch_.filePath(QStringLiteral("tmp"))));
        // A display of its own; Xvfb names the number it took.
        xvfb_.Start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"),
                     QStringLiteral("exec Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>display")},
                    QProcessEnvironment::systemEnvironment(), scratch_.path());
        QString display;
        ASSERT_TRUE(WaitFor([&] {
            QFile file(scratch_.filePath(QStringLiteral("display")));
            if (file.open(QIODevice::ReadOnly))
                display = QString::fromLatin1(file.readAll()).trimmed();
            return !display.isEmpty();
        }, 10000));
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
        environment_.insert(QStringLiteral("HOME"), home_);
        environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), home_ + QStringLiteral("/config"));
        environment_.insert(QStringLiteral("TMPDIR"), scratch_.filePath(QStringLiteral("tmp")));
        environment_.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment_.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    }

    // Our side: the home station, WSJT-X's port, a rotator on rotctld.
    void StartProgram()
    {
        ASSERT_TRUE(server_.Started()) << server_.Error().toStdString();
        port_ = FreeUdpPort();
        {
            QSettings settings = platform::ProgramSettings();
            settings.clear();
            settings.setValue(QStringLiteral("Logger/WsjtxPort"), port_);
            settings.setValue(QStringLiteral("Logger/XmlPort"), FreeUdpPort());
            settings.setValue(QStringLiteral("Logger/RotorPort"), FreeUdpPort());
        }
        server_.UseInSettings();
        WriteFile("bd.cfg", kHomeConfig);
        Start();
        rotator::Window()->SetPollInterval(200);
        Form1->show();
        Form1->Followlogger1->trigger();
    }

    // WSJT-X's UDP server is the "UDPServer"/"UDPServerPort" of its
    // [Configuration] section (read back from a file its own dialog wrote);
    // `more` adds to that section. It says hello by itself (Heartbeat, then
    // Status) within a few seconds.
    void StartWsjtx(const QString& more = QString())
    {
        {
            QFile ini(home_ + QStringLiteral("/config/WSJT-X.ini"));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(QStringLiteral("[Configuration]\nUDPServer=127.0.0.1\nUDPServerPort=%1\n%2")
                          .arg(port_)
                          .arg(more)
                          .toLatin1());
        }
        wsjtx_.Start(QStringLiteral("wsjtx"), {}, environment_, home_);
        ASSERT_TRUE(wsjtx_.Running());
        logger::Follower& follower = Form1->Logger().Follower();
        ASSERT_TRUE(WaitFor([&] { return follower.StatusLine().startsWith(QStringLiteral("WSJT-X (schema 2)")); },
                            30000))
            << follower.StatusLine().toStdString();
        QTest::qWait(1000);  // its window laid out
    }

    bool Xdotool(const QStringList& arguments)
    {
        QProcess tool;
        tool.setProcessEnvironment(environment_);
        tool.start(QStringLiteral("xdotool"), arguments);
        return tool.waitForFinished(10000) && tool.exitCode() == 0;
    }

    QTemporaryDir scratch_;
    QString home_;
    QProcessEnvironment environment_;
    Group xvfb_;
    Rotctld server_;
    quint16 port_ = 0;
    Group wsjtx_;  // ended before Xvfb
};

}  // namespace

TEST_F(WsjtxTest, DxCallAndGridTypedInWsjtxDriveTheCalculatorAndTheAntenna)
{
    StartProgram();
    logger::Follower& follower = Form1->Logger().Follower();
    ASSERT_TRUE(follower.Following());
    follower.SetTurning(true);
    follower.SetAddingContacts(true);
    EXPECT_TRUE(Form1->Logger().Window().TurnBox->isChecked());
    StartWsjtx();

    // The boxes where a screenshot of its default layout shows them.
    ASSERT_TRUE(Xdotool({"mousemove", "176", "527", "click", "1"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "30", "W5ABC"}));
    ASSERT_TRUE(Xdotool({"mousemove", "262", "527", "click", "1"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "30", "EM15FL"}));

    ASSERT_TRUE(WaitFor([] { return Form1->Edit6->text() == QStringLiteral("EM15FL"); }, 10000))
        << follower.StatusLine().toStdString();
    EXPECT_TRUE(follower.StatusLine().endsWith(QStringLiteral("DX W5ABC EM15FL"))) << follower.StatusLine().toStdString();
    QApplication::clipboard()->clear();
    Form1->CopyResult1->trigger();
    const QStringList result = QApplication::clipboard()->text().split(QLatin1Char('\t'));
    ASSERT_EQ(result.size(), 6) << QApplication::clipboard()->text().toStdString();
    EXPECT_EQ(result[0], QStringLiteral("EM13NA"));
    EXPECT_EQ(result[1], QStringLiteral("EM15FL"));
    EXPECT_EQ(result[2], QStringLiteral("347.5°"));
    EXPECT_EQ(result[4], QStringLiteral("279.5 km."));

    // Two seconds after the grid settled, the antenna turns to the result.
    ASSERT_TRUE(WaitFor([] {
        const auto heading = rotator::Window()->Heading();
        return heading && std::fabs(*heading - 347.5) <= 0.05;
    }, 40000)) << follower.LastAction().toStdString();
    EXPECT_TRUE(WaitFor([&] { return follower.LastAction() == QStringLiteral("Antenna turned to 347.5° for EM15FL"); }))
        << follower.LastAction().toStdString();

    // "Log QSO", then OK in its confirmation (at the top left of the screen):
    // the QSO Logged adds W5ABC on 20 m (the dial's band) to the station table.
    ASSERT_TRUE(Xdotool({"mousemove", "134", "415", "click", "1"}));
    ASSERT_TRUE(Xdotool({"search", "--sync", "--onlyvisible", "--name", "Log QSO$"})) << "no Log QSO window";
    QTest::qWait(500);  // laid out
    ASSERT_TRUE(Xdotool({"mousemove", "304", "329", "click", "1"}));
    const platform::StringGrid& table = *gridspreadsheet->StringGrid1;
    ASSERT_TRUE(WaitFor([&] { return table.Cells(stations::kCallColumn, 1) == QStringLiteral("W5ABC"); }, 10000))
        << follower.LastAction().toStdString();
    EXPECT_EQ(table.Cells(stations::kGridColumn, 1), QStringLiteral("EM15FL"));
    EXPECT_EQ(table.Cells(stations::kFirstBandColumn + logs::kOther, 1), QStringLiteral("20m"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// The rover's grid to WSJT-X: once the car crosses into a new sub-square,
// WSJT-X (with "Accept UDP requests" and "AutoGrid" ticked) takes it as its
// own, and its next Status says so.
TEST_F(WsjtxTest, ANewSubsquareBecomesWsjtxsOwnGrid)
{
    StartProgram();
    // Every WSJT-X datagram is forwarded here too, as another program would get it.
    QUdpSocket listener;
    ASSERT_TRUE(listener.bind(QHostAddress::LocalHost, 0));
    logger::ListenSettings settings = logger::ListenSettings::Load();
    settings.forwardPorts = {listener.localPort()};
    Form1->Logger().Follower().Listen(settings);
    StartWsjtx(QStringLiteral("AcceptUDPRequests=true\nAutoGrid=true\nMyCall=W5XYZ\nMyGrid=EM13NA\n"));

    QString deGrid;
    const auto read = [&] {
        while (listener.hasPendingDatagrams()) {
            const std::optional<logger::WsjtxMessage> m = logger::ParseWsjtx(listener.receiveDatagram().data());
            if (m && m->type == logger::WsjtxMessage::Type::Status)
                deGrid = m->deGrid;
        }
        return deGrid;
    };
    ASSERT_TRUE(WaitFor([&] { return read() == QStringLiteral("EM13NA"); }, 20000)) << deGrid.toStdString();

    QStringList alerts;
    QObject::connect(&GpsForm->Drive(), &drive::Drive::alert, [&](const QString& text) { alerts << text; });
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    GpsForm->Drive().Update(33.045, -96.003, 90, 25, utc, true);            // EM13XB
    GpsForm->Drive().Update(33.045, -95.999, 90, 25, utc.addSecs(1), true);  // 93 m into EM23AB
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].endsWith(QStringLiteral("; EM23AB sent to WSJT-X"))) << alerts[0].toStdString();
    // WSJT-X sends a Status when something changes; a DX call typed makes sure one comes.
    ASSERT_TRUE(Xdotool({"mousemove", "176", "527", "click", "1"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "30", "K5X"}));
    EXPECT_TRUE(WaitFor([&] { return read() == QStringLiteral("EM23AB"); }, 20000)) << deGrid.toStdString();
}
