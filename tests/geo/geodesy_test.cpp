// BearingDistance against worked values, its symmetries and its failures.
#include <cmath>
#include <iomanip>
#include <limits>

#include <gtest/gtest.h>

#include "geo/geodesy.h"
#include "geo/runerror.h"

namespace {

using geo::Bearing;
using geo::BearingDistance;

constexpr double kPi = 3.14159265358979323846;

struct Line {
    double lat1, lon1, lat2, lon2;
    double azimuth, reciprocal, distanceKm;
};

// Values to four decimals. The due-north and due-south azimuths must come
// out as exactly 360, which only the extended 2*pi of the range loop gives.
const Line kLines[] = {
    {33.01, -96.892, 33.0, -96.0, 90.5193, 271.0052, 83.3645},
    {33.01, -96.892, 33.5, -96.0, 56.5799, 237.0690, 99.3090},
    {33.0208333333333, -96.875, 33.2291666666667, -97.125, 314.7894, 134.6528, 32.8353},
    {40, -75, 51.5, 0, 50.5148, 288.3604, 5709.5225},
    {-33.9, 18.4, 51.5, -0.1, 348.5358, 164.6488, 9631.5735},
    {0, 0, 0, 10, 90.0, 270.0, 1113.2070},
    {0, 0, 10, 0, 360.0, 180.0, 1105.7854},
    {0, 0, -10, 0, 180.0, 360.0, 1105.7854},
    {33, -96, 33, 84, 360.0, 360.0, 12698.6624},
    {10, 10, 10, 11, 89.9132, 270.0868, 109.6406},
    {10, 11, 10, 10, 270.0868, 89.9132, 109.6406},
    {10, 170, 20, -170, 60.4246, 245.6709, 2415.3152},
    {10, 170, 20, 190, 60.4246, 245.6709, 2415.3152},
};

::testing::AssertionResult RoundsTo(double actual, double expected) {
    if (std::fabs(actual - expected) <= 0.00005) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << std::setprecision(10) << actual
                                         << ", expected " << expected << " to four decimals";
}

TEST(BearingDistance, WorkedLinesToFourDecimals) {
    for (const Line& l : kLines) {
        SCOPED_TRACE(::testing::Message() << "(" << l.lat1 << ", " << l.lon1 << ") to (" << l.lat2
                                          << ", " << l.lon2 << ")");
        const Bearing b = BearingDistance(l.lat1, l.lon1, l.lat2, l.lon2);
        EXPECT_TRUE(RoundsTo(b.azimuth, l.azimuth));
        EXPECT_TRUE(RoundsTo(b.reciprocal, l.reciprocal));
        EXPECT_TRUE(RoundsTo(b.distanceKm, l.distanceKm));
        // 360 appears only as the exact result of a due-north line; a value a
        // hair below it would print as 360.0 but is a different answer.
        if (l.azimuth == 360.0) {
            EXPECT_EQ(b.azimuth, 360.0);
        }
        if (l.reciprocal == 360.0) {
            EXPECT_EQ(b.reciprocal, 360.0);
        }
    }
}

// However large, a longitude gives the answer of the meridian it names: its
// exact remainder by 360 (1e18 and 1e20 are both -80).
TEST(BearingDistance, HugeLongitudesGiveTheAnswerOfTheirExactReduction) {
    const struct {
        double lon2;
        double reduced;
    } cases[] = {{1e18, -80}, {1e20, -80}, {-1e18, 80}, {360.0 * 1e12 + 10, 10}, {540, -180}, {190, -170}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::setprecision(17) << c.lon2);
        EXPECT_EQ(std::remainder(c.lon2, 360.0), c.reduced);  // the reduction the case assumes
        const Bearing huge = BearingDistance(33.01, -96.892, 34.01, c.lon2);
        const Bearing plain = BearingDistance(33.01, -96.892, 34.01, c.reduced);
        EXPECT_EQ(huge.distanceKm, plain.distanceKm);
        EXPECT_EQ(huge.azimuth, plain.azimuth);
        EXPECT_EQ(huge.reciprocal, plain.reciprocal);
        // The same from the first point's side.
        const Bearing back = BearingDistance(34.01, c.lon2, 33.01, -96.892);
        EXPECT_EQ(back.distanceKm, plain.distanceKm);
    }
    EXPECT_NEAR(BearingDistance(33.01, -96.892, 34.01, 1e18).distanceKm, 1571.6, 0.05);
}

