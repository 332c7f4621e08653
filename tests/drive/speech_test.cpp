// A crossing spoken through the real Qt TextToSpeech engine into a PulseAudio
// server of the test's own with a null sink, recorded from the sink's monitor
// and measured with sox. The test hears that speech came out, and for how
// long; it cannot tell the words.
#include "drive/drive.h"
#include "tests/support/scratch_environment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

void Stop(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

TEST(DriveSpeech, ACrossingIsSpokenIntoTheSoundDevice)
{
    for (const char* tool : {"pulseaudio", "parec", "pactl", "sox"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The server and every client here find each other through this folder only.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    qputenv("PULSE_RUNTIME_PATH", QFile::encodeName(dir.filePath("pulse")));
    qputenv("PULSE_SERVER", QFile::encodeName("unix:" + dir.filePath("pulse/native")));
    qputenv("HOME", QFile::encodeName(dir.path()));

    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                                "-L", "module-null-sink sink_name=speech", "-L", "module-native-protocol-unix"});
    ASSERT_TRUE(server.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor([] { return QProcess::execute("pactl", {"info"}) == 0; }, 20000))
        << server.readAll().toStdString();

    const QString wav = dir.filePath("spoken.wav");
    QProcess recorder;
    // Small fragments: what parec still holds when it is stopped is lost.
    recorder.start("parec", {"-d", "speech.monitor", "--latency-msec=20", "--file-format=wav", wav});
    ASSERT_TRUE(recorder.waitForStarted(5000));
    QTest::qWait(300);

    drive::Drive drive;
    drive.SetAnnouncing(true);
    QStringList alerts;
    QObject::connect(&drive, &drive::Drive::alert, [&](const QString& text) { alerts << text; });
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    drive.Update(33.045, -96.003, 90, 25, utc, false);       // in EM13XB
    drive.Update(33.045, -95.999, 90, 25, utc.addSecs(1), false);  // 93 m into EM23AB
    ASSERT_TRUE(QTest::qWaitFor([&] { return drive.Speech().Spoken() > 0 || !drive.Speech().Problem().isEmpty(); }, 30000));
    EXPECT_EQ(drive.Speech().Problem(), QString());
    ASSERT_EQ(alerts.size(), 1) << alerts.join('\n').toStdString();
    EXPECT_TRUE(alerts[0].startsWith("Entering EM23 at ")) << alerts[0].toStdString();
    QTest::qWait(1000);
    Stop(recorder);

    QProcess sox;
    sox.setProcessChannelMode(QProcess::MergedChannels);
    sox.start("sox", {wav, "-n", "stat"});
    ASSERT_TRUE(sox.waitForFinished(10000));
    const QString stat = QString::fromUtf8(sox.readAll());
    const auto figure = [&](const char* name) {
        const QRegularExpressionMatch m = QRegularExpression(QString::fromLatin1(name) + ":\\s+([0-9.]+)").match(stat);
        return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
    };
    // Silence records as zeros; "Entering E M 2 3" lasts well over a second.
    EXPECT_GT(figure("Maximum amplitude"), 0.02) << stat.toStdString();
    EXPECT_GT(figure("RMS\\s+amplitude"), 0.001) << stat.toStdString();
    EXPECT_GT(figure("Length \\(seconds\\)"), 1.0) << stat.toStdString();
    Stop(server);
}

}  // namespace

int main(int argc, char** argv)
{
    const ScratchEnvironment environment;
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
