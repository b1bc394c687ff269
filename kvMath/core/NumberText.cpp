#include "kvMath/core/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace kv {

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

// The C library's decimal conversion is correctly rounded to the 80-bit format
// and keeps results below the normal range as denormals. Given the "C" locale
// object explicitly, it ignores the process locale (a GUI's) and any thread's
// setlocale. It needs a terminated text, hence the copy in ParseNumber;
// std::from_chars for long double is no alternative here: this library's reads
// past an unterminated view and refuses denormal results.
locale_t ClassicLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    return c;
}

std::size_t SkipDigits(std::string_view t, std::size_t i)
{
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i;
    return i;
}

std::size_t SkipSign(std::string_view t, std::size_t i) { return i < t.size() && (t[i] == '+' || t[i] == '-') ? i + 1 : i; }

// [sign] (digits [separator [digits]] | separator digits) [(e|E) [sign] digits], the whole text.
bool IsDecimal(std::string_view t, char separator)
{
    std::size_t i = SkipSign(t, 0);
    const std::size_t integer = i;
    i = SkipDigits(t, i);
    bool digits = i > integer;
    if (i < t.size() && t[i] == separator) {
        const std::size_t fraction = ++i;
        i = SkipDigits(t, i);
        digits = digits || i > fraction;
    }
    if (!digits)
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        const std::size_t exponent = i = SkipSign(t, i + 1);
        i = SkipDigits(t, i);
        if (i == exponent)
            return false;
    }
    return i == t.size();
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

bool ParseNumber(std::string_view text, long double& value, char separator)
{
    if (!IsDecimal(text, separator))
        return false;
    std::string copy(text);
    std::replace(copy.begin(), copy.end(), separator, '.');
    const long double parsed = strtold_l(copy.c_str(), nullptr, ClassicLocale());
    if (!std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool ParseInteger(std::string_view text, int32_t& value)
{
    int32_t parsed = 0;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, parsed);
    if (text.empty() || error != std::errc() || end != last)
        return false;
    value = parsed;
    return true;
}

} // namespace kv
