#pragma once

#include <string>
#include <string_view>

// The general number format: rounded to `digits` significant digits (1 to 21),
// trailing zeros dropped; fixed notation from 0.0001 up to below 10^digits in
// magnitude, otherwise the first digit, the separator and any further digits,
// "E" and the exponent (a minus sign when negative, no plus, no leading zeros).
// Zero is "0"; infinities and NaN are "INF", "-INF" and "NAN".
std::string FormatGeneral(long double value, int digits = 15, char separator = '.');

// A whole text as a decimal number with '.' as separator (an exponent allowed),
// whatever the process locale. False for anything else, or beyond the extended range.
bool ParseNumber(std::string_view text, long double& value);
