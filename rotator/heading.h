#pragma once
// Headings between the map and the rotator: the antenna's true azimuth, the
// rotator's own position (its zero may not be north), and the rotator's
// limits, which may reach past 360° or below 0° on rotators with overlap.
#include <optional>

namespace rotator {

struct Limits {
    double min = 0;
    double max = 360;
};

// Degrees folded into [0, 360).
double Normalized(double degrees);

// The true azimuth the antenna points to when the rotator reads `position`;
// `offset` is the true azimuth of the rotator's zero.
double TrueHeading(double position, double offset);

// The smaller angle between two headings, 0 to 180.
double AngleBetween(double a, double b);

// The rotator position that points the antenna to `trueAzimuth` (short path),
// or nothing when no turn within the limits reaches it. Of the positions that
// do (360° apart on a rotator with overlap), the one nearest the current
// position when it is known, else the one in [0, 360).
std::optional<double> PositionFor(double trueAzimuth, double offset, const Limits& limits,
                                  std::optional<double> current);

}  // namespace rotator
