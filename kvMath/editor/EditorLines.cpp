#include "kvMath/editor/EditorLines.h"

#include "kvMath/editor/Windows1252.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <stdexcept>

namespace kv {

int TEditorLines::Count() const
{
    const int blocks = FDocument.blockCount();
    return FDocument.lastBlock().length() == 1 ? blocks - 1 : blocks; // length counts the block's end
}

std::string TEditorLines::Strings(int index) const
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return ToWindows1252(FDocument.findBlockByNumber(index).text());
}

template <class TEdit>
void TEditorLines::EditOutsideUndo(TEdit edit)
{
    FDocument.setUndoRedoEnabled(false); // also empties the history
    QTextCursor cursor(&FDocument);
    edit(cursor);
    FDocument.setUndoRedoEnabled(true);
}

void TEditorLines::Clear()
{
    EditOutsideUndo([](QTextCursor& cursor) {
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
    });
}

// Every added line ends with a line break, so an added empty line still counts.
void TEditorLines::Add(const std::string& line)
{
    QString text = FromWindows1252(line);
    text += u'\n';
    if (FDocument.lastBlock().length() > 1)
        text.prepend(u'\n');
    EditOutsideUndo([&text](QTextCursor& cursor) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
    });
}

} // namespace kv
