#include "rotator/heading.h"

#include <algorithm>
#include <cmath>

namespace rotator {

double Normalized(double degrees)
{
    double folded = std::fmod(degrees, 360.0);
    if (folded < 0)
        folded += 360.0;
    // fmod of a tiny negative value plus 360 rounds to 360 itself.
    return folded >= 360.0 ? 0.0 : folded;
}

double TrueHeading(double position, double offset) { return Normalized(position + offset); }

double AngleBetween(double a, double b)
{
    const double d = Normalized(a - b);
    return d > 180.0 ? 360.0 - d : d;
}

std::optional<double> PositionFor(double trueAzimuth, double offset, const Limits& limits,
                                  std::optional<double> current)
{
    if (!std::isfinite(trueAzimuth) || !std::isfinite(offset))
        return std::nullopt;
    const double base = Normalized(trueAzimuth - offset);
    // A hair of tolerance: 360.0 computed from 0.0 must not fall outside a 0..360 rotator.
    constexpr double kSlack = 1e-9;
    std::optional<double> best;
    for (int turns = -2; turns <= 2; ++turns) {
        const double candidate = base + 360.0 * turns;
        if (candidate < limits.min - kSlack || candidate > limits.max + kSlack)
            continue;
        if (!best) {
            best = candidate;
            continue;
        }
        const double reference = current ? *current : base;
        if (std::fabs(candidate - reference) < std::fabs(*best - reference))
            best = candidate;
    }
    if (best)
        best = std::clamp(*best, limits.min, limits.max);
    return best;
}

}  // namespace rotator
