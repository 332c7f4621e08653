// The real client: Debian's WSJT-X under a private Xvfb, with a home and
// settings folder of its own and its UDP server set to a free loopback port.
// A call and a grid typed into its "DX Call" and "DX Grid" boxes reach the
// calculator through "Follow logger", the result is read back through "Copy
// result", with "Turn with the logger" a real rotctld turns to it, and its
// "Log QSO" adds the contact to the station table.
#include "../rotator/rotctld.h"
#include "calculator/loggerhost.h"
#include "calculator/yuqbd2.h"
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
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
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

class WsjtxTest : public FormsTest {};

}  // namespace

TEST_F(WsjtxTest, DxCallAndGridTypedInWsjtxDriveTheCalculatorAndTheAntenna)
{
    for (const char* tool : {"wsjtx", "Xvfb", "xdotool", "rotctld"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (make deps installs it)";
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString home = scratch.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/config")));
    ASSERT_TRUE(QDir().mkpath(scratch.filePath(QStringLiteral("tmp"))));

    // A display of its own; Xvfb names the number it took.
    Group xvfb;
    xvfb.Start(QStringLiteral("/bin/sh"),
               {QStringLiteral("-c"), QStringLiteral("exec Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>display")},
               QProcessEnvironment::systemEnvironment(), scratch.path());
    QString display;
    ASSERT_TRUE(WaitFor([&] {
        QFile file(scratch.filePath(QStringLiteral("display")));
        if (file.open(QIODevice::ReadOnly))
            display = QString::fromLatin1(file.readAll()).trimmed();
        return !display.isEmpty();
    }, 10000));
    display.prepend(QLatin1Char(':'));

    // Our side: the home station EM13NA, WSJT-X's port, a rotator on rotctld.
    Rotctld server;
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    const quint16 port = FreeUdpPort();
    {
        QSettings settings = platform::ProgramSettings();
        settings.clear();
        settings.setValue(QStringLiteral("Logger/WsjtxPort"), port);
        settings.setValue(QStringLiteral("Logger/XmlPort"), FreeUdpPort());
        settings.setValue(QStringLiteral("Logger/RotorPort"), FreeUdpPort());
        settings.setValue(QStringLiteral("rotator/model"), rotator::kNetworkModel);
        settings.setValue(QStringLiteral("rotator/port"), server.Address());
        settings.setValue(QStringLiteral("rotator/connectAtStart"), true);
    }
    WriteFile("bd.cfg", "W5XYZ\r\n33.01\r\n-96.892\r\nEM13NA\r\n");
    Start();
    rotator::Window()->SetPollInterval(200);
    Form1->show();
    Form1->Followlogger1->trigger();
    logger::Follower& follower = Form1->Logger().Follower();
    ASSERT_TRUE(follower.Following());
    follower.SetTurning(true);
    follower.SetAddingContacts(true);
    EXPECT_TRUE(Form1->Logger().Window().TurnBox->isChecked());

    // WSJT-X's UDP server is the "UDPServer"/"UDPServerPort" of its
    // [Configuration] section (read back from a file its own dialog wrote).
    {
        QFile ini(home + QStringLiteral("/config/WSJT-X.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Configuration]\nUDPServer=127.0.0.1\nUDPServerPort=%1\n").arg(port).toLatin1());
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("TMPDIR"), scratch.filePath(QStringLiteral("tmp")));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    Group wsjtx;
    wsjtx.Start(QStringLiteral("wsjtx"), {}, environment, home);
    ASSERT_TRUE(wsjtx.Running());
    // It says hello by itself (Heartbeat, then Status) within a few seconds.
    ASSERT_TRUE(WaitFor([&] { return follower.StatusLine().startsWith(QStringLiteral("WSJT-X (schema 2)")); }, 30000))
        << follower.StatusLine().toStdString();
    QTest::qWait(1000);  // its window laid out

    // The boxes where a screenshot of its default layout shows them.
    const auto xdotool = [&](const QStringList& arguments) {
        QProcess tool;
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral("xdotool"), arguments);
        return tool.waitForFinished(10000) && tool.exitCode() == 0;
    };
    ASSERT_TRUE(xdotool({"mousemove", "176", "527", "click", "1"}));
    ASSERT_TRUE(xdotool({"type", "--delay", "30", "W5ABC"}));
    ASSERT_TRUE(xdotool({"mousemove", "262", "527", "click", "1"}));
    ASSERT_TRUE(xdotool({"type", "--delay", "30", "EM15FL"}));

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
    EXPECT_EQ(follower.LastAction(), QStringLiteral("Antenna turned to 347.5° for EM15FL"));

    // "Log QSO", then OK in its confirmation (at the top left of the screen):
    // the QSO Logged adds W5ABC on 20 m (the dial's band) to the station table.
    ASSERT_TRUE(xdotool({"mousemove", "134", "415", "click", "1"}));
    QTest::qWait(1500);
    ASSERT_TRUE(xdotool({"mousemove", "304", "329", "click", "1"}));
    const platform::StringGrid& table = *gridspreadsheet->StringGrid1;
    ASSERT_TRUE(WaitFor([&] { return table.Cells(stations::kCallColumn, 1) == QStringLiteral("W5ABC"); }, 10000))
        << follower.LastAction().toStdString();
    EXPECT_EQ(table.Cells(stations::kGridColumn, 1), QStringLiteral("EM15FL"));
    EXPECT_EQ(table.Cells(stations::kFirstBandColumn + logs::kOther, 1), QStringLiteral("20m"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}
