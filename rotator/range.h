#pragma once
// The rotator's own range as it reports it on connecting, the user's
// narrower limits checked against it, and the path a turn takes inside what
// is left. Plain values and verdicts: the window makes the texts.
#include "rotator/heading.h"

#include <optional>

namespace rotator {

struct RotatorRange {
    Limits azimuth;             // the rotator's own degrees
    Limits elevation{0, 0};     // degrees above the horizon; 0 to 0 when it has none
    bool HasElevation() const { return elevation.max > elevation.min; }
};

// The ranges rotators come with: 0 to 360, -180 to 180 (a south stop: the
// cable's end points south) and 0 to 450 or wider from 0 (an overlap past
// north); anything else is named by its two ends.
enum class RangeKind { Full, SouthStop, Overlap, Other };
RangeKind KindOf(const Limits& azimuth);

// The user's own limits, in the rotator's degrees, against the rotator's range.
enum class LimitsCheck { Fine, Inverted, BeyondRotator };
LimitsCheck CheckUserLimits(const Limits& user, const Limits& rotator);

// What turns may use: the rotator's range narrowed by the user's limits.
// Limits that reach beyond the range are cut to it; limits that are inverted
// or lie wholly outside it are not used at all.
Limits UsableRange(const std::optional<Limits>& user, const Limits& rotator);

// The path rule: the position that points the antenna to `trueAzimuth`
// while staying inside `usable` (see PositionFor: in an overlap, the one
// nearer where the rotator stands, so the shorter turn), or why there is none.
struct TurnPlan {
    enum class Refusal { None, NotANumber, BeyondRange };
    std::optional<double> position;
    Refusal refusal = Refusal::None;
};
TurnPlan PlanTurn(double trueAzimuth, double offset, const Limits& usable, std::optional<double> current);

}  // namespace rotator
