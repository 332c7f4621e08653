#pragma once
// The run-time errors of the computation core. Callers show what() to the user
// as it stands, so the texts are fixed.
#include <stdexcept>

namespace geo {

class RunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kInvalidOperation = "Invalid floating point operation";
inline constexpr const char* kDivisionByZero = "Floating point division by zero";
inline constexpr const char* kFloatOverflow = "Floating point overflow";
inline constexpr const char* kRangeCheck = "Range check error";
inline constexpr const char* kIntegerOverflow = "Integer overflow";

}  // namespace geo
