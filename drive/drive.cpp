#include "drive/drive.h"

#include "geo/geodesy.h"
#include "geo/locator.h"
#include "platform/numtext.h"
#include "platform/settings.h"

#include <cmath>

namespace drive {

namespace {

QString Distance(double km)
{
    return platform::FloatToFixed(km, km < 10 ? 2 : 1) + QStringLiteral(" km (") +
           platform::FloatToFixed(km * geo::kMilesPerKm, km < 10 ? 2 : 1) + QStringLiteral(" mi)");
}

QString Duration(double seconds)
{
    if (!std::isfinite(seconds))
        return QString();
    const auto whole = static_cast<long long>(std::llround(seconds));
    if (whole < 60)
        return QStringLiteral(", %1 s").arg(whole);
    if (whole < 3600)
        return QStringLiteral(", %1 min %2 s").arg(whole / 60).arg(whole % 60);
    return QStringLiteral(", %1 h %2 min").arg(whole / 3600).arg(whole / 60 % 60);
}

QString Ahead(const QString& what, const std::optional<Crossing>& crossing)
{
    if (!crossing)
        return what + QStringLiteral(": no direction of travel");
    return what + QLatin1Char(' ') + QString::fromStdString(crossing->beyond) + QStringLiteral(": ") +
           Distance(crossing->distanceKm) + Duration(crossing->seconds);
}

// The four squares that meet at a corner.
QString CornerSquares(const Corner& c)
{
    QStringList squares;
    for (const double dlat : {-0.5, 0.5})
        for (const double dlon : {-1.0, 1.0}) {
            const double lat = c.latitude + dlat;
            if (std::fabs(lat) < 90)
                squares << QString::fromStdString(geo::LatLonToGrid(lat, c.longitude + dlon).substr(0, 4));
        }
    squares.sort();
    squares.removeDuplicates();
    return squares.join(QLatin1Char(' '));
}

}  // namespace

QString LookAheadText(const LookAhead& ahead)
{
    const QString bearing = platform::FloatToFixed(ahead.corner.azimuth, 0) + QStringLiteral("°");
    return QStringLiteral("In ") + QString::fromStdString(ahead.subsquare) + QLatin1Char('\n') +
           Ahead(QStringLiteral("Square"), ahead.nextSquare) + QLatin1Char('\n') +
           Ahead(QStringLiteral("Sub-square"), ahead.nextSubsquare) + QLatin1Char('\n') +
           QStringLiteral("Corner of ") + CornerSquares(ahead.corner) + QStringLiteral(":\n") +
           Distance(ahead.corner.distanceKm) + QStringLiteral(" at ") + bearing;
}

QString AlertText(const QString& locator) { return QStringLiteral("Entering ") + locator; }

QString SpokenText(const QString& locator)
{
    const QString spelled = QString::fromStdString(Spelled(locator.toStdString()));
    return locator.size() > 4 ? spelled : QStringLiteral("Entering ") + spelled;
}

Drive::Drive(QObject* parent) : QObject(parent)
{
    QSettings settings = platform::ProgramSettings();
    announcing_ = settings.value(QStringLiteral("drive/announce"), false).toBool();
    subsquares_ = settings.value(QStringLiteral("drive/announceSubsquares"), false).toBool();
    connect(&announcer_, &Announcer::problem, this, &Drive::Tell);
}

void Drive::SetAnnouncing(bool on)
{
    announcing_ = on;
    platform::ProgramSettings().setValue(QStringLiteral("drive/announce"), on);
}

void Drive::SetSubsquaresAnnounced(bool on)
{
    subsquares_ = on;
    platform::ProgramSettings().setValue(QStringLiteral("drive/announceSubsquares"), on);
}

void Drive::Tell(const QString& text) { emit alert(text); }

void Drive::Update(double latitude, double longitude, double trackDegrees, double speedMetresPerSecond,
                   const QDateTime& utc, bool following)
{
    const LookAhead ahead = LookAheadFrom(latitude, longitude, trackDegrees, speedMetresPerSecond);
    ahead_ = ahead;
    const QString text = LookAheadText(ahead);
    if (text != text_) {
        text_ = text;
        emit textChanged(text_);
    }

    const bool first = watch_.Subsquare().empty();
    const CrossingWatch::Entered entered = watch_.Update(latitude, longitude);
    if (first || !entered.subsquare.empty())
        record_.Arrive(QString::fromStdString(watch_.Subsquare()), utc);
    if (first)
        return;
    const QString square = QString::fromStdString(entered.square);
    const QString subsquare = QString::fromStdString(entered.subsquare);
    if (subsquare.isEmpty())
        return;
    // The square is the news when both change; sub-squares only when chosen.
    QString alert;
    const QString shown = subsquares_ ? subsquare : square;
    if (!shown.isEmpty()) {
        alert = AlertText(shown) + QStringLiteral(" at ") + utc.toUTC().toString(QStringLiteral("HH:mm:ss")) +
                QStringLiteral(" UTC");
        if (announcing_)
            announcer_.Say(SpokenText(shown));
    }
    const QString sent = following ? SendGrid() : QString();
    if (!sent.isEmpty())
        alert += (alert.isEmpty() ? QString() : QStringLiteral("; ")) + sent;
    if (!alert.isEmpty())
        Tell(alert);
}

void Drive::FollowingStarted()
{
    if (watch_.Subsquare().empty())
        return;
    const QString sent = SendGrid();
    if (!sent.isEmpty())
        Tell(sent);
}

QString Drive::SendGrid()
{
    return host_ ? host_->SendGrid(QString::fromStdString(watch_.Subsquare())) : QString();
}

void Drive::AddContact(const QString& call, const QString& grid, const QString& band, const QDateTime& utc)
{
    record_.AddContact(call, grid, band, utc);
}

}  // namespace drive