TEST(BearingDistance, EquatorDistanceIsSemiMajorAxisTimesLongitudeDifference) {
    for (double dLon : {0.5, 10.0, 45.0, 120.0, 179.0}) {
        const Bearing b = BearingDistance(0, -20, 0, -20 + dLon);
        EXPECT_NEAR(b.distanceKm, 6378.2064 * dLon * kPi / 180, 1e-9) << dLon;
        EXPECT_NEAR(b.azimuth, 90, 1e-12) << dLon;
        EXPECT_NEAR(b.reciprocal, 270, 1e-12) << dLon;
    }
}

TEST(BearingDistance, ExchangingPointsExchangesAzimuths) {
    const double pairs[][4] = {
        {33.01, -96.892, 33.5, -96.0}, {40, -75, 51.5, 0},   {-33.9, 18.4, 51.5, -0.1},
        {-60, 100, 10, -150},          {89, 0, 88, 170},     {5, 5, -5, -5},
    };
    for (const auto& p : pairs) {
        const Bearing there = BearingDistance(p[0], p[1], p[2], p[3]);
        const Bearing back = BearingDistance(p[2], p[3], p[0], p[1]);
        EXPECT_NEAR(there.azimuth, back.reciprocal, 1e-9);
        EXPECT_NEAR(there.reciprocal, back.azimuth, 1e-9);
        EXPECT_NEAR(there.distanceKm, back.distanceKm, 1e-9);
    }
}

TEST(BearingDistance, SignOfAZeroCoordinateDoesNotMatter) {
    // A latitude of -0 makes a zero of either sign reach the arc tangents;
    // atan2(-0, x < 0) must be pi like atan2(+0, x), not -pi, or the last bit
    // of the result moves.
    const double pairs[][4] = {{0, 10, 0, 0}, {0, 0, 0, -10}, {0, 0, 0, 10}, {0, -5, 0, -15}};
    for (const auto& p : pairs) {
        const Bearing plain = BearingDistance(p[0], p[1], p[2], p[3]);
        for (const Bearing& negZero : {BearingDistance(p[0], p[1], -0.0, p[3]),
                                       BearingDistance(-0.0, p[1], p[2], p[3]),
                                       BearingDistance(-0.0, p[1], -0.0, p[3])}) {
            EXPECT_EQ(negZero.azimuth, plain.azimuth) << p[1] << " " << p[3];
            EXPECT_EQ(negZero.reciprocal, plain.reciprocal) << p[1] << " " << p[3];
            EXPECT_EQ(negZero.distanceKm, plain.distanceKm) << p[1] << " " << p[3];
        }
    }
}

TEST(BearingDistance, AzimuthsStayWithinZeroTo360) {
    // A grid of lines in all directions from a mid-latitude point, including
    // the meridians and the longitudes past 180.
    for (int lat = -80; lat <= 80; lat += 20) {
        for (int lon = -350; lon <= 350; lon += 35) {
            const Bearing b = BearingDistance(33, -96, lat, lon);
            EXPECT_GE(b.azimuth, 0);
            EXPECT_LE(b.azimuth, 360);
            EXPECT_GE(b.reciprocal, 0);
            EXPECT_LE(b.reciprocal, 360);
            EXPECT_GT(b.distanceKm, 0);
        }
    }
}

