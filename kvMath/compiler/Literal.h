#pragma once

#include <string_view>

// Converts a number token (optional sign, digits, decimal point, exponent) to an
// 80-bit float, whatever the process locale. False when the value lies beyond the
// extended range; a value below it becomes a denormal or zero, as arithmetic would.
bool ParseLiteral(std::string_view text, char decimalPoint, long double& value);
