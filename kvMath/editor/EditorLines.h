#pragma once

#include "kvMath/core/Strings.h"

class QTextDocument;

namespace kv {

// The editor's text as the model's line list: one 8-bit Windows-1252 line per
// line of the editor. A final empty line is not counted (text that ends with a
// line break has no line after it); empty lines before it are.
//
// Clear and Add are the host's loading steps, not the user's edits: like
// loading a file they start a new undo history. A line break inside an added
// line starts a new line, as in any text editor.
class TEditorLines : public TStrings {
public:
    explicit TEditorLines(QTextDocument& document) : FDocument(document) {}

    int Count() const override;
    std::string Strings(int index) const override;
    void Clear() override;
    void Add(const std::string& line) override;

private:
    template <class TEdit>
    void EditOutsideUndo(TEdit edit);

    QTextDocument& FDocument;
};

} // namespace kv
