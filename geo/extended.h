#pragma once
// Checked extended-precision arithmetic shared by the geodesy and locator code.
//
// The results are those of 64-bit-significand arithmetic inside one step with
// every named quantity rounded to double, and of floating-point faults that
// stop the computation instead of producing silent infinities or NaNs. On
// x86-64 with g++ long double is the x87 extended format, which is exactly
// that arithmetic; elsewhere the due-north and locator-edge results would
// silently change, so refuse to build.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "runerror.h"

static_assert(std::numeric_limits<long double>::digits == 64,
              "geo needs long double with a 64-bit significand (x87 extended)");

namespace geo::detail {

using Ext = long double;

[[noreturn]] void Fail(const char* text);
void CheckStore(Ext value);

// Rounds a step's extended result into a named double. A NaN here comes from
// an invalid operation inside the step (inf - inf, 0 * inf, ...) and a finite
// value that rounds to infinity overflows; an infinite operand carried
// through is no fault of the step.
inline double Store(Ext value) {
    const double d = static_cast<double>(value);
    if (__builtin_expect(!(std::fabs(d) <= DBL_MAX), 0)) CheckStore(value);
    return d;
}

// num / den, with the division faults raised before they happen.
inline Ext Divide(Ext num, Ext den) {
    if (__builtin_expect(den == 0, 0)) Fail(num == 0 ? kInvalidOperation : kDivisionByZero);
    return num / den;
}

inline Ext Sqrt(Ext x) {
    if (__builtin_expect(x < 0, 0)) Fail(kInvalidOperation);
    return std::sqrt(x);
}

// Whole part toward zero, as a floating value.
inline Ext Int(Ext x) { return std::trunc(x); }

// Truncation toward zero to a signed 32-bit integer. Beyond the 64-bit range
// the conversion itself is invalid; beyond 32 bits it fails the range check.
inline std::int32_t Trunc(Ext x) {
    const Ext whole = std::trunc(x);
    if (!(whole >= -0x1p63L && whole < 0x1p63L)) Fail(kInvalidOperation);
    if (whole < INT32_MIN || whole > INT32_MAX) Fail(kRangeCheck);
    return static_cast<std::int32_t>(whole);
}

inline std::int32_t AddChecked(std::int32_t a, std::int32_t b) {
    std::int32_t sum;
    if (__builtin_add_overflow(a, b, &sum)) Fail(kIntegerOverflow);
    return sum;
}

}  // namespace geo::detail
