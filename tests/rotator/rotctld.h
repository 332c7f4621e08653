#pragma once
// A real rotctld (Hamlib's dummy rotator behind the network protocol) on a
// free port of 127.0.0.1, started by the test and stopped when it ends.
#include <QProcess>
#include <QString>
#include <QStringList>

class Rotctld {
public:
    // Starts `rotctld -m 1 -T 127.0.0.1 -t PORT` with the extra arguments and
    // waits until it takes connections; on a free port unless `port` is
    // given (a restart where an earlier one was). Started() tells whether it
    // did; Error() says why not.
    explicit Rotctld(const QStringList& extra = {}, int port = 0);
    ~Rotctld();

    bool Started() const { return started_; }
    QString Error() const { return error_; }
    int Port() const { return port_; }
    QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    // Ends it at once, as a crash would.
    void Kill();
    // Stops and resumes the process (SIGSTOP, SIGCONT): a rotctld that froze.
    void Freeze();
    void Thaw();

    static bool Installed();

    // Points the program's rotator set-up (the settings file) at this rotctld,
    // through Hamlib's network model.
    void UseInSettings(bool connectAtStart = true) const;

private:
    QProcess process_;
    int port_ = 0;
    bool started_ = false;
    QString error_;
};
