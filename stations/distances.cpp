#include "stations/distances.h"

#include "calculator/resulttexts.h"
#include "contest/ui/contestview.h"
#include "magnetic/ui/magneticview.h"
#include "geo/locator.h"
#include "platform/numtext.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace stations {

double DistanceTexts::AsShown(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const auto found = shown_.find(bits);
    if (found != shown_.end())
        return found->second;
    const double shown = platform::StrToFloat(platform::FloatToGeneral(value));
    shown_.emplace(bits, shown);
    return shown;
}

namespace {
constexpr int kLetters = 26;
constexpr int kKeys = kLetters * 10 * kLetters;

// Letter, digit, letter as one index, or -1 outside A-Z, 0-9, A-Z.
int KeyOf(char letter, char digit, char subLetter)
{
    const int a = letter - 'A', d = digit - '0', b = subLetter - 'A';
    if (a < 0 || a >= kLetters || d < 0 || d > 9 || b < 0 || b >= kLetters)
        return -1;
    return (a * 10 + d) * kLetters + b;
}
}  // namespace

std::optional<DistanceTexts::Point> DistanceTexts::Decode(const QString& grid)
{
    const geo::CheckedGrid checked = geo::CheckGrid(grid.toStdString());
    if (checked.invalid)
        return std::nullopt;
    const std::string& g = checked.locator;
    const int lat = KeyOf(g[1], g[3], g[5]);
    const int lon = KeyOf(g[0], g[2], g[4]);
    if (shownLatitude_.empty()) {
        shownLatitude_.assign(kKeys, std::numeric_limits<double>::quiet_NaN());
        shownLongitude_.assign(kKeys, std::numeric_limits<double>::quiet_NaN());
    }
    if (lat >= 0 && lon >= 0 && !std::isnan(shownLatitude_[lat]) && !std::isnan(shownLongitude_[lon]))
        return Point{shownLatitude_[lat], shownLongitude_[lon]};
    const geo::GridPoint point = geo::GridToLatLon(g);
    const Point shown{AsShown(point.latitude), AsShown(-point.westLongitude)};
    if (lat >= 0 && lon >= 0) {
        shownLatitude_[lat] = shown.latitude;
        shownLongitude_[lon] = shown.longitude;
    }
    return shown;
}

QString DistanceTexts::Text(const Point& from, const Point& to, double* distanceKm) const
{
    const geo::Bearing result =
        geo::BearingDistance(from.latitude, from.longitude, to.latitude, to.longitude, earth_);
    if (distanceKm)
        *distanceKm = result.distanceKm;
    const QString distance =
        kilometres_ ? calculator::KilometresText(result.distanceKm) : calculator::MilesText(result.distanceKm);
    const QString text = contest::WithPoints(distance, calculator::AzimuthText(result.azimuth), from.latitude,
                                             from.longitude, to.latitude, to.longitude);
    // The compass is at the home station: its declination.
    return magnetic::WithMagnetic(text, from.latitude, from.longitude, result.azimuth);
}

}  // namespace stations
