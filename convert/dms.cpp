#include "dms.h"

// Relative, so that this module builds together with the geo sources alone,
// whatever the include path.
#include "../geo/extended.h"

#include <cmath>
#include <cstdint>

using geo::detail::Ext;
using geo::detail::Store;

double DMSToDegrees(double degrees, double minutes, double seconds)
{
    const double m = Store(minutes / 60.0L);
    const double s = Store(seconds / 60.0L / 60.0L);
    return Store(Ext(degrees) + m + s);
}

namespace {
// Right-aligned in a field of at least 2 characters.
std::string Field(std::int64_t n)
{
    std::string text = std::to_string(n);
    return text.size() < 2 ? " " + text : text;
}
}  // namespace

std::string DegreesToDMS(double value)
{
    const Ext whole = std::trunc(Ext(value));
    // NaN fails this test too.
    if (!(whole >= INT32_MIN && whole <= INT32_MAX))
        throw geo::RunError(geo::kRangeCheck);
    std::int64_t d = static_cast<std::int64_t>(whole);
    const double f = Store(Ext(value) - whole);
    const Ext minutes = Ext(f) * 60;
    std::int64_t m = static_cast<std::int64_t>(std::trunc(minutes));
    // nearbyint rounds halves to even in the default rounding mode.
    std::int64_t s = static_cast<std::int64_t>(std::nearbyint((minutes - Ext(m)) * 60));

    const int away = value < 0 ? -1 : 1;
    if (s == 60 * away) {
        s = 0;
        m += away;
    }
    if (m == 60 * away) {
        m = 0;
        d += away;
        if (d < INT32_MIN || d > INT32_MAX)
            throw geo::RunError(geo::kRangeCheck);
    }
    return Field(d) + "\u00BA " + Field(m) + "' " + Field(s) + "\"";
}
