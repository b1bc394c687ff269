#pragma once

#include "kvMath/core/Export.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kv KV_API {

// Number text. Nothing here raises but std::bad_alloc from FormatGeneral.

// The general number format: rounded to `digits` significant digits (1 to 21),
// trailing zeros dropped; fixed notation from 0.0001 up to below 10^digits in
// magnitude, otherwise the first digit, the separator and any further digits,
// "E" and the exponent (a minus sign when negative, no plus, no leading zeros).
// Zero is "0"; infinities and NaN are "INF", "-INF" and "NAN".
std::string FormatGeneral(long double value, int digits = 15, char separator = '.');

// The one decimal parser: a whole text as [sign] digits [separator digits]
// [e|E [sign] digits], rounded to the nearest 80-bit value (a denormal or 0
// below the normal range), whatever the process locale. False for any other
// text, or beyond the 80-bit range; value is then unchanged. Equation literals
// pass the evaluator's decimal point, settings fields the user's.
bool ParseNumber(std::string_view text, long double& value, char separator = '.');

// A whole text as a decimal integer in the signed 32-bit range: an optional
// minus sign and digits, nothing else. False otherwise; value is then unchanged.
bool ParseInteger(std::string_view text, int32_t& value);

} // namespace kv
