#include "stations/distances.h"

#include "calculator/resulttexts.h"
#include "geo/locator.h"
#include "platform/numtext.h"

#include <cstring>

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

std::optional<DistanceTexts::Point> DistanceTexts::Decode(const QString& grid)
{
    const geo::CheckedGrid checked = geo::CheckGrid(grid.toStdString());
    if (checked.invalid)
        return std::nullopt;
    const geo::GridPoint point = geo::GridToLatLon(checked.locator);
    return Point{AsShown(point.latitude), AsShown(-point.westLongitude)};
}

QString DistanceTexts::Text(const Point& from, const Point& to) const
{
    const geo::Bearing result =
        geo::BearingDistance(from.latitude, from.longitude, to.latitude, to.longitude, earth_);
    const QString distance =
        kilometres_ ? calculator::KilometresText(result.distanceKm) : calculator::MilesText(result.distanceKm);
    return distance + QStringLiteral("  ") + calculator::AzimuthText(result.azimuth);
}

}  // namespace stations
