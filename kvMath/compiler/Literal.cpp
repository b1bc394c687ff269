/*
 * Parses number tokens with strtold_l under a fixed "C" locale that is created once.
 */
#include "kvMath/compiler/Literal.h"

#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

locale_t ClassicLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    return c;
}

} // namespace

bool ParseLiteral(std::string_view text, char decimalPoint, long double& value)
{
    std::string s(text);
    for (char& c : s) {
        if (c == decimalPoint)
            c = '.';
    }
    value = strtold_l(s.c_str(), nullptr, ClassicLocale());
    // Overflow gives infinity, so 1e5000 returns false with value already overwritten.
    return std::isfinite(value);
}
