#include "contest/region1.h"

#include "geo/locator.h"

#include <algorithm>
#include <cmath>

namespace contest {

Region1Distance Region1Between(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double kRad = 3.14159265358979323846 / 180.0;
    // The central angle by the haversine: the same angle as the rule's law of
    // cosines, without its loss of digits between neighbouring sub-squares.
    const double sLat = std::sin((lat2 - lat1) * kRad / 2);
    const double sLon = std::sin((lon2 - lon1) * kRad / 2);
    const double h = std::clamp(sLat * sLat + std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * sLon * sLon, 0.0, 1.0);
    const double degrees = 2 * std::asin(std::sqrt(h)) / kRad;
    const double km = degrees * kKmPerDegree;
    return {km, static_cast<long>(std::floor(km)) + 1};
}

std::optional<Region1Distance> Region1(std::string_view fromLocator, std::string_view toLocator)
{
    const geo::CheckedGrid from = geo::CheckGrid(fromLocator);
    const geo::CheckedGrid to = geo::CheckGrid(toLocator);
    if (from.invalid || to.invalid)
        return std::nullopt;
    const geo::GridPoint a = geo::GridToLatLon(from.locator);
    const geo::GridPoint b = geo::GridToLatLon(to.locator);
    return Region1Between(a.latitude, -a.westLongitude, b.latitude, -b.westLongitude);
}

}  // namespace contest
