#pragma once

#include <memory>
#include <string>

class QFileDialog;
class QMessageBox;
class QWidget;

// Every question and file choice of the main window, behind one interface, so
// that tests answer them and no test waits for a human. Paths are in the file
// system's encoding; an empty path means the user cancelled.
class TFormDialogs {
public:
    enum class TAnswer { Yes, No, Cancel };

    virtual ~TFormDialogs() = default;

    virtual std::string OpenModelFileName() = 0;
    virtual std::string SaveModelFileName() = 0;
    virtual std::string ExportPlotFileName() = 0;
    // "File "<path>" already exists. Overwrite?": true only for Yes.
    virtual bool ConfirmOverwrite(const std::string& path) = 0;
    // "Save changes to the model?"
    virtual TAnswer AskSaveChanges() = 0;
    // The engine's message about an equation that failed to build (8-bit text).
    virtual void ShowMessage(const std::string& text) = 0;
};

// The dialogs as the application shows them, modal over the given window.
std::unique_ptr<TFormDialogs> CreateFormDialogs(QWidget& window);

// Each dialog set up as shown, for the application and for tests that check
// their titles, filters and buttons.
std::unique_ptr<QFileDialog> CreateOpenDialog(QWidget* parent);
std::unique_ptr<QFileDialog> CreateSaveDialog(QWidget* parent);
std::unique_ptr<QFileDialog> CreateExportDialog(QWidget* parent);
std::unique_ptr<QMessageBox> CreateOverwriteQuestion(QWidget* parent, const std::string& path);
std::unique_ptr<QMessageBox> CreateSaveChangesQuestion(QWidget* parent);
std::unique_ptr<QMessageBox> CreateMessageBox(QWidget* parent, const std::string& text);
