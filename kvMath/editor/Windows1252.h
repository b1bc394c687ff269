#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <string>
#include <string_view>

namespace kv {

// The model's text is 8-bit Windows-1252 (kvMath/core/Windows1252.h), the
// editor's is Unicode: the conversions between the two.

// Each byte becomes one character.
QString FromWindows1252(std::string_view bytes);

// Each character as the user sees it (a code point, so a surrogate pair too)
// becomes one byte; a character the code page cannot hold becomes
// UnencodableByte, so byte positions stay the user's columns.
std::string ToWindows1252(QStringView text);

// ASCII's own "substitute" control: no model line holds it meaningfully, and
// the compiler rejects it in every state outside a comment (it is no blank,
// letter, digit, sign, operator or syntax character), so a character that
// cannot be saved makes its line fail to build exactly where the user sees it.
inline constexpr char UnencodableByte = '\x1A';

// The first character the code page cannot hold: its 1-based column and its
// code point.
struct TUnencodable {
    int Column = 0;
    char32_t Character = 0;
};
std::optional<TUnencodable> FirstUnencodable(QStringView text);

// A line's byte positions are its code points, the editor's are UTF-16 units:
// the index of the code point at a 0-based column (the line's end past its
// last), and the column of a UTF-16 index.
qsizetype IndexOfColumn(QStringView line, qsizetype column);
qsizetype ColumnOfIndex(QStringView line, qsizetype index);

} // namespace kv
