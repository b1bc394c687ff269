#include "kvMath/editor/LineNumbers.h"

#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

namespace kv {

namespace {

constexpr int Padding = 4; // on each side of the numbers

} // namespace

TLineNumbers::TLineNumbers(QPlainTextEdit& editor, QWidget* parent) : QWidget(parent), FEditor(editor)
{
    setObjectName(QStringLiteral("LineNumbers"));
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    connect(&editor, &QPlainTextEdit::blockCountChanged, this, [this] {
        updateGeometry();
        update();
    });
    connect(&editor, &QPlainTextEdit::updateRequest, this, [this] { update(); });
}

// As wide as the last line's number, and never narrower than two digits.
QSize TLineNumbers::sizeHint() const
{
    const int digits = std::max(2, int(QString::number(FEditor.document()->blockCount()).size()));
    return QSize(2 * Padding + FEditor.fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits, 0);
}

// From the first line the viewport shows to the first below it; each number
// at its line's height, from where the editor puts a caret at that line.
void TLineNumbers::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(FEditor.font());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
    const QWidget& viewport = *FEditor.viewport();
    const int offset = viewport.mapTo(parentWidget(), QPoint(0, 0)).y() - y();
    for (QTextBlock block = FEditor.cursorForPosition(QPoint(0, 0)).block(); block.isValid(); block = block.next()) {
        const QRect line = FEditor.cursorRect(QTextCursor(block)).translated(0, offset);
        if (line.top() > height())
            break;
        painter.drawText(QRect(0, line.top(), width() - Padding, line.height()), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(block.blockNumber() + 1));
    }
}

} // namespace kv
