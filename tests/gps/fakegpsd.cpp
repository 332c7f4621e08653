#include "fakegpsd.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <csignal>
#include <stdexcept>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testgps {

QString FakeGpsd::Missing()
{
    if (QStandardPaths::findExecutable(QStringLiteral("gpsfake")).isEmpty())
        return QStringLiteral("gpsfake is not installed (gpsd-clients)");
    const QStringList sbin{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};
    if (QStandardPaths::findExecutable(QStringLiteral("gpsd")).isEmpty() &&
        QStandardPaths::findExecutable(QStringLiteral("gpsd"), sbin).isEmpty())
        return QStringLiteral("gpsd is not installed");
    return {};
}

int FreePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        throw std::runtime_error("no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    const bool bound = ::bind(s, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
                       ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    ::close(s);
    if (!bound)
        throw std::runtime_error("no free loopback port");
    return ntohs(address.sin_port);
}

FakeGpsd::FakeGpsd(const QString& folder) : folder_(folder), port_(FreePort())
{
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // Its own process group: ending the group ends gpsfake and its gpsd.
    process_.setChildProcessModifier([] { ::setsid(); });
}

FakeGpsd::~FakeGpsd() { Stop(); }

void FakeGpsd::Start(const QByteArray& log, double cycle)
{
    const QString path = QDir(folder_).filePath(QStringLiteral("drive.nmea"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(log) != log.size())
        throw std::runtime_error("cannot write the NMEA log");
    file.close();
    // gpsd lives in /usr/sbin, which an ordinary user's PATH may lack.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), env.value(QStringLiteral("PATH")) + QStringLiteral(":/usr/sbin:/sbin"));
    process_.setProcessEnvironment(env);
    process_.start(QStringLiteral("gpsfake"), {QStringLiteral("-1"), QStringLiteral("-c"), QString::number(cycle),
                                               QStringLiteral("-P"), QString::number(port_), path});
    if (!process_.waitForStarted(5000))
        throw std::runtime_error("gpsfake does not start");
}

void FakeGpsd::Stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    const qint64 group = process_.processId();
    // gpsfake does not always end on TERM; KILL follows after a second.
    ::kill(static_cast<pid_t>(-group), SIGTERM);
    if (!process_.waitForFinished(1000)) {
        ::kill(static_cast<pid_t>(-group), SIGKILL);
        process_.waitForFinished(5000);
    }
    // Its control socket, left behind when it is killed.
    QFile::remove(QStringLiteral("/tmp/gpsfake-%1.sock").arg(group));
    output_ += process_.readAll();
}

QString FakeGpsd::Output()
{
    output_ += process_.readAll();
    return QString::fromLocal8Bit(output_);
}

}  // namespace testgps
