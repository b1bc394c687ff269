#pragma once

#include "kvMath/core/Export.h"
#include "kvMath/equation/Equation.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QTextCharFormat>

#include <array>

class QTextBlock;
class QTextDocument;

namespace kv KV_API {

// A font with its colour: how the characters of one token class are shown.
struct TFont {
    QFont Font;   // face, size, weight and style
    QColor Color; // the characters' colour
    // Equal when font and colour are.
    bool operator==(const TFont&) const = default;
};

// Lays the class fonts over the editor's lines as display formats (those of
// each line's text layout), from the class strings the last build left in the
// equations; it raises nothing but std::bad_alloc. The document itself is never edited, so colouring adds no undo
// step, marks nothing modified and signals no change. A line keeps its colours
// while its text is the one they were laid for; an edited line shows the
// editor's own font until the next colouring.
//
// Qt's QSyntaxHighlighter is not used: its passes run inside an edit block of
// the document, which reports a change of the text when it closes.
class TClassHighlighter : public QObject {
    Q_OBJECT
public:
    // A highlighter of that document, which must outlive it; nothing is coloured yet.
    explicit TClassHighlighter(QTextDocument& document);

    // The format of one class, built here once per change of its font.
    void SetClassFont(TCharClass charClass, const TFont& font);
    // Colours line i by equation i's class string, every line at once.
    void Colour(const TEquations& equations);

private:
    void TextChanged(int from, int removed, int added);
    void LayFormats(QTextBlock& block, const QString& text);

    QTextDocument& FDocument;
    std::array<QTextCharFormat, 4> FFormats;
};

} // namespace kv
