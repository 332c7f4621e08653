// The IARU Region 1 rule on pairs worked by hand: along a meridian and over
// the pole the arc is the latitudes' difference (sum), so km = degrees x 111.2;
// the other pairs by the rule's law of cosines,
// cos c = sin f1 sin f2 + cos f1 cos f2 cos(l2 - l1), from the locator centres.
#include "contest/region1.h"

#include <gtest/gtest.h>

namespace {

struct Pair {
    const char* from;
    const char* to;
    double km;    // on the rule's sphere
    long points;  // whole km + 1
};

TEST(Region1, PairsWorkedFromTheRule)
{
    const Pair cases[] = {
        {"JO20LL", "JO20LL", 0.0, 1},         // one's own sub-square scores 1
        {"JO20LA", "JO20LB", 111.2 / 24, 5},  // one sub-square north: 2.5' of arc, 4.63 km
        {"JO20LL", "JO21LL", 111.2, 112},     // one square north: 1 degree
        {"JN58LL", "JO50LL", 222.4, 223},     // two degrees north, across a field edge
        // Over the pole: longitudes 180 degrees apart, the arc is 180 - 2 x 50.479167.
        {"JO20LL", "AO20LL", (180 - 2 * (50 + 28.75 / 60)) * 111.2, 8790},
        {"JO20LL", "IO91WM", 374.0245, 375},
        {"KN22IB", "JO20LL", 1775.0998, 1776},
        {"EM13NA", "EM15FL", 280.1480, 281},
        {"JO62QM", "KN05OA", 1011.2075, 1012},
        {"IO91WM", "JN45LL", 946.9828, 947},
        {"JO20AA", "JO20XA", 136.9363, 137},  // east-west along a parallel is not the great circle
        {"AP00AA", "RP99XX", 1107.3733, 1108},  // across the 180th meridian, the short way
        {"jo20ll", "io91wm", 374.0245, 375},    // lower case as typed
        {"JO20", "JO20LL", 0.0, 1},             // a 4-character locator is its LL sub-square
    };
    for (const Pair& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.to);
        const auto there = contest::Region1(c.from, c.to);
        ASSERT_TRUE(there.has_value());
        EXPECT_NEAR(there->km, c.km, 5e-4);
        EXPECT_EQ(there->points, c.points);
        const auto back = contest::Region1(c.to, c.from);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->points, c.points);
    }
}

TEST(Region1, RefusesWhatIsNoLocator)
{
    for (const char* bad : {"", "JO2", "ZZ99ZZ", "JO20L1"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(contest::Region1(bad, "JO20LL").has_value());
        EXPECT_FALSE(contest::Region1("JO20LL", bad).has_value());
    }
}

TEST(Region1, AntipodesGiveHalfTheCircle)
{
    // (lat, lon) and (-lat, lon + 180): 180 degrees of arc whatever the rounding.
    const contest::Region1Distance d = contest::Region1Between(33.5, -96.5, -33.5, 83.5);
    EXPECT_NEAR(d.km, 180 * 111.2, 1e-6);
    EXPECT_EQ(d.points, 20017);
}

}  // namespace
