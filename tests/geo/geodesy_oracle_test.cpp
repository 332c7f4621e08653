// BearingDistance against GeographicLib's geodesic inverse on the same
// ellipsoid: an independent solution of the same problem.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <random>
#include <string>

#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

#include "geo/geodesy.h"
#include "geo/runerror.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

const GeographicLib::Geodesic& Oracle() {
    static const GeographicLib::Geodesic g(geo::Clarke1866.SemiMajorAxis,
                                           1 - geo::Clarke1866.SemiMinorAxis /
                                                   geo::Clarke1866.SemiMajorAxis);
    return g;
}

// Signed difference of two directions in degrees, in [-180, 180).
double AngleDiff(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d < -180) d += 360;
    if (d >= 180) d -= 360;
    return d;
}

struct Worst {
    double distanceM = 0, azimuthDeg = 0, reciprocalDeg = 0;
};

// Absolute differences on one line.
Worst Compare(double lat1, double lon1, double lat2, double lon2) {
    double s12, azi1, azi2;
    Oracle().Inverse(lat1, lon1, lat2, lon2, s12, azi1, azi2);
    const geo::Bearing b = geo::BearingDistance(lat1, lon1, lat2, lon2);
    Worst w;
    w.distanceM = std::fabs(b.distanceKm * 1000 - s12);
    w.azimuthDeg = std::fabs(AngleDiff(b.azimuth, azi1));
    // GeographicLib's azi2 is the forward direction at point 2.
    w.reciprocalDeg = std::fabs(AngleDiff(b.reciprocal, azi2 + 180));
    return w;
}

struct RandomLines {
    double minKm, maxKm;
    int count;
    unsigned seed;
    double distanceBoundM, azimuthBoundDeg;
};

// Uniform points on the sphere; the partner at a uniform distance and
// direction from the first point, so that every length in the range is
// sampled evenly.
void CheckRandomLines(const RandomLines& r) {
    std::mt19937_64 rng(r.seed);
    std::uniform_real_distribution<double> unit(0, 1);
    Worst worst;
    for (int i = 0; i < r.count; ++i) {
        const double lat1 = std::asin(2 * unit(rng) - 1) * 180 / kPi;
        const double lon1 = 360 * unit(rng) - 180;
        const double km = r.minKm + (r.maxKm - r.minKm) * unit(rng);
        double lat2, lon2;
        Oracle().Direct(lat1, lon1, 360 * unit(rng) - 180, km * 1000, lat2, lon2);
        SCOPED_TRACE(::testing::Message() << std::setprecision(17) << "(" << lat1 << ", " << lon1
                                          << ") to (" << lat2 << ", " << lon2 << ")");
        const Worst w = Compare(lat1, lon1, lat2, lon2);
        EXPECT_LE(w.distanceM, r.distanceBoundM);
        EXPECT_LE(w.azimuthDeg, r.azimuthBoundDeg);
        EXPECT_LE(w.reciprocalDeg, r.azimuthBoundDeg);
        worst.distanceM = std::max(worst.distanceM, w.distanceM);
        worst.azimuthDeg = std::max(worst.azimuthDeg, w.azimuthDeg);
        worst.reciprocalDeg = std::max(worst.reciprocalDeg, w.reciprocalDeg);
    }
    std::printf("%d lines %g-%g km: worst distance %.3g m, azimuth %.3g deg, reciprocal %.3g deg\n",
                r.count, r.minKm, r.maxKm, worst.distanceM, worst.azimuthDeg, worst.reciprocalDeg);
}

// Bounds just above the worst differences these seeds give: 2.93 cm and
// 1.18e-6 degree up to 10,000 km, 2.85 mm and 1.12e-6 degree for 1-1000 km.
// (A million lines per range gave 3.14 cm / 2.89 mm and 1.24e-6 degree.)
constexpr double kWorldDistanceM = 0.035;
constexpr double kVhfDistanceM = 0.003;
constexpr double kAzimuthDeg = 1.5e-6;

TEST(BearingDistanceOracle, RandomLinesUpTo10000Km) {
    CheckRandomLines({0.001, 10000, 4000, 20240601, kWorldDistanceM, kAzimuthDeg});
}

TEST(BearingDistanceOracle, RandomVhfLines) {
    CheckRandomLines({1, 1000, 4000, 1966, kVhfDistanceM, kAzimuthDeg});
}

