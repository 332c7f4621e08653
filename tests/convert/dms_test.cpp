#include "convert/dms.h"
#include "geo/runerror.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Builds the text from its three fields, so each case reads as in a table of fields.
std::string Dms(const char* degrees, const char* minutes, const char* seconds)
{
    return std::string(degrees) + "\u00BA " + minutes + "' " + seconds + "\"";
}

TEST(DegreesToDMS, Fields)
{
    struct Case {
        double value;
        std::string text;
    };
    const Case cases[] = {
        // Seconds computed just short of 60 carry into the minutes.
        {33.016666666666666666667, Dms("33", " 1", " 0")},
        {96.892, Dms("96", "53", "31")},
        {5.25, Dms(" 5", "15", " 0")},
        {100.5, Dms("100", "30", " 0")},
        {12.345678, Dms("12", "20", "44")},
        {0, Dms(" 0", " 0", " 0")},
        // Negative: each non-zero part signed; between -1 and 0 the sign is on the minutes.
        {-0.5, Dms(" 0", "-30", " 0")},
        {-96.866666666666666666667, Dms("-96", "-52", " 0")},
        {-12.345678, Dms("-12", "-20", "-44")},
        {-0.001, Dms(" 0", " 0", "-4")},
        // Exact halves of a second round to even (52.5 and 37.5 seconds).
        {0.03125, Dms(" 0", " 1", "52")},
        {0.09375, Dms(" 0", " 5", "38")},
        // Rounding to 60 seconds and then 60 minutes carries on into the degrees.
        {89.9999, Dms("90", " 0", " 0")},
        {-89.9999, Dms("-90", " 0", " 0")},
        {-0.99999, Dms("-1", " 0", " 0")},
        {59.0 / 60 + 59.4 / 3600, Dms(" 0", "59", "59")},
        // The whole degrees just fit 32 bits.
        {2147483647.5, Dms("2147483647", "30", " 0")},
        {-2147483648.25, Dms("-2147483648", "-15", " 0")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DegreesToDMS(c.value), c.text) << c.value;
}

TEST(DegreesToDMS, DegreesBeyond32BitsAreARangeError)
{
    const double values[] = {2147483648.0, -2147483649.0, 1e300, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             // Fits, but the carry would take it to 2^31.
                             2147483647.9999999};
    for (double value : values) {
        try {
            const std::string text = DegreesToDMS(value);
            ADD_FAILURE() << value << " gave " << text;
        } catch (const geo::RunError& e) {
            EXPECT_STREQ(e.what(), "Range check error") << value;
        }
    }
}

TEST(DMSToDegrees, SumsWithoutRangeTests)
{
    struct Case {
        double degrees, minutes, seconds, expected;
    };
    const Case cases[] = {
        {33, 1, 0, 33.016666666666666666667},
        {96, 52, 0, 96.866666666666666666667},
        {0, 90, 0, 1.5},
        {10, 75, 0, 11.25},
        {0, 0, 3600, 1},
        {1, 2, 3, 1.0341666666666666666667},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DMSToDegrees(c.degrees, c.minutes, c.seconds), c.expected)
            << c.degrees << " " << c.minutes << " " << c.seconds;
}

TEST(DMSToDegrees, OverflowIsAnError)
{
    try {
        const double value = DMSToDegrees(1.79e308, 1.79e308, 0);
        ADD_FAILURE() << "gave " << value;
    } catch (const geo::RunError& e) {
        EXPECT_STREQ(e.what(), "Floating point overflow");
    }
}

}  // namespace
