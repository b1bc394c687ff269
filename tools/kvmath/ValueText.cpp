/*
 * Turns complex values and strings into output text: numbers go through FormatGeneral with the
 * caller's digits, while the string helpers quote and escape for JSON and CSV.
 */
#include "tools/kvmath/ValueText.h"

#include "kvMath/core/NumberText.h"

#include <cstdio>

namespace kv {

std::string PairText(const TComplex& value, int digits)
{
    return '(' + FormatGeneral(value.Real, digits) + ',' + FormatGeneral(value.Imag, digits) + ')';
}

std::string PlainText(const TComplex& value, int digits)
{
    const std::string real = FormatGeneral(value.Real, digits);
    // Negative zero also equals 0, so it prints no imaginary part; a NaN does not, and is kept.
    if (value.Imag == 0)
        return real;
    const std::string imag = FormatGeneral(value.Imag, digits);
    // A negative imag brings its own sign, so 2 and -3 give "2-3j".
    return real + (imag.starts_with('-') ? "" : "+") + imag + 'j';
}

std::string JsonValue(const TComplex& value, int digits)
{
    if (value.Imag == 0)
        return FormatGeneral(value.Real, digits);
    return "{\"re\": " + FormatGeneral(value.Real, digits) + ", \"im\": " + FormatGeneral(value.Imag, digits) + '}';
}

std::string JsonString(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            // Without the cast, bytes from 0x80 up would be negative where char is signed and get
            // escaped here.
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

std::string CsvField(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + '"';
}

} // namespace kv
