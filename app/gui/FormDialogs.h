#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QDialog;
class QFileDialog;
class QInputDialog;
class QMessageBox;
class QPrinter;
class QWidget;

namespace kv {

// Every question, file choice and error box of the application's windows,
// behind one interface, so that tests answer them and no test waits for a
// human. Texts are UTF-8: whoever hands over the engine's 8-bit text converts
// it first. Paths are in the file system's encoding; an empty path means the
// user cancelled. A file choice starts in the given folder (empty: the
// current one).
class TFormDialogs {
public:
    enum class TAnswer { Yes, No, Cancel };
    struct TPictureSize {
        int32_t Width, Height;
        bool operator==(const TPictureSize&) const = default;
    };

    virtual ~TFormDialogs() = default;

    virtual std::string OpenModelFileName(const std::string& folder) = 0;
    virtual std::string SaveModelFileName(const std::string& folder) = 0;
    virtual std::string ExportPlotFileName(const std::string& folder) = 0;
    // "File "<path>" already exists. Overwrite?": true only for Yes.
    virtual bool ConfirmOverwrite(const std::string& path) = 0;
    // The size of an exported picture, each side 1 to LargestExportSide,
    // offered at the given one; none when cancelled.
    virtual std::optional<TPictureSize> AskPictureSize(TPictureSize offered) = 0;
    // "Save changes to the model?"
    virtual TAnswer AskSaveChanges() = 0;
    // A line of the model, 1 to count, offered at current; 0 when cancelled.
    virtual int32_t AskLineNumber(int32_t current, int32_t count) = 0;
    // The engine's message about an equation that failed to build.
    virtual void ShowMessage(const std::string& text) = 0;
    // The printer and its settings: true when the user chose to print.
    virtual bool AskPrinter(QPrinter& printer) = 0;
    // The pages that paint draws on the printer, shown until the user closes
    // them (or prints them from there).
    virtual void ShowPrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) = 0;
    // The error that ended a command, in the error box: the message with the
    // period rule of ErrorBoxText applied, and, where it is known, where the
    // error arose (as «in "Y" at C = 12.5») on a line of its own below.
    void ShowError(const std::string& message, const std::string& place = {});

protected:
    // A modal box with a stop icon, an OK button and the application's title.
    virtual void ShowErrorBox(const std::string& text, const std::string& place) = 0;
};

// The place of an error that says where it arose, in UTF-8; empty for others.
std::string ErrorPlace(const std::exception& error);

// Runs one command at a slot's boundary: Qt is not exception-safe across its
// event loop, so whatever the command raises is shown here, with its place,
// and goes no further.
template <class TCommand>
void RunCommand(TFormDialogs& dialogs, TCommand&& command)
{
    try {
        command();
    } catch (const std::exception& e) {
        dialogs.ShowError(e.what(), ErrorPlace(e));
    }
}

// The dialogs as the application shows them, modal over the given window.
std::unique_ptr<TFormDialogs> CreateFormDialogs(QWidget& window);

// Each dialog set up as shown, for the application and for tests that check
// their titles, filters and buttons.
std::unique_ptr<QFileDialog> CreateOpenDialog(QWidget* parent);
std::unique_ptr<QFileDialog> CreateSaveDialog(QWidget* parent);
std::unique_ptr<QFileDialog> CreateExportDialog(QWidget* parent);
std::unique_ptr<QMessageBox> CreateOverwriteQuestion(QWidget* parent, const std::string& path);
std::unique_ptr<QMessageBox> CreateSaveChangesQuestion(QWidget* parent);
std::unique_ptr<QDialog> CreatePictureSizeDialog(QWidget* parent, TFormDialogs::TPictureSize offered);
std::unique_ptr<QInputDialog> CreateGoToLineDialog(QWidget* parent, int32_t current, int32_t count);
std::unique_ptr<QMessageBox> CreateMessageBox(QWidget* parent, const std::string& text);
std::unique_ptr<QMessageBox> CreateErrorBox(QWidget* parent, const std::string& text,
                                            const std::string& place = {});

} // namespace kv
