// The subsolar point at known moments: the equinox and solstice (declination
// 0 and the obliquity) and noon at Greenwich shifted by the equation of time.
#include "astro/sun.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Sun, SubsolarPointAtKnownMoments)
{
    struct Case {
        const char* when;
        double unixSeconds, latitude, longitude, tolerance;
    };
    // Longitudes: the hour angle from Greenwich noon plus the equation of time
    // (1 Jan -3.2 min: 0.8° east at 12:00 UTC; 3 Nov +16.4 min: 4.1° west;
    // 20 Mar -7.4 min, 8.9 h before noon: 135.35° east; 20 Jun -1.6 min,
    // 8.85 h after noon: 132.35° west). Declinations from the almanac.
    const Case cases[] = {
        {"2024-03-20 03:06", 1710903960, 0.0, 135.35, 0.15},
        {"2024-06-20 20:51", 1718916660, 23.44, -132.35, 0.15},
        {"2024-01-01 12:00", 1704110400, -23.02, 0.80, 0.15},
        {"2024-11-03 12:00", 1730635200, -15.3, -4.11, 0.15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        const astro::SubsolarPoint p = astro::SubsolarPointAt(c.unixSeconds);
        EXPECT_NEAR(p.latitude, c.latitude, c.tolerance);
        EXPECT_NEAR(p.longitude, c.longitude, c.tolerance);
        EXPECT_GE(p.longitude, -180.0);
        EXPECT_LT(p.longitude, 180.0);
    }
}

}  // namespace
