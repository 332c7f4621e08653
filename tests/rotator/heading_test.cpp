// Which rotator position turns the antenna to a true azimuth, and the
// azimuth read from the program's result texts.
#include "rotator/heading.h"
#include "rotator/rotator.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>

using rotator::Limits;
using rotator::PositionFor;

TEST(PositionFor, ShortPathWithinTheLimits)
{
    const Limits plain{0, 360};
    const Limits overlap{-180, 450};
    const Limits half{0, 180};
    const Limits southStop{-180, 180};
    struct Case {
        double azimuth, offset;
        Limits limits;
        std::optional<double> current;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {314.8, 0, plain, std::nullopt, 314.8},
        {360.0, 0, plain, std::nullopt, 0.0},
        {-45.2, 0, plain, std::nullopt, 314.8},
        // Overlap: the position nearest the antenna's, not the long way round.
        {314.8, 0, overlap, 0.0, -45.2},
        {10.0, 0, overlap, 400.0, 370.0},
        {10.0, 0, overlap, std::nullopt, 10.0},
        {200.0, 0, southStop, std::nullopt, -160.0},
        // Out of reach: refused, whatever the current position.
        {270.0, 0, half, 90.0, std::nullopt},
        {180.0, 0, half, std::nullopt, 180.0},
        // The offset: the rotator's zero points to 90° true.
        {90.0, 90, plain, std::nullopt, 0.0},
        {45.0, 90, plain, std::nullopt, 315.0},
        {45.0, 90, half, std::nullopt, std::nullopt},
        {NAN, 0, plain, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> got = PositionFor(c.azimuth, c.offset, c.limits, c.current);
        SCOPED_TRACE(testing::Message() << c.azimuth << " offset " << c.offset << " limits " << c.limits.min
                                        << ".." << c.limits.max);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got)
            EXPECT_NEAR(*got, *c.expected, 1e-9);
    }
    EXPECT_NEAR(rotator::TrueHeading(-45.2, 0), 314.8, 1e-9);
    EXPECT_NEAR(rotator::TrueHeading(315.0, 90), 45.0, 1e-9);
}

TEST(AzimuthInText, ReadsTheLastAzimuthOfAResult)
{
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"314.8°", 314.8},
        {"20.4 miles  134.7°", 134.7},
        {"32.8 km.  360.0°", 360.0},
        {"0", std::nullopt},
        {"", std::nullopt},
        {"134.7° reciprocal", std::nullopt},
        {"Invalid grid", std::nullopt},
        {"x°", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> got = rotator::AzimuthInText(QString::fromUtf8(c.text));
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
        if (got)
            EXPECT_DOUBLE_EQ(*got, *c.expected) << c.text;
    }
}
