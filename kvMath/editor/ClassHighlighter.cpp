#include "kvMath/editor/ClassHighlighter.h"

#include "kvMath/editor/Windows1252.h"
#include "kvMath/equation/Equation.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace kv {

namespace {

// What a line was coloured from: the classes hold only for this very text.
struct TColouredLine : QTextBlockUserData {
    TColouredLine(QString text, std::string classes) : Text(std::move(text)), Classes(std::move(classes)) {}
    QString Text;
    std::string Classes;
};

std::size_t FormatIndex(char classDigit) { return static_cast<std::size_t>(classDigit - ccRemark); }

bool IsClass(char classDigit) { return classDigit >= ccRemark && classDigit <= ccNumber; }

} // namespace

TClassHighlighter::TClassHighlighter(QTextDocument& document) : QObject(&document), FDocument(document)
{
    connect(&FDocument, &QTextDocument::contentsChange, this, &TClassHighlighter::TextChanged);
}

void TClassHighlighter::SetClassFont(TCharClass charClass, const TFont& font)
{
    QTextCharFormat& format = FFormats[FormatIndex(charClass)];
    format = QTextCharFormat();
    format.setFont(font.Font, QTextCharFormat::FontPropertiesAll);
    format.setForeground(font.Color);
}

void TClassHighlighter::Colour(const TEquations& equations)
{
    int line = 0;
    for (QTextBlock block = FDocument.firstBlock(); block.isValid(); block = block.next(), ++line) {
        const TEquation* equation = equations.Items(line);
        const QString text = block.text();
        block.setUserData(equation ? new TColouredLine(text, equation->CharClasses()) : nullptr);
        LayFormats(block, text);
    }
    // One relayout for all lines; outside an edit block this signals nothing.
    FDocument.markContentsDirty(0, FDocument.characterCount());
}

// Runs while the document reports an edit: the edited lines lose the colours
// that no longer fit them (and get them back when an undo restores the text).
void TClassHighlighter::TextChanged(int from, int /*removed*/, int added)
{
    const QTextBlock last = FDocument.findBlock(from + added);
    for (QTextBlock block = FDocument.findBlock(from); block.isValid(); block = block.next()) {
        LayFormats(block, block.text());
        if (block == last)
            break;
    }
}

// One format per run of equal classes; a character without a class (past the
// point where a build stopped) keeps the editor's font.
void TClassHighlighter::LayFormats(QTextBlock& block, const QString& text)
{
    QList<QTextLayout::FormatRange> ranges;
    const auto* coloured = static_cast<const TColouredLine*>(block.userData());
    if (coloured && coloured->Text == text) {
        qsizetype index = 0;
        char previous = 0;
        for (char c : coloured->Classes) {
            if (index >= text.size())
                break;
            const qsizetype next = index + IndexOfColumn(QStringView(text).mid(index), 1);
            if (IsClass(c) && c == previous)
                ranges.back().length = static_cast<int>(next - ranges.back().start);
            else if (IsClass(c))
                ranges.append({static_cast<int>(index), static_cast<int>(next - index), FFormats[FormatIndex(c)]});
            previous = c;
            index = next;
        }
    }
    if (ranges.isEmpty() && block.layout()->formats().isEmpty())
        return;
    block.layout()->setFormats(ranges);
}

} // namespace kv
