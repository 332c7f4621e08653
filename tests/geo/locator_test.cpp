// CheckGrid, GridToLatLon and LatLonToGrid: worked values, the literal
// encoding steps, run-time errors, and the rule that a point within the grid
// always lies in the sub-square of its locator.
#include <algorithm>
#include <cmath>
#include <iomanip>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "geo/locator.h"
#include "geo/locator_steps.h"
#include "geo/runerror.h"

namespace {

using geo::CheckGrid;
using geo::GridToLatLon;
using geo::LatLonToGrid;

// ---------------------------------------------------------------- CheckGrid

TEST(CheckGrid, CompletesUppercasesAndValidates) {
    const struct {
        const char* text;
        const char* locator;  // for valid texts
        bool invalid;
    } cases[] = {
        {"EM13NA", "EM13NA", false},
        {"em13na", "EM13NA", false},
        {"eM13nA", "EM13NA", false},
        {"EM13", "EM13LL", false},
        {"em13", "EM13LL", false},
        {"EM13N", "EM13NL", false},
        {"EM13NA12", "EM13NA", false},
        {"EM13NA ", "EM13NA", false},  // the blank is past position 6
        {"AA00AA", "AA00AA", false},
        {"RR99XX", "RR99XX", false},  // the last field and sub-square
        {"rr99xx", "RR99XX", false},
        {"ZZ99ZZ", nullptr, true},    // fields stop at R, sub-squares at X
        {"ZZ99", nullptr, true},
        {"SA00AA", nullptr, true},
        {"sa00aa", nullptr, true},
        {"AS00AA", nullptr, true},
        {"AA00YA", nullptr, true},
        {"AA00AY", nullptr, true},
        {"aa00ay", nullptr, true},
        {"EM1", nullptr, true},       // completed to EM1LL: 'L' is no digit
        {"", nullptr, true},          // "LL" then nothing at position 3
        {"E", nullptr, true},
        {" EM13NA", nullptr, true},
        {"EM 3NA", nullptr, true},
        {"EM1312", nullptr, true},
        {"EM13N1", nullptr, true},
        {"1M13NA", nullptr, true},
        // Neighbours of the accepted character ranges.
        {"@M13NA", nullptr, true},
        {"[M13NA", nullptr, true},
        {"`m13na", nullptr, true},
        {"{m13na", nullptr, true},
        {"EM/3NA", nullptr, true},
        {"EM1:NA", nullptr, true},
        {"EM13N\xC3\x84", nullptr, true},  // non-ASCII letter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << '"' << c.text << '"');
        const geo::CheckedGrid g = CheckGrid(c.text);
        EXPECT_EQ(g.invalid, c.invalid);
        if (!c.invalid) {
            EXPECT_EQ(g.locator, c.locator);
        }
    }
}

TEST(CheckGrid, InvalidTextKeepsWhatWasExamined) {
    EXPECT_EQ(CheckGrid("em1").locator, "EM1LL");
    EXPECT_EQ(CheckGrid("em13n!x").locator, "EM13N!");
    EXPECT_EQ(CheckGrid("").locator, "LL");
    // A letter out of its range fails as it stands.
    EXPECT_EQ(CheckGrid("sm13na").locator, "sm13na");
    EXPECT_EQ(CheckGrid("em13ya").locator, "EM13ya");
    EXPECT_EQ(CheckGrid("EM13NZ").locator, "EM13NZ");
}

TEST(CheckGrid, EmbeddedNulIsNotALetter) {
    EXPECT_TRUE(CheckGrid(std::string_view("EM13\0A", 6)).invalid);
    EXPECT_TRUE(CheckGrid(std::string_view("\0M13NA", 6)).invalid);
}

TEST(CheckGrid, LongTextKeepsOnlySixCharacters) {
    const geo::CheckedGrid g = CheckGrid(std::string(1000, 'q').replace(2, 2, "42"));
    EXPECT_FALSE(g.invalid);
    EXPECT_EQ(g.locator, "QQ42QQ");
}

// ------------------------------------------------------------- GridToLatLon

TEST(GridToLatLon, DecodesToTheMiddleOfTheSubSquare) {
    const struct {
        const char* locator;
        double west, lat;
    } cases[] = {
        {"EM13NA", 96.875, 33 + 1.0 / 48},
        {"EM13KF", 97.125, 33 + 11.0 / 48},
        {"EM13LL", 97 + 1.0 / 24, 33 + 23.0 / 48},
        {"JJ00AA", -1.0 / 24, 1.0 / 48},
        {"AA00AA", 180 - 1.0 / 24, -90 + 1.0 / 48},
        {"RR99XX", -180 + 1.0 / 24, 90 - 1.0 / 48},
        {"ZZ99ZZ", -340.125, 170.0625},  // no locator, but the same formulas
    };
    for (const auto& c : cases) {
        const geo::GridPoint p = GridToLatLon(c.locator);
        EXPECT_DOUBLE_EQ(p.westLongitude, c.west) << c.locator;
        EXPECT_DOUBLE_EQ(p.latitude, c.lat) << c.locator;
    }
}

TEST(GridToLatLon, ShortTextIsARangeError) {
    for (const char* text : {"", "EM13N"}) {
        try {
            GridToLatLon(text);
            ADD_FAILURE() << "no error for \"" << text << '"';
        } catch (const geo::RunError& e) {
            EXPECT_STREQ(e.what(), geo::kRangeCheck);
        }
    }
}

// ------------------------------------------------------------- LatLonToGrid

struct Encoding {
    double lat, lon;
    const char* locator;
};

void ExpectEncodings(std::string (*encode)(double, double), const Encoding* begin,
                     const Encoding* end) {
    for (const Encoding* c = begin; c != end; ++c) {
        EXPECT_EQ(encode(c->lat, c->lon), c->locator) << "(" << c->lat << ", " << c->lon << ")";
    }
}

TEST(LatLonToGrid, WorkedValues) {
    const Encoding cases[] = {
        {33.01, -96.892, "EM13NA"},
        {33.5, -96.0, "EM13XM"},  // on an edge: the cell away from Greenwich
        {33.0, -96.0, "EM13XA"},
        {33.0, 96.0, "NM83AA"},
        {-33.0, -96.0, "EF16XX"},  // and away from the equator
        {0, 16, "JJ80AA"},
        {51.4778, -0.0015, "IO91XL"},
        {51.4778, 0.0015, "JO01AL"},
        {-0.5, -0.5, "II99RL"},
        {0.5, 0.5, "JJ00GM"},
        {89.99, 179.99, "RR99XX"},
        {-89.99, -179.99, "AA00AA"},
        // 5.999 / 10 + 0.001 is 6 only in double; in extended it stays below.
        {5.999, 10.5, "JJ55GX"},
    };
    ExpectEncodings(LatLonToGrid, std::begin(cases), std::end(cases));
}

TEST(LatLonToGrid, PointsTheStepsPutOutsideTheirCellGetTheContainingCell) {
    const Encoding cases[] = {
        // Field edges on the mirrored side.
        {0, 0, "JJ00AA"},
        {-10, 5, "JH29MX"},
        {0, -100, "DJ90XA"},
        {-30, 10.5, "JF59GX"},
        {-90, 0.5, "JA00GA"},
        {0.5, -20, "HJ90XM"},
        // The outer edges.
        {90, 0.5, "JR09GX"},
        {0.5, 180, "RJ90XM"},
        {0.5, -180, "AJ00AM"},
        {90, 180, "RR99XX"},
        {-90, -180, "AA00AA"},
        // Just short of an edge, lifted across it by the steps.
        {33.5, 19.9995, "JM93XM"},
        {33.5, -99.9999, "EM03AM"},
        {33.5, -97.9995, "EM13AM"},
        {33.5, 1.99999, "JM03XM"},
        {9.9995, 10.5, "JJ59GX"},
    };
    ExpectEncodings(LatLonToGrid, std::begin(cases), std::end(cases));
}

::testing::AssertionResult Contains(const std::string& g, double lat, double lon);

TEST(LatLonToGrid, LongitudesPastTheDateLineAreTheSameMeridian) {
    const Encoding cases[] = {
        {0.5, 190, "AJ40XM"},  // -170, field A
        {0.5, 200, "AJ90XM"},  // -160
        {0.5, -190, "RJ50AM"},  // 170
        {0.5, 540, "AJ00AM"},  // -180
        {0.5, -540, "AJ00AM"},
        {0.5, 180, "RJ90XM"},  // the edges themselves stay
        {0.5, -180, "AJ00AM"},
        {33.01, -96.892 + 360, "EM13NA"},
        {33.01, -96.892 - 3600, "EM13NA"},
        {0.5, 20 * 256 - 170, "EJ40XM"},  // -90; the steps alone ran past the alphabet
    };
    ExpectEncodings(LatLonToGrid, std::begin(cases), std::end(cases));

    // Magnitudes the steps alone could not take: the meridian, reduced here
    // by fmod (exact), still lies in the sub-square.
    for (double lon : {5e10, -5e10, 20 * 2147483647.5 - 180, 1e300, -1e300}) {
        double meridian = std::fmod(lon, 360.0);
        if (meridian >= 180) meridian -= 360;
        if (meridian < -180) meridian += 360;
        EXPECT_TRUE(Contains(LatLonToGrid(-10, lon), -10, meridian)) << lon;
    }

    // Any meridian, any number of turns: longitudes in 1/64 degree keep the
    // sums exact.
    std::mt19937_64 rng(99);
    std::uniform_int_distribution<int> sixtyFourths(-180 * 64, 180 * 64 - 1), latUnits(-90 * 64, 90 * 64);
    for (int i = 0; i < 2000; ++i) {
        const double lat = latUnits(rng) / 64.0, lon = sixtyFourths(rng) / 64.0;
        const std::string here = LatLonToGrid(lat, lon);
        for (double turns : {1.0, -1.0, 2.0, -7.0, 1e6, -3e9}) {
            ASSERT_EQ(LatLonToGrid(lat, lon + 360 * turns), here) << lat << ", " << lon << " + " << turns;
        }
    }
}

TEST(LatLonToGrid, LatitudesBeyondThePolesRunOnThroughTheSteps) {
    // Callers refuse these; the steps give characters past the alphabet.
    const Encoding cases[] = {
        {95, 0.5, "JS05GA"},
        {-95, 0.5, "JA04GX"},
    };
    ExpectEncodings(LatLonToGrid, std::begin(cases), std::end(cases));
}

TEST(LatLonToGridSteps, ReproduceTheirOwnEdgeResults) {
    // What the arithmetic gives before LatLonToGrid corrects it; a change
    // here means the steps are no longer the same steps.
    const Encoding cases[] = {
        {0, 0, "JJ90XA"},
        {-10, 5, "JI29MX"},
        {0, -100, "EJ90XA"},
        {-30, 10.5, "JG59GX"},
        {90, 0.5, "JS00GA"},
        {0.5, 180, "SJ00AM"},
        {33.5, 19.9995, "JM:3XM"},
        {33.5, -99.9999, "EM13AM"},
        {33.5, -97.9995, "EM03AM"},
        {33.5, 1.99999, "JM13YM"},
        {9.9995, 10.5, "JJ5:GX"},
        {33.01, -96.892, "EM13NA"},
        {5.999, 10.5, "JJ55GX"},
    };
    ExpectEncodings(geo::detail::LatLonToGridSteps, std::begin(cases), std::end(cases));
}

TEST(LatLonToGrid, HugeMagnitudesStopWithRunTimeErrors) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double lat, lon;
        const char* message;
    } cases[] = {
        {3e10, 0, geo::kRangeCheck},  // (lat + 90) / 10 beyond 2^31
        {-3e10, 0, geo::kRangeCheck},
        {1e20, 0, geo::kInvalidOperation},  // beyond the 64-bit range
        {0, nan, geo::kInvalidOperation},
        {nan, 0, geo::kInvalidOperation},
        {0, std::numeric_limits<double>::infinity(), geo::kInvalidOperation},
        {0, -std::numeric_limits<double>::infinity(), geo::kInvalidOperation},
        // Trunc gives 2^31 - 1; 'A' + that leaves the 32-bit range.
        {10 * 2147483647.5 - 90, 0, geo::kIntegerOverflow},
    };
    for (const auto& c : cases) {
        try {
            const std::string g = LatLonToGrid(c.lat, c.lon);
            ADD_FAILURE() << "(" << c.lat << ", " << c.lon << ") gave " << g;
        } catch (const geo::RunError& e) {
            EXPECT_STREQ(e.what(), c.message) << "(" << c.lat << ", " << c.lon << ")";
        }
    }
    // Just inside the range the code 'A' + 2147483582 = 2^31 - 1 keeps its
    // low 8 bits.
    EXPECT_EQ(LatLonToGrid(10 * 2147483582.5 - 90, 0)[1], '\xFF');
}

