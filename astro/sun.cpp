#include "astro/sun.h"

#include <libnova/precession.h>
#include <libnova/sidereal_time.h>
#include <libnova/solar.h>

#include <cmath>

namespace astro {

SubsolarPoint SubsolarPointAt(double unixSeconds)
{
    const double julianDay = unixSeconds / 86400.0 + 2440587.5;
    // libnova gives the Sun's place for the J2000 equinox (checked: a third
    // of a degree off the almanac's in 2024, growing by the precession's 50"
    // a year); the sidereal time is of date, so the place is precessed first.
    ln_equ_posn j2000{}, sun{};
    ln_get_solar_equ_coords(julianDay, &j2000);
    ln_get_equ_prec(&j2000, julianDay, &sun);
    // The Sun is overhead where the local sidereal time equals its right ascension.
    const double greenwich = ln_get_apparent_sidereal_time(julianDay) * 15.0;  // hours to degrees
    double longitude = std::fmod(sun.ra - greenwich, 360.0);
    if (longitude < -180)
        longitude += 360;
    if (longitude >= 180)
        longitude -= 360;
    return {sun.dec, longitude};
}

}  // namespace astro
