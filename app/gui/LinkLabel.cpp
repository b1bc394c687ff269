/*
 * Makes a label act as a link by pairing a left press with a release inside it, or by taking a
 * key, and then emitting Clicked. Focus events record whether the keyboard brought the focus, and
 * paintEvent reads that to decide on the frame.
 */
#include "app/gui/LinkLabel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace kv {

TLinkLabel::TLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    QFont underlined; // only the underline is set: the rest comes from the parent
    underlined.setUnderline(true);
    setFont(underlined);
    QPalette blue; // likewise only the text colour
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(blue);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void TLinkLabel::mousePressEvent(QMouseEvent* event)
{
    FPressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release here even when the pointer has left the label, so dragging off before
    // letting go cancels the click.
    const bool click = FPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    FPressed = false;
    QLabel::mouseReleaseEvent(event);
    // Emitted last, when the press is already cleared and the base class has finished.
    if (click)
        emit Clicked();
}

void TLinkLabel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit Clicked();
        // Skipping the base class keeps the key from passing on to the parent.
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void TLinkLabel::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    FKeyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    QLabel::focusInEvent(event);
    // The frame depends on the flag, so a change needs a repaint.
    update();
}

void TLinkLabel::focusOutEvent(QFocusEvent* event)
{
    FKeyboardFocus = false;
    QLabel::focusOutEvent(event);
    update();
}

void TLinkLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!FKeyboardFocus)
        return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = contentsRect();
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

} // namespace kv
