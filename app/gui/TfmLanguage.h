#pragma once

#include <QDialog>

class QTextBrowser;

namespace kv {

// The equation language's reference, as the document layer writes it, in a
// window of its own beside the main one (not modal: a user reads it while
// typing a model).
class TfmLanguage : public QDialog {
    Q_OBJECT

public:
    explicit TfmLanguage(QWidget* parent = nullptr);

    QTextBrowser* Text() const { return FText; }

private:
    QTextBrowser* FText = nullptr;
};

} // namespace kv
