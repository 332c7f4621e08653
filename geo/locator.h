#pragma once
// Maidenhead locators of six characters (field, square, sub-square; each pair
// longitude first), such as "EM13NA".
#include <string>
#include <string_view>

namespace geo {

struct CheckedGrid {
    // Six upper-case characters when valid. Otherwise the completed text cut
    // to six characters, the letters before the failing one upper-cased.
    std::string locator;
    bool invalid;
};

// Completes a text shorter than six characters with "LL", keeps the first six
// characters (bytes) and checks letters, digits, letters; lower-case letters
// are made upper case. Never throws.
CheckedGrid CheckGrid(std::string_view text);

struct GridPoint {
    double westLongitude;  // positive WEST of Greenwich; callers negate it
    double latitude;
};

// Centre of the locator's sub-square. Letters beyond 'R'/'X' decode by the
// same formulas. Throws geo::RunError("Range check error") for fewer than six
// characters.
GridPoint GridToLatLon(std::string_view locator);

// Locator of a point (latitude + north, longitude + east). Within +-90/+-180
// the sub-square always contains the point; on a cell edge the cell away from
// Greenwich and the equator is chosen (east and north at Greenwich and the
// equator themselves). Beyond those limits the characters run past the usual
// alphabet. Magnitudes of about 1e10 degrees and more, NaN and infinities
// throw geo::RunError.
std::string LatLonToGrid(double latitude, double longitude);

}  // namespace geo
