#pragma once
// Inverse geodesic problem on an oblate Earth: azimuths and distance between
// two points by P.D. Thomas's second-order long-line method (1970).

namespace geo {

struct Ellipsoid {
    double SemiMajorAxis;  // metres
    double SemiMinorAxis;  // metres
};

inline constexpr Ellipsoid Clarke1866{6378206.4, 6356583.8};

struct Bearing {
    double azimuth;     // at the first point toward the second, degrees from true north, [0, 360]
    double reciprocal;  // at the second point back toward the first, same units
    double distanceKm;  // length of the geodesic
};

// Latitudes + north, longitudes + east, decimal degrees; no range test.
// Identical points, and points so close that the central angle comes out as
// 0, give {0, 0, 0}. Exactly and nearly antipodal points, non-finite inputs
// and a degenerate ellipsoid throw geo::RunError with one of the texts of
// geo/runerror.h.
Bearing BearingDistance(double lat1, double lon1, double lat2, double lon2,
                        const Ellipsoid& earth = Clarke1866);

}  // namespace geo