TEST(BearingDistanceOracle, LinesAlongMeridiansEquatorAndThroughThePole) {
    const double lines[][4] = {
        {0, 0, 60, 0},    {-70, 30, 10, 30},    {0, 10, 0, 80},        {0, -170, 0, 170},
        {80, 0, 80, 180}, {-85, 45, -85, -135}, {89.9, 0, 89.9, 100},  {33, -96, 33, 84},
        {10, 170, 20, -170},
    };
    for (const auto& l : lines) {
        SCOPED_TRACE(::testing::Message() << "(" << l[0] << ", " << l[1] << ") to (" << l[2] << ", "
                                          << l[3] << ")");
        const Worst w = Compare(l[0], l[1], l[2], l[3]);
        EXPECT_LE(w.distanceM, kWorldDistanceM);
        EXPECT_LE(w.azimuthDeg, kAzimuthDeg);
        EXPECT_LE(w.reciprocalDeg, kAzimuthDeg);
    }
}

struct Shown {
    double lat1, lon1, lat2, lon2;
    const char* azimuth;  // as the calculator shows them, one decimal
    const char* reciprocal;
    const char* distanceKm;
};

std::string OneDecimal(double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", x);
    return text;
}

// Longitude differences at an odd multiple of 90 degrees, where the method's
// longitude correction multiplies noise by tan L, and lines within 10 degrees
// of the antipode: the exact geodesic, to the last bit.
TEST(BearingDistanceOracle, QuarterTurnsAndNearAntipodesGetTheExactGeodesic) {
    const double em13na = 33 + 1.0 / 48;
    const Shown lines[] = {
        // The method showed 61.2 (or 61.3 through the calculator's texts).
        {em13na, -96.875, em13na, -6.875, "61.4", "298.6", "8103.7"},  // EM13NA to IM63NA
        {70, -89, -2, -179, "269.4", "20.1", "10211.6"},              // was 269.2
        {58, 49, -15, -41, "262.1", "33.0", "11407.5"},               // was 263.1 and 33.1
        {40, -75, 40, 15, "57.3", "302.7", "7312.2"},                 // was 57.0
        {40, -75, 40, 15.00000005, "57.3", "302.7", "7312.2"},        // |cos L| just below 1e-9
        {-20, 10, 30, -260, "61.7", "252.7", "11099.9"},              // L = -270 degrees; was 61.6, 252.6
        {0, 0, 0.00001, 179.99999, "0.0", "360.0", "20003.8"},        // was -347956.4 km
        {10, 20, -10.5, -160.5, "154.5", "205.6", "19936.4"},         // was 153.0, 207.0, 19935.3
        {0, 0, 0, 170.001, "90.0", "270.0", "18924.6"},               // d just above 170 degrees
        {-43.131, 0, 43.1, 179.9, "168.2", "191.8", "19999.5"},       // was 232.0, 128.0, 20000.7
        // Exact antipodes and the lines where the method's steps fault: no error, the geodesic.
        {0, 0, 0, 180, "0.0", "0.0", "20003.8"},                          // was 0/0
        {45, 0, -45, 180, "0.0", "0.0", "20003.8"},
        {90, 0, -90, 0, "180.0", "0.0", "20003.8"},
        {33, -96, -33, 84, "0.0", "0.0", "20003.8"},
        {10, 0, -10.000001, 180, "180.0", "180.0", "20003.8"},            // was a division by zero
        {-43.131, 0, 43.13100000573781, 179.99999976975499, "0.0", "360.0", "20003.8"},  // 1 - 2k below -1
    };
    for (const Shown& l : lines) {
        SCOPED_TRACE(::testing::Message() << std::setprecision(17) << "(" << l.lat1 << ", " << l.lon1
                                          << ") to (" << l.lat2 << ", " << l.lon2 << ")");
        double s12, azi1, azi2;
        Oracle().Inverse(l.lat1, l.lon1, l.lat2, l.lon2, s12, azi1, azi2);
        const geo::Bearing b = geo::BearingDistance(l.lat1, l.lon1, l.lat2, l.lon2);
        EXPECT_EQ(b.distanceKm, s12 / 1000);
        EXPECT_EQ(b.azimuth, azi1 < 0 ? azi1 + 360 : azi1);
        EXPECT_EQ(b.reciprocal, azi2 + 180 >= 360 ? azi2 - 180 : azi2 + 180);
        EXPECT_GE(b.azimuth, 0);
        EXPECT_LT(b.azimuth, 360);
        EXPECT_GE(b.reciprocal, 0);
        EXPECT_LT(b.reciprocal, 360);
        EXPECT_EQ(OneDecimal(b.azimuth), l.azimuth);
        EXPECT_EQ(OneDecimal(b.reciprocal), l.reciprocal);
        EXPECT_EQ(OneDecimal(b.distanceKm), l.distanceKm);
    }
}

