#pragma once
// Where the sun stands overhead (for a day-and-night line); its azimuth,
// elevation, rising and setting from a station are in astro/sky.h. Plain C++
// over libnova (only sky.cpp includes it).
namespace astro {

struct SubsolarPoint {
    double latitude, longitude;  // degrees, + north and + east, longitude in [-180, 180)
};

// The point where the sun is in the zenith at a moment (seconds since 1970 UTC).
SubsolarPoint SubsolarPointAt(double unixSeconds);

}  // namespace astro
