#include "kvMath/editor/Windows1252.h"

#include <array>

namespace {

// 0x80 to 0x9F; the rest of the code page is Latin-1. The five undefined bytes
// map to the C1 controls of the same value.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return HighControls[byte - 0x80];
    return byte;
}

// The byte of a code point, or none.
std::optional<char> ToByte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < HighControls.size(); ++i)
        if (HighControls[i] == c)
            return static_cast<char>(0x80 + i);
    return std::nullopt;
}

// A surrogate pair starts at i: one character in two UTF-16 units. A lone
// surrogate counts as a character of its own.
bool IsPairAt(QStringView text, qsizetype i)
{
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
}

// Walks the text one code point at a time, while visit returns true.
template <class TVisit>
void ForEachCodePoint(QStringView text, TVisit visit)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (IsPairAt(text, i)) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (!visit(c))
            return;
    }
}

} // namespace

QString FromWindows1252(std::string_view bytes)
{
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (unsigned char byte : bytes)
        *out++ = QChar(ToUnicode(byte));
    return text;
}

std::string ToWindows1252(QStringView text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    ForEachCodePoint(text, [&bytes](char32_t c) {
        bytes += ToByte(c).value_or(UnencodableByte);
        return true;
    });
    return bytes;
}

std::optional<TUnencodable> FirstUnencodable(QStringView text)
{
    std::optional<TUnencodable> found;
    int column = 0;
    ForEachCodePoint(text, [&](char32_t c) {
        ++column;
        if (ToByte(c))
            return true;
        found = TUnencodable{column, c};
        return false;
    });
    return found;
}

qsizetype IndexOfColumn(QStringView line, qsizetype column)
{
    qsizetype index = 0;
    for (; column > 0 && index < line.size(); --column)
        index += IsPairAt(line, index) ? 2 : 1;
    return index;
}

qsizetype ColumnOfIndex(QStringView line, qsizetype index)
{
    qsizetype column = 0;
    for (qsizetype i = 0; i < index && i < line.size(); ++column)
        i += IsPairAt(line, i) ? 2 : 1;
    return column;
}
