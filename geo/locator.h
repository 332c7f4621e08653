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
// characters (bytes) and checks them in order: field letters 'A'-'R', square
// digits, sub-square letters 'A'-'X'; lower-case letters are made upper case.
// Never throws.
CheckedGrid CheckGrid(std::string_view text);

struct GridPoint {
    double westLongitude;  // positive WEST of Greenwich; callers negate it
    double latitude;
};

// Centre of the locator's sub-square, for a locator CheckGrid accepts (other
// letters decode by the same formulas to places off the globe). Throws
// geo::RunError("Range check error") for fewer than six characters.
GridPoint GridToLatLon(std::string_view locator);

// Locator of a point (latitude + north, longitude + east). A longitude beyond
// +-180 is the same meridian brought into [-180, 180) (190 is -170). Within
// +-90 the sub-square always contains the point; on a cell edge the cell away
// from Greenwich and the equator is chosen (east and north at Greenwich and
// the equator themselves). Beyond +-90 of latitude the characters run past
// the usual alphabet; callers refuse such latitudes. Latitudes of about 1e10
// degrees and more, NaN and infinities throw geo::RunError.
std::string LatLonToGrid(double latitude, double longitude);

}  // namespace geo
