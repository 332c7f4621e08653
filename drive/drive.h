#pragma once
// The rover's drive as the GPS window shows it: the look-ahead (the next
// square and sub-square lines along the track, the nearest corner), an alert
// at each crossing, spoken when the operator turns it on, and the record of
// the drive. It is fed the positions; what it may change elsewhere (the grid
// the weak-signal programs send) goes through its host.
#include "drive/announcer.h"
#include "drive/driverecord.h"
#include "drive/lookahead.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace drive {

class DriveHost {
public:
    virtual ~DriveHost() = default;
    // The car's sub-square (6 characters) changed, or following started:
    // tell the programs that send our grid. Gives what was done, for the
    // GPS window ("sent EM23AB to WSJT-X"), or empty when nothing was.
    virtual QString SendGrid(const QString& subsquare) = 0;
};

// The look-ahead as the lines of the GPS window's large text.
QString LookAheadText(const LookAhead& ahead);
// "Entering EM23" (or the sub-square) and its spoken form.
QString AlertText(const QString& locator);
QString SpokenText(const QString& locator);

class Drive : public QObject {
    Q_OBJECT

public:
    explicit Drive(QObject* parent = nullptr);

    void SetHost(DriveHost* host) { host_ = host; }

    // Crossings said aloud (off until chosen), as squares or as sub-squares;
    // both kept in the settings file.
    bool Announcing() const { return announcing_; }
    void SetAnnouncing(bool on);
    bool SubsquaresAnnounced() const { return subsquares_; }
    void SetSubsquaresAnnounced(bool on);

    // A fix: position, track and speed as the receiver gave them (NaN when it
    // did not), `following` whether the program follows the GPS.
    void Update(double latitude, double longitude, double trackDegrees, double speedMetresPerSecond,
                const QDateTime& utc, bool following);
    // Following just started: the grid goes to the programs at once.
    void FollowingStarted();
    // A contact the logger link saw logged.
    void AddContact(const QString& call, const QString& grid, const QString& band, const QDateTime& utc);

    // The look-ahead of the last fix; nothing before the first.
    const std::optional<LookAhead>& Ahead() const { return ahead_; }
    const DriveRecord& Record() const { return record_; }
    Announcer& Speech() { return announcer_; }

signals:
    void textChanged(const QString& text);
    // A crossing, or a note (speech failed, grid sent).
    void alert(const QString& text);

private:
    void Tell(const QString& text);
    QString SendGrid();

    DriveHost* host_ = nullptr;
    CrossingWatch watch_;
    DriveRecord record_;
    Announcer announcer_;
    std::optional<LookAhead> ahead_;
    QString text_;
    bool announcing_ = false;
    bool subsquares_ = false;
};

}  // namespace drive
