#pragma once

#include <QLabel>

namespace kv {

// A one-line label that never cuts its text silently: what does not fit ends
// in an ellipsis, and the whole text is the tooltip. Its width is what its
// layout gives it, never what its text asks for.
class TElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit TElidedLabel(QWidget* parent = nullptr);

    void SetFullText(const QString& text);
    const QString& FullText() const { return FFullText; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowElided();

    QString FFullText;
};

} // namespace kv
