/*
 * Keeps the whole text in FFullText and shows as much of it as the present width holds, worked out
 * again at each new text and each resize.
 */
#include "app/gui/ElidedLabel.h"

#include <QFontMetrics>
#include <QResizeEvent>

namespace kv {

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent)
{
    // Ignored keeps the layout from following the shown text's width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TElidedLabel::SetFullText(const QString& text)
{
    FFullText = text;
    ShowElided();
}

QSize TElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void TElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    ShowElided();
}

void TElidedLabel::ShowElided()
{
    const QString shown = fontMetrics().elidedText(FFullText, Qt::ElideRight, contentsRect().width());
    setText(shown);
    setToolTip(shown == FFullText ? QString() : FFullText);
}

} // namespace kv
