/*
 * Puts the application's questions and messages to the user as modal Qt dialogs. TQtFormDialogs
 * gets most of them from the Create functions, runs them with exec and turns the outcome into
 * plain values, so that callers handle no widgets; the printing dialogs it makes in place. A
 * dialog given up comes back as an empty path, zero, no value, false or Cancel. Building is kept
 * apart from running, so a dialog can be had without being shown.
 */
#include "app/gui/FormDialogs.h"

#include "app/document/ErrorText.h"
#include "app/export/Export.h"
#include "kvMath/editor/Windows1252.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QSpinBox>

namespace kv {

namespace {

// The system's own texts, fixed. "Any file" matches every name, as its
// counterpart does where a name without a dot still matches "*.*".
const QStringList ModelFilters = {QStringLiteral("Math model file (*.mat)"), QStringLiteral("Any file (*)")};
const QString ModelExtension = QStringLiteral("mat");
const QString OpenTitle = QStringLiteral("Open math model from file");
const QString SaveTitle = QStringLiteral("Save current math model to file");
const QString ConfirmTitle = QStringLiteral("Confirm");
const QString OverwriteQuestion = QStringLiteral("File \"%1\" already exists. Overwrite?");
const QString SaveChangesQuestion = QStringLiteral("Save changes to the model?");
// The title of the boxes that carry the application's and the engine's
// messages. Set here, not as the application's display name, which Qt would
// append to every window's caption.
const QString ApplicationTitle = QStringLiteral("kvMath");

// The caller owns the dialog although it has a parent: it must be destroyed before the parent,
// which would otherwise delete it as well.
std::unique_ptr<QFileDialog> CreateModelDialog(QWidget* parent, const QString& title, QFileDialog::AcceptMode mode)
{
    auto dialog = std::make_unique<QFileDialog>(parent, title);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setNameFilters(ModelFilters);
    // A name typed without an extension gets this one: pendulum is returned as pendulum.mat.
    dialog->setDefaultSuffix(ModelExtension);
    // The save command asks about overwriting itself, and only when the name is another file's.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    return dialog;
}

// Paths are in the file system's own encoding on both sides, so they are decoded for Qt and
// encoded again on return. With an empty folder the dialog starts where Qt chooses.
std::string ChosenPath(QFileDialog& dialog, const std::string& folder)
{
    if (!folder.empty())
        dialog.setDirectory(QFile::decodeName(folder.c_str()));
    // The check for an empty selection also guards the front() below.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

class TQtFormDialogs final : public TFormDialogs {
public:
    explicit TQtFormDialogs(QWidget& window) : FWindow(window) {}

    std::string OpenModelFileName(const std::string& folder) override
    {
        // The temporary dialog lives to the end of this full expression, thus until ChosenPath has
        // run it and copied the path out.
        return ChosenPath(*CreateOpenDialog(&FWindow), folder);
    }
    std::string SaveModelFileName(const std::string& folder) override
    {
        return ChosenPath(*CreateSaveDialog(&FWindow), folder);
    }
    std::string ExportPlotFileName(const std::string& folder) override
    {
        return ChosenPath(*CreateExportDialog(&FWindow), folder);
    }
    bool ConfirmOverwrite(const std::string& path) override
    {
        // Escape or closing the box counts as No, its escape button, so nothing is overwritten
        // without a plain Yes.
        return CreateOverwriteQuestion(&FWindow, path)->exec() == QMessageBox::Yes;
    }
    TAnswer AskSaveChanges() override
    {
        // Escape and the close button arrive as Cancel too, so that dismissing the question never
        // passes for No, which would give up the changes.
        switch (CreateSaveChangesQuestion(&FWindow)->exec()) {
        case QMessageBox::Yes:
            return TAnswer::Yes;
        case QMessageBox::No:
            return TAnswer::No;
        default:
            return TAnswer::Cancel;
        }
    }
    std::optional<TPictureSize> AskPictureSize(TPictureSize offered) override
    {
        const std::unique_ptr<QDialog> dialog = CreatePictureSizeDialog(&FWindow, offered);
        if (dialog->exec() != QDialog::Accepted)
            return std::nullopt;
        // The boxes are found by the object names CreatePictureSizeDialog gives them. The names
        // must agree in both places, or findChild returns null and is dereferenced here.
        return TPictureSize{dialog->findChild<QSpinBox*>(QStringLiteral("Width"))->value(),
                            dialog->findChild<QSpinBox*>(QStringLiteral("Height"))->value()};
    }
    int32_t AskLineNumber(int32_t current, int32_t count) override
    {
        const std::unique_ptr<QInputDialog> dialog = CreateGoToLineDialog(&FWindow, current, count);
        // Zero can stand for a cancelled dialog because the lines count from 1.
        return dialog->exec() == QDialog::Accepted ? dialog->intValue() : 0;
    }
    void ShowMessage(const std::string& text) override { CreateMessageBox(&FWindow, text)->exec(); }
    // An accepted dialog has put the user's choices into printer, which the caller then prints
    // with.
    bool AskPrinter(QPrinter& printer) override { return QPrintDialog(&printer, &FWindow).exec() == QDialog::Accepted; }
    void ShowPrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) override
    {
        QPrintPreviewDialog preview(&printer, &FWindow);
        // The preview may ask for its pages more than once, for instance after a change of page
        // layout, so paint must be repeatable. Capturing it by reference holds because exec
        // returns only when the preview is closed.
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* p) { paint(*p); });
        preview.exec();
    }

protected:
    // Over whichever window is active: the viewer's errors show over the viewer.
    void ShowErrorBox(const std::string& text, const std::string& place) override
    {
        // With no window of the application active this is null, and the box opens without a
        // parent.
        CreateErrorBox(QApplication::activeWindow(), text, place)->exec();
    }

private:
    // Parent of the dialogs, not owned; it must outlive this object.
    QWidget& FWindow;
};

} // namespace