// Just outside both kinds of line the method's own values stand, bit for bit
// (these are its results, recorded).
TEST(BearingDistanceOracle, JustOutsideThoseLinesTheMethodStands) {
    const struct {
        double lat1, lon1, lat2, lon2;
        double azimuth, reciprocal, distanceKm;
    } lines[] = {
        // |cos L| about 1.7e-9
        {40, -75, 40, 15.0000001, 0x1.ca0899a01cefcp+5, 0x1.2ebeeccbfc621p+8, 0x1.c902c7bf66cf1p+12},
        // d just below 170 degrees
        {0, 0, 0, 169.999, 0x1.67fffffffffffp+6, 0x1.0ep+8, 0x1.27b1a1d21e3ecp+14},
        {10, 20, -9, -175, 0x1.5cdbaeb8ec777p+6, 0x1.132cad76bed87p+8, 0x1.1f4811c7fc725p+14},
    };
    for (const auto& l : lines) {
        SCOPED_TRACE(::testing::Message() << std::setprecision(17) << "(" << l.lat1 << ", " << l.lon1
                                          << ") to (" << l.lat2 << ", " << l.lon2 << ")");
        const geo::Bearing b = geo::BearingDistance(l.lat1, l.lon1, l.lat2, l.lon2);
        EXPECT_EQ(b.azimuth, l.azimuth);
        EXPECT_EQ(b.reciprocal, l.reciprocal);
        EXPECT_EQ(b.distanceKm, l.distanceKm);
    }
}

// Pairs over the whole globe, a quarter of them in whole degrees as people
// type them (which is how the quarter turns turn up). The method's own error
// grows toward 10 m and 0.002 degree as lines near 170 degrees of arc (9.97 m
// and 0.00208 degree with this seed, 10.6 m in two million pairs); beyond
// that the exact geodesic takes over. Without it the worst of these pairs
// were 27 km and 90 degrees off.
constexpr double kGlobeDistanceM = 12;
constexpr double kGlobeAzimuthDeg = 0.0025;

TEST(BearingDistanceOracle, RandomPairsOverTheGlobeStayClose) {
    std::mt19937_64 rng(20261216);
    std::uniform_real_distribution<double> unit(0, 1);
    Worst worst;
    for (int i = 0; i < 100000; ++i) {
        double p[4] = {std::asin(2 * unit(rng) - 1) * 180 / kPi, 360 * unit(rng) - 180,
                       std::asin(2 * unit(rng) - 1) * 180 / kPi, 360 * unit(rng) - 180};
        if (i % 4 == 0) {
            for (double& x : p) x = std::round(x);
        }
        if (p[0] == p[2] && p[1] == p[3]) continue;
        try {
            const Worst w = Compare(p[0], p[1], p[2], p[3]);
            worst.distanceM = std::max(worst.distanceM, w.distanceM);
            worst.azimuthDeg = std::max(worst.azimuthDeg, std::max(w.azimuthDeg, w.reciprocalDeg));
            if (w.distanceM > kGlobeDistanceM || w.azimuthDeg > kGlobeAzimuthDeg ||
                w.reciprocalDeg > kGlobeAzimuthDeg) {
                ADD_FAILURE() << std::setprecision(17) << "(" << p[0] << ", " << p[1] << ") to ("
                              << p[2] << ", " << p[3] << "): " << w.distanceM << " m, "
                              << w.azimuthDeg << " / " << w.reciprocalDeg << " deg";
            }
        } catch (const geo::RunError& e) {
            // Every pair of points on the globe has an answer, antipodes included.
            ADD_FAILURE() << std::setprecision(17) << "(" << p[0] << ", " << p[1] << ") to (" << p[2] << ", "
                          << p[3] << "): " << e.what();
        }
    }
    std::printf("worst over the globe: distance %.3g m, azimuth %.3g deg\n", worst.distanceM,
                worst.azimuthDeg);
}

}  // namespace