// ---------------------------------------------- containment within the grid

// Sub-square of a standard locator in integer units of 1/12 degree of
// longitude east of 180 W and 1/24 degree of latitude north of 90 S.
struct Cell {
    bool standard;
    int west, south;
};

Cell CellOf(const std::string& g) {
    auto in = [](char c, char lo, char hi) { return c >= lo && c <= hi; };
    if (g.size() != 6 || !in(g[0], 'A', 'R') || !in(g[1], 'A', 'R') || !in(g[2], '0', '9') ||
        !in(g[3], '0', '9') || !in(g[4], 'A', 'X') || !in(g[5], 'A', 'X')) {
        return {false, 0, 0};
    }
    return {true, (g[0] - 'A') * 240 + (g[2] - '0') * 24 + (g[4] - 'A'),
            (g[1] - 'A') * 240 + (g[3] - '0') * 24 + (g[5] - 'A')};
}

// Sign of scale * x - units, exactly: fma rounds once, and a rounded value
// has the sign of the exact one.
bool AtLeast(double x, double scale, int units) { return std::fma(x, scale, -units) >= 0; }
bool AtMost(double x, double scale, int units) { return std::fma(x, scale, -units) <= 0; }

::testing::AssertionResult Contains(const std::string& g, double lat, double lon) {
    const Cell c = CellOf(g);
    if (c.standard && AtLeast(lon, 12, c.west - 2160) && AtMost(lon, 12, c.west - 2159) &&
        AtLeast(lat, 24, c.south - 2160) && AtMost(lat, 24, c.south - 2159)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << std::setprecision(17) << g << " does not contain ("
                                         << lat << ", " << lon << ")";
}

// The sub-square must contain the point, and wherever the plain steps'
// locator already does, it is the answer.
void CheckPoint(double lat, double lon) {
    const std::string g = LatLonToGrid(lat, lon);
    EXPECT_TRUE(Contains(g, lat, lon));
    const std::string steps = geo::detail::LatLonToGridSteps(lat, lon);
    if (Contains(steps, lat, lon)) {
        EXPECT_EQ(g, steps) << std::setprecision(17) << "(" << lat << ", " << lon << ")";
    }
}

TEST(LatLonToGrid, RandomPointsLieInTheirSubSquare) {
    std::mt19937_64 rng(4711);
    std::uniform_real_distribution<double> lat(-90, 90), lon(-180, 180);
    for (int i = 0; i < 200000; ++i) CheckPoint(lat(rng), lon(rng));
}

TEST(LatLonToGrid, PointsCloseToEveryKindOfEdgeLieInTheirSubSquare) {
    // Offsets straddling the 0.001 degree and 0.001 minute lifts, and a few
    // ulps either side of an edge.
    std::mt19937_64 rng(1234);
    std::uniform_real_distribution<double> offset(-0.0025, 0.0025);
    std::uniform_int_distribution<int> lonEdge(-2160, 2160), latEdge(-2160, 2160);
    std::uniform_int_distribution<int> ulps(-4, 4);
    auto nudge = [&](double x) {
        for (int n = ulps(rng); n != 0; n += n > 0 ? -1 : 1) {
            x = std::nextafter(x, n > 0 ? 1e9 : -1e9);
        }
        return x;
    };
    auto clampTo = [](double x, double limit) { return std::fmax(-limit, std::fmin(limit, x)); };
    for (int i = 0; i < 200000; ++i) {
        // Sub-square edges, and by chance square and field edges among them;
        // half the time exactly on the nearest double, half a bit away.
        double lon = lonEdge(rng) / 12.0, lat = latEdge(rng) / 24.0;
        if (i % 2) {
            lon += offset(rng) / (i % 4 == 1 ? 1 : 60);
            lat += offset(rng);
        }
        lon = clampTo(nudge(lon), 180);
        lat = clampTo(nudge(lat), 90);
        CheckPoint(lat, lon);
    }
}

TEST(LatLonToGrid, ExactEdgesGoAwayFromGreenwichAndTheEquator) {
    // Every edge that is a double: longitudes in quarter degrees, latitudes
    // in eighths, all combinations.
    for (int qLon = -720; qLon <= 720; ++qLon) {
        const double lon = qLon / 4.0;
        const int lonUnits = qLon * 3 + 2160;  // edge in 1/12 degree from 180 W
        // East of it from Greenwich eastward, west of it west of Greenwich;
        // at the outer edges the only cell there is.
        int west = qLon >= 0 ? lonUnits : lonUnits - 1;
        west = std::max(0, std::min(4319, west));
        for (int eLat = -720; eLat <= 720; ++eLat) {
            const double lat = eLat / 8.0;
            int south = eLat >= 0 ? eLat * 3 + 2160 : eLat * 3 + 2159;
            south = std::max(0, std::min(4319, south));
            const std::string g = LatLonToGrid(lat, lon);
            const Cell c = CellOf(g);
            if (!c.standard || c.west != west || c.south != south) {
                ADD_FAILURE() << "(" << lat << ", " << lon << ") gave " << g;
                return;
            }
        }
    }
}

}  // namespace
