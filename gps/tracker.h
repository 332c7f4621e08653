#pragma once
// The program's view of the GPS receiver: where the vehicle is, what kind of
// fix it has, and the one-line status the GPS window shows. It lives on the
// GUI thread and reads the gpsd worker's latest record a few times a second,
// so a slow or vanished daemon never holds up a window.
//
// Other windows (a map, for instance) use Instance(): Following(), Locator(),
// LastPosition() and the signals below.
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

namespace gps {

class GpsdClient;

// A position as the windows take it: rounded to a millionth of a degree
// (about 0.1 m, far below a receiver's error) so that the texts in the boxes
// read back as exactly the numbers the locator was made from.
struct Position {
    double latitude = 0;
    double longitude = 0;
    QString latitudeText;   // general number text in the user's locale
    QString longitudeText;
    QString locator;        // LatLonToGrid of latitude and longitude
    double speedKmh = 0;    // NaN when the receiver gave no speed
    double speedMetresPerSecond = 0;  // the same as the receiver gave it
    double trackDegrees = 0;  // course over ground, true; NaN when the receiver gave none
    std::chrono::steady_clock::time_point time{};  // when it arrived

    static Position From(double latitude, double longitude, double speedMetresPerSecond,
                         double trackDegrees = std::numeric_limits<double>::quiet_NaN());
};

enum class State { Off, NoGpsd, NoFix, Fix2D, Fix3D };

// The status line: the state, then (once there was a fix) the locator, the
// position, the speed (only with a current fix) and the age of the fix, then
// the last event ("Now in EM13NB", "Fix lost", "gpsd lost"). Parts are
// separated by " | ".
QString StatusLine(State state, const QString& where, const std::optional<Position>& last, double ageSeconds,
                   const QString& event);

// The gpsd address the user chose; localhost:2947 until then.
struct Address {
    QString host = QStringLiteral("localhost");
    int port = 2947;
};
Address SavedAddress();
void SaveAddress(const Address& address);
// A host name or address without blanks or anything a name cannot hold, and a
// port of 1 to 65535. Anything else raises an error naming the field.
void CheckAddress(const Address& address);

class Tracker : public QObject {
    Q_OBJECT

public:
    explicit Tracker(QObject* parent = nullptr);
    ~Tracker() override;

    // Connects to gpsd (again), keeping the last position. Raises for an
    // unusable address (CheckAddress), leaving the connection as it was.
    void Connect(const Address& address);
    void Disconnect();
    bool Active() const { return client_ != nullptr; }

    bool Following() const { return following_; }
    void SetFollowing(bool on);

    State CurrentState() const { return state_; }
    // A 2D or 3D fix now.
    bool HasFix() const { return state_ == State::Fix2D || state_ == State::Fix3D; }
    const std::optional<Position>& LastPosition() const { return last_; }
    // The locator of the last position; empty before the first fix.
    QString Locator() const { return last_ ? last_->locator : QString(); }
    QString Status() const { return status_; }

    // Shown at the end of the status line until the next event.
    void SetEvent(const QString& event);
    QString Event() const { return event_; }

    // Reads the worker's latest record; runs on a timer while connected, and
    // afterwards keeps the age of the last position counting.
    void Poll();

    static constexpr int kPollMilliseconds = 100;

signals:
    void statusChanged(const QString& line);
    // Every new 2D or 3D fix.
    void positionChanged(const gps::Position& position);
    void locatorChanged(const QString& locator);
    void followingChanged(bool on);

private:
    void UpdateStatus();

    std::unique_ptr<GpsdClient> client_;
    QString where_;
    QTimer timer_;
    State state_ = State::Off;
    std::uint64_t fixCount_ = 0;
    std::optional<Position> last_;
    QString event_;
    QString status_;
    bool following_ = false;
};

// The program's tracker, or null before the windows exist.
Tracker* Instance();
void SetInstance(Tracker* tracker);

// Where the vehicle is while "Follow GPS" is on and has a fix: the locator of
// the current position; empty otherwise. Turning the antenna computes from it.
QString FollowedLocator();

}  // namespace gps
