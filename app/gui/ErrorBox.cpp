/*
 * Passes an error's text to the installed presenter or, when that is empty, to a modal message
 * box.
 */
#include "app/gui/ErrorBox.h"

#include "app/document/ErrorText.h"

#include <QApplication>
#include <QMessageBox>

namespace {

TErrorBoxPresenter& Presenter()
{
    // Built on first use, so it is ready even for a call made during static initialisation.
    static TErrorBoxPresenter presenter;
    return presenter;
}

} // namespace

void SetErrorBoxPresenter(TErrorBoxPresenter presenter) { Presenter() = std::move(presenter); }

void ShowErrorBox(const std::string& message)
{
    const std::string text = ErrorBoxText(message);
    if (Presenter()) {
        Presenter()(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), QString::fromStdString(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}
