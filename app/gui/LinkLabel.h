#pragma once

#include <QLabel>

namespace kv {

// A label that reads as a link (blue, underlined, hand cursor) and reports a
// click: a press and a release of the left button on it, or Enter or Space
// while it has the focus. Tab reaches it; a focus frame shows only when the
// keyboard brought the focus, so the look with the mouse stays as it was.
class TLinkLabel : public QLabel {
    Q_OBJECT

public:
    explicit TLinkLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void Clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool FPressed = false;
    bool FKeyboardFocus = false;
};

} // namespace kv
