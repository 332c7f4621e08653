#pragma once
// The sun and the moon seen from a station: azimuth (degrees clockwise from
// true north, [0, 360)) and elevation (degrees above the horizon, the body's
// centre, without refraction: what an antenna is pointed at). The sun from
// libnova's VSOP87 theory, the moon from its ELP-2000/82 theory with the
// topocentric parallax (up to about 1 degree: a station sees the moon lower
// than the Earth's centre does). Moments are seconds since 1970 UTC. Plain
// C++; only sky.cpp includes libnova.
#include <optional>
#include <vector>

namespace astro {

struct Place {
    double latitude;   // + north, degrees
    double longitude;  // + east, degrees
    double heightM = 0;
};

struct Horizontal {
    double azimuth;
    double elevation;
};

Horizontal SunAt(const Place& place, double unixSeconds);
// Apparent geocentric position (true equator and equinox of the date):
// right ascension and declination in degrees, distance in km.
struct Equatorial {
    double rightAscension;
    double declination;
    double distanceKm;
};
Equatorial SunGeocentric(double unixSeconds);
Equatorial MoonGeocentric(double unixSeconds);
Horizontal MoonAt(const Place& place, double unixSeconds);

// The sun's rising and setting on the station's local day (the 24 hours
// from local mean midnight, the longitude's share of a day before or after
// UTC midnight) of a moment: the upper limb on the horizon, refraction
// counted as the almanacs do (the centre 0.833 degrees below). Either is
// empty when the sun does not cross the horizon that way that day (polar
// day or night); `alwaysUp` tells which.
struct SunDay {
    std::optional<double> rise, set;
    bool alwaysUp = false;  // no crossing and the sun above the horizon all day
};
SunDay SunRiseSet(const Place& place, double unixSeconds);

// A span of time (seconds since 1970 UTC).
struct Window {
    double start, end;
};

// When the moon's centre stands above the horizon of both stations (the
// window for a contact by the moon), within `hours` from `fromUnix`, to the
// minute; a window open at either end is cut there.
std::vector<Window> MutualMoonWindows(const Place& a, const Place& b, double fromUnix, double hours = 24);

}  // namespace astro
