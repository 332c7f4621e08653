#include "rotctld.h"

#include "platform/settings.h"
#include "rotator/worker.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port the system hands out as free on 127.0.0.1 just now.
int FreePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

bool Accepts(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    const sockaddr_in address = Loopback(port);
    const bool ok = ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return ok;
}

}  // namespace

bool Rotctld::Installed() { return !QStandardPaths::findExecutable(QStringLiteral("rotctld")).isEmpty(); }

Rotctld::Rotctld(const QStringList& extra, int port)
{
    port_ = port > 0 ? port : FreePort();
    if (port_ == 0) {
        error_ = QStringLiteral("no free port");
        return;
    }
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.start(QStringLiteral("rotctld"), QStringList{QStringLiteral("-m"), QStringLiteral("1"), QStringLiteral("-T"),
                                                          QStringLiteral("127.0.0.1"), QStringLiteral("-t"),
                                                          QString::number(port_)} + extra);
    if (!process_.waitForStarted(5000)) {
        error_ = process_.errorString();
        return;
    }
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (Accepts(port_)) {
            started_ = true;
            return;
        }
        if (process_.state() != QProcess::Running) {
            error_ = QStringLiteral("rotctld ended with status %1").arg(process_.exitCode());
            return;
        }
        QThread::msleep(20);
    }
    error_ = QStringLiteral("rotctld takes no connections on port %1").arg(port_);
}

Rotctld::~Rotctld()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }
}

void Rotctld::Kill()
{
    process_.kill();
    process_.waitForFinished(3000);
}

void Rotctld::Freeze()
{
    if (process_.processId() > 0)
        ::kill(pid_t(process_.processId()), SIGSTOP);
}

void Rotctld::Thaw()
{
    if (process_.processId() > 0)
        ::kill(pid_t(process_.processId()), SIGCONT);
}

void Rotctld::UseInSettings(bool connectAtStart) const
{
    QSettings settings = platform::ProgramSettings();
    settings.setValue(QStringLiteral("rotator/model"), rotator::kNetworkModel);
    settings.setValue(QStringLiteral("rotator/port"), Address());
    settings.setValue(QStringLiteral("rotator/connectAtStart"), connectAtStart);
    settings.sync();
}
