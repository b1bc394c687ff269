/*
 * Converts text between the user's encoding and the model's Windows-1252. The constructor decides
 * once whether to convert, and both directions follow that flag, so a session stays consistent.
 * ToModel is strict and stops at the first character it cannot convert, while FromModel turns each
 * byte into one character and reports no errors.
 */
#include "tools/kvmath/LocaleText.h"

#include "kvMath/core/Windows1252.h"

#include <clocale>
#include <cstdio>
#include <langinfo.h>
#include <locale.h>

namespace kv {

namespace {

// The encoding of the user's locale (LC_ALL, LC_CTYPE, LANG), asked without
// changing the process's own locale, which number text must not follow.
bool LocaleIsUtf8()
{
    // The empty name makes newlocale read the user's environment. If that names a locale the
    // system lacks, the result is null and bytes pass unconverted.
    const locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (!user)
        return false;
    // Copied into a string because the returned pointer may not outlive the locale freed next.
    const std::string codeset = nl_langinfo_l(CODESET, user);
    freelocale(user);
    return codeset == "UTF-8";
}

// The code point starting at text[at] and its length in bytes; length 0 for
// bytes that are no well-formed UTF-8 (overlong forms and surrogates included).
std::pair<char32_t, std::size_t> DecodeUtf8(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return {lead, 1};
    // The lead byte gives the length; a stray continuation byte (0x80 to 0xBF) gets 0. The mask
    // below keeps the lead's payload bits: for C3 A9 the length is 2, C3 & 1F is 3, and 3 << 6 |
    // 29 is E9, the letter é.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || at + length > text.size() || lead > 0xF4)
        return {0, 0};
    char32_t c = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return {0, 0};
        c = c << 6 | (next & 0x3F);
    }
    // Indexed by length: the smallest code point that needs that many bytes. C0 80 decodes to 0,
    // below 0x80, and is refused as overlong.
    constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < Smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {0, 0};
    return {c, length};
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Three bytes are enough, since each Windows-1252 character lies below U+10000. The euro
        // sign, U+20AC, becomes E2 82 AC.
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Hex(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

} // namespace

// With --raw the locale is not even asked.
TLocaleText::TLocaleText(bool raw) : FConvert(!raw && LocaleIsUtf8()) {}

std::string TLocaleText::ToModel(std::string_view line) const
{
    if (!FConvert)
        return std::string(line);
    std::string bytes;
    int column = 1;
    // The column moves by one for each character while the position moves by its bytes, so an
    // error after "é" is at column 2, not 3.
    for (std::size_t at = 0; at < line.size(); ++column) {
        const auto [c, length] = DecodeUtf8(line, at);
        if (length == 0)
            throw TLocaleTextError{column, "the byte 0x" + Hex(static_cast<unsigned char>(line[at]), 2) +
                                               " is not UTF-8 text (--raw reads bytes as they are)"};
        const auto byte = UnicodeToWindows1252(c);
        if (!byte)
            throw TLocaleTextError{column, "the character \"" + std::string(line.substr(at, length)) + "\" (U+" +
                                               Hex(c, 4) + ") cannot be held in a model, whose text is Windows-1252"};
        bytes += *byte;
        at += length;
    }
    return bytes;
}

std::string TLocaleText::FromModel(std::string_view text) const
{
    if (!FConvert)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (const char byte : text)
        AppendUtf8(out, Windows1252ToUnicode(static_cast<unsigned char>(byte)));
    return out;
}

} // namespace kv
