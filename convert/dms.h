#pragma once
// Degrees/minutes/seconds and decimal degrees, as the converter window shows them.
#include <string>

// Decimal degrees of a D/M/S triple. No range test: minutes and seconds of 60
// or more simply add up (10, 75, 0 gives 11.25).
double DMSToDegrees(double degrees, double minutes, double seconds);

// "DDº MM' SS\"" with each field right-aligned in at least 2 characters and
// each non-zero part carrying the value's sign. Seconds are rounded to the
// nearest whole second (halves to even); a rounding that reaches 60 seconds,
// and then 60 minutes, carries into the next field.
// UTF-8; "º" is U+00BA; out-of-range degrees throw geo's "Range check error".
std::string DegreesToDMS(double value);
