#pragma once
// Inverse geodesic problem on an oblate Earth: azimuths and distance between
// two points by P.D. Thomas's second-order long-line method (1970).
//
// The method is wrong on two kinds of line, and there the exact geodesic of
// GeographicLib (Geodesic::Inverse on the same ellipsoid, a and
// f = 1 - b/a) takes its place:
// - the longitude difference L = (lon2 - lon1) in radians, as a double and not
//   reduced, with |cos L| < 1e-9 (an odd multiple of 90 degrees): the
//   longitude correction multiplies by tan L, whose pole turns rounding noise
//   into azimuth errors of degrees;
// - nearly antipodal lines, with the method's central angle d (on the sphere
//   of reduced latitudes) above 170 degrees: errors of tens of thousands of
//   kilometres within half a degree of the antipode, still a kilometre at two;
//   and the exact antipode and the lines within a hair of it where the
//   method's steps fault (a negative square root, 1 - k = 0, sin d = 0).
// Every other line gets the method's values unchanged.

namespace geo {

struct Ellipsoid {
    double SemiMajorAxis;  // metres
    double SemiMinorAxis;  // metres
};

inline constexpr Ellipsoid Clarke1866{6378206.4, 6356583.8};

// Miles in a kilometre, as every distance text of the program converts.
inline constexpr double kMilesPerKm = 0.6214;

struct Bearing {
    // At the first point toward the second, degrees from true north, [0, 360]
    // (360 only for due north by the method; [0, 360) from the exact geodesic).
    double azimuth;
    double reciprocal;  // at the second point back toward the first, same units
    double distanceKm;  // length of the geodesic
};

// Latitudes + north, longitudes + east, decimal degrees; no range test (a
// latitude beyond +-90 acts as the one 180 degrees away, through tan). A
// longitude beyond +-180 is first brought into [-180, 180] by its exact
// remainder by 360, so every finite longitude gives the answer of the
// meridian it names (1e18 is -80); within +-180 nothing is reduced.
// Identical points, and points so close that the central angle comes out as
// 0, give {0, 0, 0}. Every other pair of finite points has an answer; only
// non-finite inputs and a degenerate ellipsoid throw geo::RunError with one of
// the texts of geo/runerror.h.
Bearing BearingDistance(double lat1, double lon1, double lat2, double lon2,
                        const Ellipsoid& earth = Clarke1866);

}  // namespace geo
