/*
 * Converts between the editor's UTF-16 text and the model's one-byte characters, and maps columns
 * to UTF-16 indexes. Encoding, searching and column counting share one pair test, so byte
 * positions and columns agree.
 */
#include "kvMath/editor/Windows1252.h"

#include "kvMath/core/Windows1252.h"

namespace kv {

namespace {

char16_t ToUnicode(unsigned char byte) { return static_cast<char16_t>(Windows1252ToUnicode(byte)); }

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
            // Steps onto the low half; the loop's own increment then passes it.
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
    // Unsigned, so bytes from 0x80 up don't turn negative where char is signed.
    for (unsigned char byte : bytes)
        *out++ = QChar(ToUnicode(byte));
    return text;
}

std::string ToWindows1252(QStringView text)
{
    std::string bytes;
    // Enough for the whole result: a code point takes at least one unit and gives one byte.
    bytes.reserve(static_cast<std::size_t>(text.size()));
    ForEachCodePoint(text, [&bytes](char32_t c) {
        bytes += UnicodeToWindows1252(c).value_or(UnencodableByte);
        return true;
    });
    return bytes;
}

std::optional<TUnencodable> FirstUnencodable(QStringView text)
{
    std::optional<TUnencodable> found;
    int column = 0;
    ForEachCodePoint(text, [&](char32_t c) {
        // Counted before the test, which makes the column 1-based.
        ++column;
        if (UnicodeToWindows1252(c))
            return true;
        found = TUnencodable{column, c};
        return false;
    });
    return found;
}

qsizetype IndexOfColumn(QStringView line, qsizetype column)
{
    qsizetype index = 0;
    // With a pair followed by "b", column 1 gives index 2; a column of zero or less gives 0.
    for (; column > 0 && index < line.size(); --column)
        index += IsPairAt(line, index) ? 2 : 1;
    return index;
}

qsizetype ColumnOfIndex(QStringView line, qsizetype index)
{
    qsizetype column = 0;
    // An index inside a pair counts the whole pair: index 1 of a leading pair gives column 1, as
    // index 2 does.
    for (qsizetype i = 0; i < index && i < line.size(); ++column)
        i += IsPairAt(line, i) ? 2 : 1;
    return column;
}

} // namespace kv
