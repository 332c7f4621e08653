#pragma once
// gpsfake (Debian's gpsd-clients) replaying an NMEA log through a gpsd of its
// own on a free loopback port. gpsfake runs in a process group of its own,
// so stopping it also stops its gpsd.
#include <QByteArray>
#include <QProcess>
#include <QString>

namespace testgps {

class FakeGpsd {
public:
    // Why gpsfake cannot run here (not installed), or empty.
    static QString Missing();

    // The log is kept in `folder`; the port is picked now.
    explicit FakeGpsd(const QString& folder);
    ~FakeGpsd();

    int Port() const { return port_; }
    // Writes the log and starts gpsfake, one pass (-1) at `cycle` seconds per
    // sentence. gpsfake feeds the log once a client has connected.
    void Start(const QByteArray& log, double cycle);
    // Ends gpsfake and its gpsd; the port then refuses connections.
    void Stop();
    // gpsfake's output so far, for failure messages.
    QString Output();

private:
    QString folder_;
    int port_ = 0;
    QProcess process_;
    QByteArray output_;
};

// A loopback port nothing listens on right now.
int FreePort();

}  // namespace testgps
