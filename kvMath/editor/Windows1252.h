#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <string>
#include <string_view>

// The model's text is 8-bit Windows-1252, the editor's is Unicode. All 256
// bytes have a character (the five the code page leaves undefined stand for the
// C1 controls of the same value), so any line read from a file comes back
// byte for byte.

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
