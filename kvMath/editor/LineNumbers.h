#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace kv {

// The numbers of an editor's lines, in a narrow strip at its left, each level
// with its line as the editor scrolls. It reads the editor through its public
// interface only: the editor stays a plain one.
class TLineNumbers : public QWidget {
    Q_OBJECT

public:
    TLineNumbers(QPlainTextEdit& editor, QWidget* parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPlainTextEdit& FEditor;
};

} // namespace kv
