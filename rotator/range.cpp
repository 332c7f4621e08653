/*
 * Classifies a rotator's azimuth range, checks the user's limits against it and plans a turn
 * inside what remains. UsableRange builds on CheckUserLimits, and PlanTurn works inside the range
 * it is handed: it checks its numbers first, then leaves the choice of position to PositionFor.
 */
#include "rotator/range.h"

#include <algorithm>
#include <cmath>

namespace rotator {

namespace {
// Ranges come from a text protocol with a few decimals.
bool Near(double a, double b) { return std::fabs(a - b) < 0.01; }
}  // namespace

RangeKind KindOf(const Limits& azimuth)
{
    // Tested before Overlap: 360.005 counts as 360 here, but is also above 360.
    if (Near(azimuth.min, 0) && Near(azimuth.max, 360))
        return RangeKind::Full;
    if (Near(azimuth.min, -180) && Near(azimuth.max, 180))
        return RangeKind::SouthStop;
    if (Near(azimuth.min, 0) && azimuth.max > 360)
        return RangeKind::Overlap;
    return RangeKind::Other;
}

LimitsCheck CheckUserLimits(const Limits& user, const Limits& rotator)
{
    if (!std::isfinite(user.min) || !std::isfinite(user.max) || user.min >= user.max)
        return LimitsCheck::Inverted;
    if (user.min < rotator.min || user.max > rotator.max)
        return LimitsCheck::BeyondRotator;
    return LimitsCheck::Fine;
}

Limits UsableRange(const std::optional<Limits>& user, const Limits& rotator)
{
    if (!user || CheckUserLimits(*user, rotator) == LimitsCheck::Inverted)
        return rotator;
    // User limits of 90 to 400 on a 0 to 360 rotator become 90 to 360; 400 to 500 would leave 400
    // to 360, so the rotator's own range is returned.
    const Limits cut{std::max(user->min, rotator.min), std::min(user->max, rotator.max)};
    return cut.min < cut.max ? cut : rotator;
}

TurnPlan PlanTurn(double trueAzimuth, double offset, const Limits& usable, std::optional<double> current)
{
    TurnPlan plan;
    if (!std::isfinite(trueAzimuth) || !std::isfinite(offset)) {
        plan.refusal = TurnPlan::Refusal::NotANumber;
        return plan;
    }
    plan.position = PositionFor(trueAzimuth, offset, usable, current);
    if (!plan.position)
        plan.refusal = TurnPlan::Refusal::BeyondRange;
    return plan;
}

}  // namespace rotator
