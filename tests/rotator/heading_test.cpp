// Which rotator position turns the antenna to a true azimuth, and the
// azimuth read from the program's result texts.
#include "rotator/heading.h"
#include "rotator/profile.h"
#include "rotator/range.h"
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

// The path rule for the three common ranges, with the rotator standing at
// different places: the way that stays inside, in the overlap the shorter.
TEST(PlanTurn, TheThreeRangesFromWhereTheRotatorStands)
{
    using Refusal = rotator::TurnPlan::Refusal;
    const Limits full{0, 360};
    const Limits southStop{-180, 180};
    const Limits overlap{0, 450};
    struct Case {
        Limits range;
        double azimuth;
        std::optional<double> current;
        std::optional<double> position;
        Refusal refusal;
    };
    const Case cases[] = {
        // 0..360: one way only, through south, whatever the distance.
        {full, 350, 10.0, 350.0, Refusal::None},
        {full, 10, 350.0, 10.0, Refusal::None},
        // -180..180: north lies inside, south is the stop.
        {southStop, 350, 10.0, -10.0, Refusal::None},
        {southStop, 190, 170.0, -170.0, Refusal::None},
        {southStop, 180, std::nullopt, 180.0, Refusal::None},
        // 0..450: past north into the overlap when that is shorter...
        {overlap, 30, 350.0, 390.0, Refusal::None},
        {overlap, 80, 440.0, 440.0, Refusal::None},
        // ...and back when that is.
        {overlap, 30, 100.0, 30.0, Refusal::None},
        {overlap, 100, 420.0, 100.0, Refusal::None},
        {overlap, 350, 5.0, 350.0, Refusal::None},
        {full, NAN, std::nullopt, std::nullopt, Refusal::NotANumber},
        {Limits{0, 180}, 200, 90.0, std::nullopt, Refusal::BeyondRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.azimuth << " in " << c.range.min << ".." << c.range.max << " from "
                                        << (c.current ? *c.current : -999));
        const rotator::TurnPlan plan = rotator::PlanTurn(c.azimuth, 0, c.range, c.current);
        EXPECT_EQ(plan.refusal, c.refusal);
        ASSERT_EQ(plan.position.has_value(), c.position.has_value());
        if (plan.position)
            EXPECT_NEAR(*plan.position, *c.position, 1e-9);
    }
}

TEST(RotatorRange, KindsAndTheUsersLimits)
{
    using rotator::KindOf;
    using rotator::RangeKind;
    EXPECT_EQ(KindOf({0, 360}), RangeKind::Full);
    EXPECT_EQ(KindOf({-180, 180}), RangeKind::SouthStop);
    EXPECT_EQ(KindOf({0, 450}), RangeKind::Overlap);
    EXPECT_EQ(KindOf({0, 540}), RangeKind::Overlap);
    EXPECT_EQ(KindOf({-180, 450}), RangeKind::Other);
    EXPECT_EQ(KindOf({0, 180}), RangeKind::Other);

    using rotator::LimitsCheck;
    struct Case {
        std::optional<Limits> user;
        LimitsCheck check;
        Limits usable;
    };
    const Limits rotatorRange{-180, 180};
    const Case cases[] = {
        {std::nullopt, LimitsCheck::Fine, {-180, 180}},
        {Limits{-90, 90}, LimitsCheck::Fine, {-90, 90}},
        {Limits{-90, 400}, LimitsCheck::BeyondRotator, {-90, 180}},
        {Limits{200, 300}, LimitsCheck::BeyondRotator, {-180, 180}},  // wholly outside
        {Limits{90, -90}, LimitsCheck::Inverted, {-180, 180}},
        {Limits{10, 10}, LimitsCheck::Inverted, {-180, 180}},
    };
    for (const Case& c : cases) {
        if (c.user) {
            SCOPED_TRACE(testing::Message() << c.user->min << ".." << c.user->max);
            EXPECT_EQ(rotator::CheckUserLimits(*c.user, rotatorRange), c.check);
        }
        const Limits usable = rotator::UsableRange(c.user, rotatorRange);
        EXPECT_EQ(usable.min, c.usable.min);
        EXPECT_EQ(usable.max, c.usable.max);
    }
}

TEST(Headings, AngleBetweenAndLongPath)
{
    EXPECT_DOUBLE_EQ(rotator::AngleBetween(359, 1), 2);
    EXPECT_DOUBLE_EQ(rotator::AngleBetween(1, 359), 2);
    EXPECT_DOUBLE_EQ(rotator::AngleBetween(10, 190), 180);
    EXPECT_DOUBLE_EQ(rotator::AngleBetween(-10, 370), 20);
    EXPECT_DOUBLE_EQ(rotator::LongPath(314.8), 134.8);
    EXPECT_DOUBLE_EQ(rotator::LongPath(180), 0);
}

TEST(Profiles, TheBandDecidesWhichRotatorTurns)
{
    EXPECT_EQ(rotator::BandList(QStringLiteral("2m, 6M;  70 cm 23cm 2m")),
              (QStringList{"2m", "6m", "70cm", "23cm"}));
    EXPECT_TRUE(rotator::BandList(QStringLiteral(" , ")).isEmpty());
    const QList<QStringList> profiles = {{"2m", "6m"}, {"70cm"}, {}, {"70cm", "23cm"}};
    struct Case {
        const char* band;
        int profile;
    };
    const Case cases[] = {
        {"2m", 0}, {"2M", 0}, {"6m", 0}, {"70cm", 1}, {"70 CM", 1}, {"23cm", 3}, {"10m", -1}, {"", -1}, {"  ", -1},
        // Frequencies, as contest loggers send them (MHz) and as people write them.
        {"144", 0}, {"144.300", 0}, {"50.313", 0}, {"432 MHz", 1}, {"1296", 3}, {"1.2 GHz", 3}, {"14.074", -1},
        {"2 meters", 0}, {"1000", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rotator::ProfileForBand(profiles, QString::fromLatin1(c.band)), c.profile) << c.band;
    EXPECT_EQ(rotator::ProfileGroup(0), QStringLiteral("rotator"));
    EXPECT_EQ(rotator::ProfileGroup(1), QStringLiteral("rotator2"));
}
