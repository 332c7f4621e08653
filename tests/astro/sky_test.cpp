// The sun and the moon against published ephemeris values: the worked
// examples of J. Meeus, Astronomical Algorithms (2nd ed.), for the apparent
// geocentric places, and the example of NREL's Solar Position Algorithm
// (Reda and Andreas, 2004) for a topocentric azimuth and elevation.
#include "astro/sky.h"
#include "astro/sun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

namespace {

constexpr double kPi = 3.14159265358979323846;

double Utc(int y, int mo, int d, int h, int mi, double s)
{
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    return double(timegm(&t)) + s;
}

double AngleBetween(double a, double b) { return std::remainder(a - b, 360.0); }

TEST(Sky, GeocentricPlacesOfMeeusExamples)
{
    // Example 25.a: the sun on 1992 October 13.0 TD (TD - UT = 59 s that year):
    // right ascension 13h13m31.4s, declination -7 deg 47' 06".
    const astro::Equatorial sun = astro::SunGeocentric(Utc(1992, 10, 13, 0, 0, -59));
    EXPECT_NEAR(AngleBetween(sun.rightAscension, (13 + 13 / 60.0 + 31.4 / 3600) * 15), 0, 0.01);
    EXPECT_NEAR(sun.declination, -(7 + 47 / 60.0 + 6 / 3600.0), 0.01);
    // Example 47.a: the moon on 1992 April 12.0 TD: 134.688470, 13.768368, 368409.7 km.
    const astro::Equatorial moon = astro::MoonGeocentric(Utc(1992, 4, 12, 0, 0, -59));
    EXPECT_NEAR(AngleBetween(moon.rightAscension, 134.688470), 0, 0.01);
    EXPECT_NEAR(moon.declination, 13.768368, 0.01);
    EXPECT_NEAR(moon.distanceKm, 368409.7, 10);
}

TEST(Sky, SunFromAStationAsTheSolarPositionAlgorithmGivesIt)
{
    // 2003-10-17 12:30:30 local time (UT - 7 h) at 39.742476 N, 105.1786 W,
    // 1830.14 m: topocentric azimuth 194.340241 degrees east of north,
    // elevation without refraction 39.872046 degrees.
    const astro::Place golden{39.742476, -105.1786, 1830.14};
    const astro::Horizontal sun = astro::SunAt(golden, Utc(2003, 10, 17, 19, 30, 30));
    EXPECT_NEAR(sun.azimuth, 194.340241, 0.01);
    EXPECT_NEAR(sun.elevation, 39.872046, 0.01);
}

TEST(Sky, SunriseAndSunsetOfTheLocalDay)
{
    struct Case {
        const char* where;
        astro::Place place;
        double moment, rise, set;
    } const cases[] = {
        // The Solar Position Algorithm's example: sunrise 06:12:43 local (13:12:43 UT).
        {"Golden", {39.742476, -105.1786, 0}, Utc(2003, 10, 17, 19, 30, 30), Utc(2003, 10, 17, 13, 12, 43), NAN},
        // London at midsummer 2025, as the almanacs give it: 04:43 and 21:21 BST.
        {"London", {51.5074, -0.1278, 0}, Utc(2025, 6, 21, 12, 0, 0), Utc(2025, 6, 21, 3, 43, 0),
         Utc(2025, 6, 21, 20, 21, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const astro::SunDay day = astro::SunRiseSet(c.place, c.moment);
        ASSERT_TRUE(day.rise.has_value());
        ASSERT_TRUE(day.set.has_value());
        EXPECT_NEAR(*day.rise, c.rise, 60);  // the almanacs' minute and refraction
        if (!std::isnan(c.set))
            EXPECT_NEAR(*day.set, c.set, 60);
        EXPECT_LT(*day.rise, *day.set);
    }
    // Far north at midsummer the sun never sets; at midwinter it never rises.
    const astro::Place tromso{69.65, 18.96, 0};
    const astro::SunDay summer = astro::SunRiseSet(tromso, Utc(2025, 6, 21, 12, 0, 0));
    EXPECT_FALSE(summer.rise || summer.set);
    EXPECT_TRUE(summer.alwaysUp);
    const astro::SunDay winter = astro::SunRiseSet(tromso, Utc(2025, 12, 21, 12, 0, 0));
    EXPECT_FALSE(winter.rise || winter.set);
    EXPECT_FALSE(winter.alwaysUp);
}

TEST(Sky, TheMoonsParallaxLowersItByAboutADegree)
{
    // Seen from the Earth's centre the moon is on the horizon of every place a
    // quarter of the way round from the point under it; a station there, on
    // the equator, sees it lower by the horizontal parallax, asin(R / distance).
    const double t = Utc(2026, 7, 4, 0, 0, 0);
    const astro::Equatorial moon = astro::MoonGeocentric(t);
    // The point under the moon: its declination, and its right ascension less
    // the sidereal time, which is the sun's subsolar longitude shifted by
    // the difference of the two right ascensions.
    const astro::Equatorial solar = astro::SunGeocentric(t);
    const double underLongitude = astro::SubsolarPointAt(t).longitude + (moon.rightAscension - solar.rightAscension);
    const astro::Place quarter{0, std::remainder(underLongitude + 90, 360.0), 0};
    const double parallax = std::asin(6378.137 / moon.distanceKm) * 180 / kPi;
    EXPECT_NEAR(astro::MoonAt(quarter, t).elevation, -parallax, 0.01);
    EXPECT_GT(parallax, 0.9);
    // Under the moon it stands in the zenith for the station too.
    const astro::Place under{moon.declination, std::remainder(underLongitude, 360.0), 0};
    EXPECT_NEAR(astro::MoonAt(under, t).elevation, 90, 0.05);
}

TEST(Sky, SubsolarPointAtTheSeasonsTurns)
{
    // March equinox 2025 at 09:01 UT: the sun crosses the equator; at 12:00
    // UT it stands 1.8 degrees east of Greenwich (the equation of time, -7.4 min).
    EXPECT_NEAR(astro::SubsolarPointAt(Utc(2025, 3, 20, 9, 1, 0)).latitude, 0, 0.01);
    EXPECT_NEAR(astro::SubsolarPointAt(Utc(2025, 3, 20, 12, 0, 0)).longitude, 1.85, 0.1);
    // June solstice 2025 at 02:42 UT: the tropic of Cancer, 23.44 N.
    EXPECT_NEAR(astro::SubsolarPointAt(Utc(2025, 6, 21, 2, 42, 0)).latitude, 23.44, 0.01);
    // The longitude runs west 15 degrees an hour, in [-180, 180).
    const double a = astro::SubsolarPointAt(Utc(2025, 6, 21, 0, 0, 0)).longitude;
    const double b = astro::SubsolarPointAt(Utc(2025, 6, 21, 1, 0, 0)).longitude;
    EXPECT_NEAR(AngleBetween(a, b), 15.0, 0.01);
    for (double h = 0; h < 24; h += 0.5) {
        const double lon = astro::SubsolarPointAt(Utc(2025, 6, 21, 0, 0, 0) + h * 3600).longitude;
        EXPECT_GE(lon, -180.0);
        EXPECT_LT(lon, 180.0);
    }
}

TEST(Sky, MutualMoonWindowsOpenAndCloseOnAHorizon)
{
    const astro::Place europe{50.479, 4.958, 0};   // JO20LL
    const astro::Place america{42.0, -72.0, 0};    // FN32
    const double from = Utc(2026, 7, 4, 0, 0, 0);
    const std::vector<astro::Window> windows = astro::MutualMoonWindows(europe, america, from, 48);
    ASSERT_FALSE(windows.empty());
    for (const astro::Window& w : windows) {
        ASSERT_LT(w.start, w.end);
        const double middle = (w.start + w.end) / 2;
        EXPECT_GT(astro::MoonAt(europe, middle).elevation, 0);
        EXPECT_GT(astro::MoonAt(america, middle).elevation, 0);
        // At each edge (but the search's own) the moon of one end is on its horizon.
        for (const double edge : {w.start, w.end}) {
            if (edge == from || edge == from + 48 * 3600)
                continue;
            const double low = std::min(astro::MoonAt(europe, edge).elevation, astro::MoonAt(america, edge).elevation);
            EXPECT_NEAR(low, 0, 0.1);  // the moon climbs less than 0.1 degree in 30 s
        }
    }
    // The next day's window opens about 50 minutes later (the lunar day of 24.8 hours).
    if (windows.size() >= 2)
        EXPECT_NEAR(windows[1].start - windows[0].start, 24.8 * 3600, 1.5 * 3600);
}

}  // namespace