TEST(BearingDistance, OppositeMeridiansSameLatitudeRunOverThePole) {
    // Due north both ways. Only some latitudes round to exactly 360 (33 does,
    // see the worked lines); others land a few ulps past 2*pi and wrap to
    // just above 0, which is the same direction.
    auto offNorth = [](double azimuth) { return std::fmin(azimuth, 360 - azimuth); };
    for (double lat : {1.0, 10.0, 33.0, 60.0, 85.0, 89.5}) {
        const Bearing b = BearingDistance(lat, -96, lat, 84);
        EXPECT_LT(offNorth(b.azimuth), 1e-9) << lat << ": " << b.azimuth;
        EXPECT_LT(offNorth(b.reciprocal), 1e-9) << lat << ": " << b.reciprocal;
    }
}

TEST(BearingDistance, CoincidentAndTouchingPointsGiveZero) {
    const double pairs[][4] = {
        {33, -96, 33, -96},
        {33, -96, 33.0000001, -96},  // closer than the steps resolve
        {0, 0, 0, 0},
        {-45.5, 170.25, -45.5, 170.25},
        {90, 0, 90, 0},
        {90, 0, 90, 123},  // the same pole by another longitude
    };
    for (const auto& p : pairs) {
        const Bearing b = BearingDistance(p[0], p[1], p[2], p[3]);
        EXPECT_EQ(b.azimuth, 0) << p[0] << " " << p[2];
        EXPECT_EQ(b.reciprocal, 0);
        EXPECT_EQ(b.distanceKm, 0);
    }
}

TEST(BearingDistance, ShortLinesJustAboveTheResolutionStillMeasure) {
    // About 1.1 m north: not coincident, so a real (if coarse) answer.
    const Bearing b = BearingDistance(33, -96, 33.00001, -96);
    EXPECT_NEAR(b.distanceKm, 0.0011, 0.0002);
    EXPECT_EQ(b.azimuth, 360.0);
    EXPECT_NEAR(b.reciprocal, 180, 1e-9);
}

struct Failure {
    double lat1, lon1, lat2, lon2;
    const char* message;
};

TEST(BearingDistance, NonFiniteInputAndDegenerateEllipsoidFail) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Failure inputs[] = {
        {nan, 0, 1, 1, geo::kInvalidOperation},
        {0, 0, 1, nan, geo::kInvalidOperation},
        {inf, 0, 1, 1, geo::kInvalidOperation},
        {0, -inf, 1, 1, geo::kInvalidOperation},
    };
    for (const Failure& c : inputs) {
        try {
            BearingDistance(c.lat1, c.lon1, c.lat2, c.lon2);
            ADD_FAILURE() << "no error for " << c.lat1 << " " << c.lon1 << " " << c.lon2;
        } catch (const geo::RunError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }

    const struct {
        geo::Ellipsoid earth;
        const char* message;
    } ellipsoids[] = {
        {{0, 0}, geo::kInvalidOperation},
        {{0, 6356583.8}, geo::kDivisionByZero},
        {{1.5e308, 1.5e308}, geo::kFloatOverflow},  // S beyond the double range
    };
    for (const auto& c : ellipsoids) {
        try {
            BearingDistance(0, 0, 50, 100, c.earth);
            ADD_FAILURE() << "no error for a = " << c.earth.SemiMajorAxis;
        } catch (const geo::RunError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(BearingDistance, SphereGivesGreatCircleDistance) {
    // With b = a the method is exact: the spherical law of cosines.
    const geo::Ellipsoid sphere{6371000, 6371000};
    const double lat1 = 12.5, lon1 = -40, lat2 = -30, lon2 = 75;
    const double r = kPi / 180;
    const double c = std::sin(lat1 * r) * std::sin(lat2 * r) +
                     std::cos(lat1 * r) * std::cos(lat2 * r) * std::cos((lon2 - lon1) * r);
    const Bearing b = BearingDistance(lat1, lon1, lat2, lon2, sphere);
    EXPECT_NEAR(b.distanceKm, 6371 * std::acos(c), 1e-8);
}

}  // namespace
