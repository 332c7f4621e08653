#pragma once
// The distance and points of the IARU Region 1 VHF/UHF contest rule, which
// scores a contact by a sphere rather than the ellipsoid the calculator uses:
// the centres of the two 6-character locators (a 4-character one stands for
// its "LL" sub-square, as everywhere in the program), the great circle
// between them on a sphere of 111.2 km per degree of arc, the kilometres
// truncated and 1 added (a contact inside one's own sub-square scores 1).
// The exact geodesic on Clarke 1866 is about 0.15-0.32 % longer.
// Plain C++ on top of geo/.
#include <optional>
#include <string_view>

namespace contest {

inline constexpr double kKmPerDegree = 111.2;

struct Region1Distance {
    double km;    // on the rule's sphere, not truncated
    long points;  // whole kilometres + 1
};

// Nothing for a text geo::CheckGrid refuses (either end).
std::optional<Region1Distance> Region1(std::string_view fromLocator, std::string_view toLocator);

// The rule between two points (latitude + north, longitude + east, degrees).
Region1Distance Region1Between(double lat1, double lon1, double lat2, double lon2);

}  // namespace contest
