#pragma once
// Where the sun stands: the point of the Earth it is overhead of (for a
// day-and-night line), its azimuth and elevation from a station, and its
// rising and setting. Plain C++ over libnova (only sky.cpp includes it).
namespace astro {

struct SubsolarPoint {
    double latitude, longitude;  // degrees, + north and + east, longitude in [-180, 180)
};

// The point where the sun is in the zenith at a moment (seconds since 1970 UTC).
SubsolarPoint SubsolarPointAt(double unixSeconds);

}  // namespace astro