std::string ErrorPlace(const std::exception& error)
{
    // An error of another type has no place and gives an empty text. A place is Windows-1252 text,
    // turned into the UTF-8 that CreateErrorBox reads.
    const auto* placed = dynamic_cast<const EPlacedError*>(&error);
    return placed ? FromWindows1252(placed->Place()).toStdString() : std::string();
}

void TFormDialogs::ShowError(const std::string& message, const std::string& place)
{
    ShowErrorBox(ErrorBoxText(message), place);
}

std::unique_ptr<TFormDialogs> CreateFormDialogs(QWidget& window) { return std::make_unique<TQtFormDialogs>(window); }

std::unique_ptr<QFileDialog> CreateOpenDialog(QWidget* parent)
{
    return CreateModelDialog(parent, OpenTitle, QFileDialog::AcceptOpen);
}

std::unique_ptr<QFileDialog> CreateSaveDialog(QWidget* parent)
{
    return CreateModelDialog(parent, SaveTitle, QFileDialog::AcceptSave);
}

std::unique_ptr<QFileDialog> CreateExportDialog(QWidget* parent)
{
    // Unlike the model's save dialog, this one leaves Qt's own question about overwriting switched
    // on.
    auto dialog = std::make_unique<QFileDialog>(parent, QStringLiteral("Export plot"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    QStringList filters;
    for (const TExportFormatSpec& format : ExportFormats())
        filters << QString::fromStdString(ExportDialogFilter(format));
    dialog->setNameFilters(filters);
    // Matches the first filter, which is selected at the start without a filterSelected signal. It
    // needs at least one format, with at least one extension.
    dialog->setDefaultSuffix(QString::fromStdString(ExportFormats().front().Extensions.front()));
    // A name typed without extension gets the chosen format's.
    QFileDialog* chooser = dialog.get();
    // The signal carries only the filter's text, so the format is found by building each one's
    // text again; both must come from ExportDialogFilter. The dialog is also the connection's
    // context, so the raw pointer is not used after its end.
    QObject::connect(chooser, &QFileDialog::filterSelected, chooser, [chooser](const QString& filter) {
        for (const TExportFormatSpec& format : ExportFormats()) {
            if (filter == QString::fromStdString(ExportDialogFilter(format)))
                chooser->setDefaultSuffix(QString::fromStdString(format.Extensions.front()));
        }
    });
    return dialog;
}

std::unique_ptr<QMessageBox> CreateOverwriteQuestion(QWidget* parent, const std::string& path)
{
    // Created without buttons, as the two are added one by one to set their texts. They remain
    // standard buttons, so exec still returns Yes or No.
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, ConfirmTitle,
                                             OverwriteQuestion.arg(QFile::decodeName(path.c_str())),
                                             QMessageBox::NoButton, parent);
    box->addButton(QMessageBox::Yes)->setText(QStringLiteral("&Yes"));
    box->addButton(QMessageBox::No)->setText(QStringLiteral("&No"));
    box->setDefaultButton(QMessageBox::Yes);
    box->setEscapeButton(QMessageBox::No);
    return box;
}

std::unique_ptr<QMessageBox> CreateSaveChangesQuestion(QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, ConfirmTitle, SaveChangesQuestion,
                                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    // Enter saves, and Escape goes back to the model with nothing decided.
    box->setDefaultButton(QMessageBox::Yes);
    box->setEscapeButton(QMessageBox::Cancel);
    return box;
}

std::unique_ptr<QDialog> CreatePictureSizeDialog(QWidget* parent, TFormDialogs::TPictureSize offered)
{
    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setWindowTitle(QStringLiteral("Picture size"));
    auto* form = new QFormLayout(dialog.get());
    const auto side = [&](const char* name, const char* label, int32_t value) {
        auto* box = new QSpinBox(dialog.get());
        box->setObjectName(QString::fromLatin1(name));
        // The range comes before the value: a spin box starts with 0 to 99, so an offered 800 set
        // first would be cut to 99. An offer above LargestExportSide is lowered to it.
        box->setRange(1, LargestExportSide);
        box->setValue(value);
        box->setSuffix(QStringLiteral(" px"));
        form->addRow(QString::fromLatin1(label), box);
    };
    side("Width", "&Width:", offered.Width);
    side("Height", "&Height:", offered.Height);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog.get());
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
    form->addRow(buttons);
    return dialog;
}

std::unique_ptr<QInputDialog> CreateGoToLineDialog(QWidget* parent, int32_t current, int32_t count)
{
    auto dialog = std::make_unique<QInputDialog>(parent);
    dialog->setWindowTitle(QStringLiteral("Go to line"));
    dialog->setInputMode(QInputDialog::IntInput);
    dialog->setLabelText(QStringLiteral("&Line number (1 to %1):").arg(count));
    dialog->setIntRange(1, count);
    dialog->setIntValue(current);
    return dialog;
}

std::unique_ptr<QMessageBox> CreateMessageBox(QWidget* parent, const std::string& text)
{
    return std::make_unique<QMessageBox>(QMessageBox::NoIcon, ApplicationTitle,
                                         QString::fromStdString(text), QMessageBox::Ok, parent);
}

std::unique_ptr<QMessageBox> CreateErrorBox(QWidget* parent, const std::string& text, const std::string& place)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, ApplicationTitle, QString::fromStdString(text),
                                             QMessageBox::Ok, parent);
    // An empty place adds no second text to the box.
    box->setInformativeText(QString::fromStdString(place));
    return box;
}

} // namespace kv
