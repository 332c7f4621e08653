// The control-word-free truncations against the library's truncl/floorl and
// the plain conversion they replace: same values bit for bit (signed zeros
// included), same errors at the same limits.
#include "geo/extended.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using geo::detail::Ext;

bool SameBits(Ext a, Ext b) { return std::memcmp(&a, &b, 10) == 0; }

// What the truncation to 32 bits did before: truncl, then range checks.
std::string ReferenceTrunc(Ext x)
{
    const Ext whole = std::trunc(x);
    if (!(whole >= -0x1p63L && whole < 0x1p63L)) return geo::kInvalidOperation;
    if (whole < INT32_MIN || whole > INT32_MAX) return geo::kRangeCheck;
    return std::to_string(static_cast<std::int32_t>(whole));
}

std::string NewTrunc(Ext x)
{
    try {
        return std::to_string(geo::detail::Trunc(x));
    } catch (const geo::RunError& e) {
        return e.what();
    }
}

std::vector<Ext> Values()
{
    const Ext inf = std::numeric_limits<Ext>::infinity();
    std::vector<Ext> values = {0.0L, 0.25L, 0.5L, 0.75L, 1.0L, 1.5L, 2.5L, 15.999999999999996L, 16.0L,
                               0.001L, 179.999L, 2147483647.0L, 2147483647.999L, 2147483648.0L,
                               2147483648.5L, 4294967296.0L, 0x1p52L + 0.5L, 0x1p62L + 0.5L,
                               0x1p63L - 1, 0x1p63L, 0x1p63L + 2, 0x1p64L, 1e300L, inf,
                               std::numeric_limits<Ext>::denorm_min(), std::numeric_limits<Ext>::min(),
                               std::nextafter(1.0L, 0.0L), std::nextafter(1.0L, 2.0L), 0x1p63L + 1};
    const std::size_t n = values.size();
    for (std::size_t i = 0; i < n; ++i) values.push_back(-values[i]);
    values.push_back(-0x1p63L - 1);
    values.push_back(std::numeric_limits<Ext>::quiet_NaN());
    // Coordinates scaled as the locator code scales them.
    for (int i = -2200; i <= 2200; i += 7) values.push_back(Ext(i) / 12.0L + Ext(i % 5) * 1e-12L);
    return values;
}

TEST(ExtendedTruncation, MatchesTheLibraryBitForBit)
{
    for (const Ext x : Values()) {
        EXPECT_TRUE(SameBits(geo::detail::Int(x), std::trunc(x)) || (std::isnan(x) && std::isnan(geo::detail::Int(x))))
            << static_cast<double>(x);
        EXPECT_TRUE(SameBits(geo::detail::Floor(x), std::floor(x)) ||
                    (std::isnan(x) && std::isnan(geo::detail::Floor(x))))
            << static_cast<double>(x);
        EXPECT_EQ(NewTrunc(x), ReferenceTrunc(x)) << static_cast<double>(x);
    }
}

}  // namespace
