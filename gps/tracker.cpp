#include "gps/tracker.h"

#include "geo/geodesy.h"
#include "geo/locator.h"
#include "gps/gpsdclient.h"
#include "platform/numtext.h"
#include "platform/settings.h"

#include <cmath>
#include <stdexcept>

namespace gps {

namespace {

Tracker* instance = nullptr;

constexpr double kKmhPerMetresPerSecond = 3.6;
const QString kSeparator = QStringLiteral(" | ");

// Adding 0.0 turns a rounded -0 into 0, which reads better in a box.
double Micro(double degrees) { return std::round(degrees * 1e6) / 1e6 + 0.0; }

QString AgeText(double seconds)
{
    const auto whole = static_cast<long long>(std::floor(std::max(seconds, 0.0)));
    if (whole < 120)
        return QStringLiteral("%1 s old").arg(whole);
    if (whole < 120 * 60)
        return QStringLiteral("%1 min old").arg(whole / 60);
    return QStringLiteral("%1 h old").arg(whole / 3600);
}

bool HostCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-') ||
           c == QLatin1Char('_') || c == QLatin1Char(':');
}

}  // namespace

Position Position::From(double latitude, double longitude, double speedMetresPerSecond, double trackDegrees)
{
    Position p;
    p.latitude = Micro(latitude);
    p.longitude = Micro(longitude);
    p.latitudeText = platform::FloatToGeneral(p.latitude);
    p.longitudeText = platform::FloatToGeneral(p.longitude);
    p.locator = QString::fromStdString(geo::LatLonToGrid(p.latitude, p.longitude));
    p.speedKmh = speedMetresPerSecond * kKmhPerMetresPerSecond;
    p.speedMetresPerSecond = speedMetresPerSecond;
    p.trackDegrees = trackDegrees;
    p.time = std::chrono::steady_clock::now();
    return p;
}

QString StatusLine(State state, const QString& where, const std::optional<Position>& last, double ageSeconds,
                   const QString& event)
{
    QString line;
    switch (state) {
    case State::Off:
        line = QStringLiteral("not connected");
        break;
    case State::NoGpsd:
        line = QStringLiteral("no gpsd at ") + where;
        break;
    case State::NoFix:
        line = QStringLiteral("no fix");
        break;
    case State::Fix2D:
        line = QStringLiteral("2D fix");
        break;
    case State::Fix3D:
        line = QStringLiteral("3D fix");
        break;
    }
    if (last) {
        const bool current = state == State::Fix2D || state == State::Fix3D;
        line += kSeparator + (current ? QString() : QStringLiteral("last ")) + last->locator;
        // Words, not a comma, between the two: the decimal separator may be one.
        line += kSeparator + QStringLiteral("lat ") + platform::FloatToFixed(last->latitude, 6) +
                QStringLiteral(" lon ") + platform::FloatToFixed(last->longitude, 6);
        if (current && std::isfinite(last->speedKmh))
            line += kSeparator + platform::FloatToFixed(last->speedKmh, 1) + QStringLiteral(" km/h (") +
                    platform::FloatToFixed(last->speedKmh * geo::kMilesPerKm, 1) + QStringLiteral(" mph)");
        line += kSeparator + AgeText(ageSeconds);
    }
    if (!event.isEmpty())
        line += kSeparator + event;
    return line;
}

Address SavedAddress()
{
    Address address;
    QSettings settings = platform::ProgramSettings();
    const Address saved{settings.value(QStringLiteral("gps/host"), address.host).toString(),
                        settings.value(QStringLiteral("gps/port"), address.port).toInt()};
    try {
        CheckAddress(saved);
        return saved;
    } catch (const std::exception&) {
        return address;  // a hand-edited file with something unusable: the default
    }
}

void SaveAddress(const Address& address)
{
    CheckAddress(address);
    QSettings settings = platform::ProgramSettings();
    settings.setValue(QStringLiteral("gps/host"), address.host);
    settings.setValue(QStringLiteral("gps/port"), address.port);
}

