#include "kvMath/core/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// The significant digits (trailing zeros dropped) and the decimal exponent of
// the first one, after rounding to `digits` digits.
struct TDecimal {
    std::string Digits;
    int Exponent;
};

TDecimal Round(long double magnitude, int digits)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific,
                                      digits - 1);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    TDecimal d{std::string(), std::atoi(std::string(text.substr(e + 1)).c_str())};
    for (const char c : text.substr(0, e)) {
        if (c != '.')
            d.Digits += c;
    }
    d.Digits.erase(d.Digits.find_last_not_of('0') + 1);
    return d;
}

} // namespace

std::string FormatGeneral(long double value, int digits, char separator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";
    digits = std::clamp(digits, 1, 21);
    const TDecimal d = Round(std::fabs(value), digits);
    std::string out = value < 0 ? "-" : "";
    if (d.Exponent < -4 || d.Exponent >= digits) {
        out += d.Digits[0];
        if (d.Digits.size() > 1)
            out += separator + d.Digits.substr(1);
        return out + "E" + std::to_string(d.Exponent);
    }
    if (d.Exponent < 0)
        return out + "0" + separator + std::string(static_cast<std::size_t>(-d.Exponent - 1), '0') + d.Digits;
    const auto whole = static_cast<std::size_t>(d.Exponent) + 1;
    if (d.Digits.size() <= whole)
        return out + d.Digits + std::string(whole - d.Digits.size(), '0');
    return out + d.Digits.substr(0, whole) + separator + d.Digits.substr(whole);
}

bool ParseNumber(std::string_view text, long double& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+' && (first + 1 == last || first[1] != '-'))
        ++first; // from_chars takes no plus sign
    long double parsed = 0;
    const auto result = std::from_chars(first, last, parsed);
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}
