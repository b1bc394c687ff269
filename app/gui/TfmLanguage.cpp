/*
 * Renders the language reference from Markdown into a read-only text view that fills the window.
 * The text is fetched once, at construction; showing the window again does not fetch it anew.
 */
#include "app/gui/TfmLanguage.h"

#include "app/document/LanguageReference.h"

#include <QTextBrowser>
#include <QVBoxLayout>

namespace kv {

TfmLanguage::TfmLanguage(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmLanguage"));
    setWindowTitle(QStringLiteral("Equation language"));
    setModal(false);
    FText = new QTextBrowser(this);
    FText->setObjectName(QStringLiteral("Reference"));
    FText->setMarkdown(QString::fromStdString(LanguageReference()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FText);
    resize(560, 620);
}

} // namespace kv
