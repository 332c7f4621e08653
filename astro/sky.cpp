#include "astro/sky.h"

#include "astro/sun.h"

#include <libnova/dynamical_time.h>
#include <libnova/earth.h>
#include <libnova/lunar.h>
#include <libnova/nutation.h>
#include <libnova/parallax.h>
#include <libnova/precession.h>
#include <libnova/sidereal_time.h>
#include <libnova/solar.h>
#include <libnova/transform.h>
#include <libnova/utility.h>

#include <cmath>
#include <functional>

namespace astro {

namespace {

constexpr double kAuKm = 149597870.7;
// The sun's centre at rising and setting: 34' of refraction and 16' of semidiameter.
constexpr double kSunHorizon = -0.833;

double JulianDay(double unixSeconds) { return unixSeconds / 86400.0 + 2440587.5; }

double Normalized(double degrees, double from)
{
    double a = std::fmod(degrees - from, 360.0);
    if (a < 0)
        a += 360.0;
    if (a >= 360.0)  // a tiny negative remainder plus 360 rounds to 360
        a -= 360.0;
    return a + from;
}

// libnova's VSOP87 and ELP-2000/82 positions are referred to the mean
// equator and equinox of J2000; the sky a station sees (through the apparent
// sidereal time) is that of the true equator and equinox of the date. The
// difference grows by 50" a year, 0.1 degree at 2007 and at 1993.
ln_equ_posn OfDate(ln_equ_posn j2000, double jde)
{
    ln_equ_posn mean{};
    ln_get_equ_prec2(&j2000, JD2000, jde, &mean);
    ln_nutation nut{};
    ln_get_nutation(jde, &nut);
    constexpr double kRad = 3.14159265358979323846 / 180.0;
    const double e = (nut.ecliptic + nut.obliquity) * kRad;
    const double a = mean.ra * kRad;
    const double tanD = std::tan(mean.dec * kRad);
    mean.ra += (std::cos(e) + std::sin(e) * std::sin(a) * tanD) * nut.longitude - std::cos(a) * tanD * nut.obliquity;
    mean.dec += std::sin(e) * std::cos(a) * nut.longitude + std::sin(a) * nut.obliquity;
    return mean;
}

// libnova counts azimuth from the south, westward.
Horizontal FromEquatorial(ln_equ_posn equ, const Place& place, double jd)
{
    ln_lnlat_posn observer{place.longitude, place.latitude};
    ln_hrz_posn hrz{};
    ln_get_hrz_from_equ(&equ, &observer, jd, &hrz);
    return {Normalized(hrz.az + 180.0, 0.0), hrz.alt};
}

// The moments in [from, to] where `above(t)` changes, to within `precision`
// seconds, found by steps of `step` seconds and halving.
std::vector<double> Crossings(const std::function<bool(double)>& above, double from, double to, double step,
                              double precision)
{
    std::vector<double> found;
    bool before = above(from);
    for (double t0 = from; t0 < to; t0 += step) {
        const double t1 = std::min(t0 + step, to);
        const bool after = above(t1);
        if (after != before) {
            double lo = t0, hi = t1;
            while (hi - lo > precision) {
                const double mid = (lo + hi) / 2;
                (above(mid) == before ? lo : hi) = mid;
            }
            found.push_back((lo + hi) / 2);
        }
        before = after;
    }
    return found;
}

}  // namespace

Equatorial SunGeocentric(double unixSeconds)
{
    const double jde = ln_get_jde(JulianDay(unixSeconds));
    ln_equ_posn equ{};
    ln_get_solar_equ_coords(jde, &equ);
    equ = OfDate(equ, jde);
    return {equ.ra, equ.dec, ln_get_earth_solar_dist(jde) * kAuKm};
}

Equatorial MoonGeocentric(double unixSeconds)
{
    const double jde = ln_get_jde(JulianDay(unixSeconds));
    // The series cut at terms below 1e-6 (its own unit): under 0.001 degree
    // from the whole theory, and some forty times faster, which the search
    // for the moon's windows needs (hundreds of positions at a time).
    constexpr double kPrecision = 1e-6;
    // One run of the series for the place and the distance: the ecliptic
    // place taken from it as libnova's own lunar coordinates take it, which
    // would run the series again.
    ln_rect_posn geocentric{};
    ln_get_lunar_geo_posn(jde, &geocentric, kPrecision);  // km
    const double x = geocentric.X, y = geocentric.Y, z = geocentric.Z;
    ln_lnlat_posn ecliptic{ln_range_degrees(ln_rad_to_deg(std::atan2(y, x))),
                           ln_rad_to_deg(std::atan2(z, std::sqrt(x * x + y * y)))};
    ln_equ_posn equ{};
    ln_get_equ_from_ecl(&ecliptic, jde, &equ);
    equ = OfDate(equ, jde);
    return {equ.ra, equ.dec, std::sqrt(x * x + y * y + z * z)};
}

Horizontal SunAt(const Place& place, double unixSeconds)
{
    const Equatorial sun = SunGeocentric(unixSeconds);
    // The sun's parallax (under 9") is left out: far below what an antenna sees.
    return FromEquatorial({sun.rightAscension, sun.declination}, place, JulianDay(unixSeconds));
}

namespace {

// The moon seen from a place: its geocentric place moved by the parallax.
Horizontal MoonFrom(const Equatorial& moon, const Place& place, double unixSeconds)
{
    const double jd = JulianDay(unixSeconds);
    ln_equ_posn equ{moon.rightAscension, moon.declination};
    ln_lnlat_posn observer{place.longitude, place.latitude};
    ln_equ_posn shift{};
    ln_get_parallax(&equ, moon.distanceKm / kAuKm, &observer, place.heightM, jd, &shift);
    equ.ra += shift.ra;
    equ.dec += shift.dec;
    return FromEquatorial(equ, place, jd);
}

}  // namespace

Horizontal MoonAt(const Place& place, double unixSeconds)
{
    return MoonFrom(MoonGeocentric(unixSeconds), place, unixSeconds);
}

SubsolarPoint SubsolarPointAt(double unixSeconds)
{
    const Equatorial sun = SunGeocentric(unixSeconds);
    // Overhead where the local sidereal time equals the sun's right ascension.
    const double greenwich = ln_get_apparent_sidereal_time(JulianDay(unixSeconds)) * 15.0;
    return {sun.declination, Normalized(sun.rightAscension - greenwich, -180.0)};
}

SunDay SunRiseSet(const Place& place, double unixSeconds)
{
    const double day = std::floor(unixSeconds / 86400.0) * 86400.0;
    // Local mean midnight of the day the moment falls in.
    double start = day - place.longitude / 360.0 * 86400.0;
    if (start > unixSeconds)
        start -= 86400.0;
    else if (start + 86400.0 <= unixSeconds)
        start += 86400.0;
    const auto above = [&](double t) { return SunAt(place, t).elevation > kSunHorizon; };
    SunDay result;
    for (const double t : Crossings(above, start, start + 86400.0, 600.0, 1.0)) {
        if (above(t + 30.0) && !result.rise)
            result.rise = t;
        else if (!above(t + 30.0) && !result.set)
            result.set = t;
    }
    result.alwaysUp = !result.rise && !result.set && above(start);
    return result;
}

std::vector<Window> MutualMoonWindows(const Place& a, const Place& b, double fromUnix, double hours)
{
    const double to = fromUnix + hours * 3600.0;
    const auto both = [&](double t) {
        const Equatorial moon = MoonGeocentric(t);  // the same for both stations
        return MoonFrom(moon, a, t).elevation > 0 && MoonFrom(moon, b, t).elevation > 0;
    };
    std::vector<Window> windows;
    double open = both(fromUnix) ? fromUnix : NAN;
    for (const double t : Crossings(both, fromUnix, to, 600.0, 30.0)) {
        if (std::isnan(open)) {
            open = t;
        } else {
            windows.push_back({open, t});
            open = NAN;
        }
    }
    if (!std::isnan(open))
        windows.push_back({open, to});
    return windows;
}

}  // namespace astro