void CheckAddress(const Address& address)
{
    // The host goes to the name resolver as it stands: only what a host name
    // or an IPv4/IPv6 address can hold.
    if (address.host.isEmpty() || address.host.size() > 253 ||
        !std::all_of(address.host.begin(), address.host.end(), HostCharacter))
        throw std::runtime_error("The gpsd host must be a host name or an address.");
    if (address.port < 1 || address.port > 65535)
        throw std::runtime_error("The gpsd port must be a number from 1 to 65535.");
}

Tracker::Tracker(QObject* parent) : QObject(parent)
{
    timer_.setInterval(kPollMilliseconds);
    connect(&timer_, &QTimer::timeout, this, &Tracker::Poll);
    UpdateStatus();
}

Tracker::~Tracker()
{
    if (instance == this)
        instance = nullptr;
}

void Tracker::Connect(const Address& address)
{
    CheckAddress(address);
    client_.reset();
    client_ = std::make_unique<GpsdClient>(address.host.toStdString(), std::to_string(address.port));
    where_ = address.host + QLatin1Char(':') + QString::number(address.port);
    fixCount_ = 0;
    state_ = State::NoGpsd;
    event_.clear();
    timer_.start();
    UpdateStatus();
}

void Tracker::Disconnect()
{
    // The last position stays in the status line, and its age goes on counting.
    if (!last_)
        timer_.stop();
    client_.reset();
    state_ = State::Off;
    event_.clear();
    UpdateStatus();
}

void Tracker::SetFollowing(bool on)
{
    if (following_ == on)
        return;
    following_ = on;
    emit followingChanged(on);
}

void Tracker::SetEvent(const QString& event)
{
    event_ = event;
    UpdateStatus();
}

void Tracker::Poll()
{
    if (!client_) {
        UpdateStatus();
        return;
    }
    const Sample sample = client_->Latest();
    const State before = state_;
    if (sample.link != Link::Connected)
        state_ = State::NoGpsd;
    else if (sample.mode == FixMode::Fix2D || sample.mode == FixMode::Fix3D)
        state_ = sample.mode == FixMode::Fix2D ? State::Fix2D : State::Fix3D;
    else
        state_ = State::NoFix;

    const bool hadFix = before == State::Fix2D || before == State::Fix3D;
    if (!sample.problem.empty())
        event_ = QString::fromStdString(sample.problem);
    else if (before != State::NoGpsd && state_ == State::NoGpsd)
        event_ = QStringLiteral("gpsd lost");
    else if (hadFix && state_ == State::NoFix)
        event_ = QStringLiteral("Fix lost");

    if (sample.fixCount != fixCount_ && HasFix()) {
        fixCount_ = sample.fixCount;
        const QString previous = Locator();
        Position position = Position::From(sample.latitude, sample.longitude, sample.speed, sample.track);
        position.time = sample.fixTime;
        last_ = position;
        if (!previous.isEmpty() && previous != position.locator)
            event_ = QStringLiteral("Now in ") + position.locator;
        else if (event_ == QLatin1String("Fix lost") || event_ == QLatin1String("gpsd lost"))
            event_.clear();  // the fix is back
        emit positionChanged(position);
        if (previous != position.locator)
            emit locatorChanged(position.locator);
    }
    UpdateStatus();
}

void Tracker::UpdateStatus()
{
    const double age =
        last_ ? std::chrono::duration<double>(std::chrono::steady_clock::now() - last_->time).count() : 0.0;
    const QString line = StatusLine(state_, where_, last_, age, event_);
    if (line == status_)
        return;
    status_ = line;
    emit statusChanged(line);
}

Tracker* Instance() { return instance; }

void SetInstance(Tracker* tracker) { instance = tracker; }

QString FollowedLocator()
{
    if (!instance || !instance->Following() || !instance->HasFix())
        return QString();
    return instance->Locator();
}

}  // namespace gps
