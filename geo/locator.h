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

// The text of a locator box as a locator: 4 or 6 characters of locator form
// (a 4-character one completed with "LL", as CheckGrid does), or an 8- or
// 10-character extended locator (digits, then sub-square letters 'A'-'X'),
// taken as the 6-character sub-square that contains it. Any other length or
// character is invalid: "EM13N", "EM13NA#%" and "EM13" followed by X's are
// no locators. Blanks before and after the text are ignored. Never throws.
CheckedGrid BoxLocator(std::string_view text);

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
