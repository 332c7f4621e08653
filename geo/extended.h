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

// Truncation toward zero of a value of magnitude below 2^63. FISTTP (SSE3)
// truncates whatever the x87 rounding mode is; truncl, floorl and the plain
// conversion all switch the control word to get there, which costs a few
// hundred cycles on some processors. Processors without SSE3 take that way.
inline std::int64_t TruncToInt64(Ext x) {
    static const bool fisttp = __builtin_cpu_supports("sse3");
    if (__builtin_expect(!fisttp, 0)) return static_cast<std::int64_t>(x);
    std::int64_t result;
    __asm__("fisttpll %0" : "=m"(result) : "t"(x) : "st");
    return result;
}

// Whole part toward zero, as a floating value (std::trunc, sign of zero
// included). From 2^63 on every value is whole already.
inline Ext Int(Ext x) {
    if (__builtin_expect(!(std::fabs(x) < 0x1p63L), 0)) return x;
    return std::copysign(static_cast<Ext>(TruncToInt64(x)), x);
}

// Largest whole number not above x (std::floor).
inline Ext Floor(Ext x) {
    const Ext whole = Int(x);
    return whole > x ? whole - 1 : whole;
}

// Truncation toward zero to a signed 32-bit integer. Beyond the 64-bit range
// the conversion itself is invalid; beyond 32 bits it fails the range check.
inline std::int32_t Trunc(Ext x) {
    // -2^63 itself still converts, and then fails the range check.
    if (__builtin_expect(!(std::fabs(x) < 0x1p63L), 0)) Fail(x == -0x1p63L ? kRangeCheck : kInvalidOperation);
    const std::int64_t whole = TruncToInt64(x);
    if (whole < INT32_MIN || whole > INT32_MAX) Fail(kRangeCheck);
    return static_cast<std::int32_t>(whole);
}

inline std::int32_t AddChecked(std::int32_t a, std::int32_t b) {
    std::int32_t sum;
    if (__builtin_add_overflow(a, b, &sum)) Fail(kIntegerOverflow);
    return sum;
}

}  // namespace geo::detail
