/*
 * Carries out the file commands by narrowing them to two routes: reads end in ReadText and writes
 * in SaveModel. New, Open, OpenRecent and OpenCopy first pass ConfirmDiscard, which may itself run
 * a whole Save, and a false answer ends them with the document as it was. The startup model skips
 * that question. Paths travel as std::string in Qt's file name encoding and become QString only
 * where Qt needs them.
 */
#include "app/gui/ModelFileCommands.h"

#include "app/document/MathModel.h"
#include "app/gui/FormDialogs.h"
#include "kvMath/core/Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

namespace kv {

namespace {

QFileInfo Info(const std::string& path) { return QFileInfo(QFile::decodeName(path.c_str())); }

bool IsFile(const std::string& path) { return Info(path).isFile(); }

std::string AbsolutePath(const std::string& path) { return QFile::encodeName(Info(path).absoluteFilePath()).toStdString(); }

} // namespace

TModelFileCommands::TModelFileCommands(TMathModel& document, TFormDialogs& dialogs, TSaveSteps saveSteps)
    : FDocument(document), FDialogs(dialogs), FSaveSteps(std::move(saveSteps))
{
}

bool TModelFileCommands::OpenStartupModel(const std::string& path, bool named)
{
    // Cleared first, so that an unnamed model that is not there leaves a document whose Save asks
    // for a name.
    FDocument.SetFileName({});
    if (!named)
        return LoadModel(path);
    ReadModel(path);
    return true;
}

bool TModelFileCommands::New()
{
    if (!ConfirmDiscard())
        return false;
    FDocument.Model->Clear();
    FDocument.SetFileName({});
    FModified = false;
    return true;
}

bool TModelFileCommands::Open()
{
    if (!ConfirmDiscard())
        return false;
    const std::string path = FDialogs.OpenModelFileName(ModelFolder());
    return !path.empty() && LoadModel(path);
}

bool TModelFileCommands::OpenRecent(const std::string& path)
{
    // Checked before ConfirmDiscard, so nobody is asked about unsaved work for a file that cannot
    // be opened.
    if (!IsFile(path)) {
        FRecentFiles.Remove(path);
        throw Exception(QStringLiteral("The model file \"%1\" is no longer there; it is removed from the recent files")
                            .arg(QFile::decodeName(path.c_str()))
                            .toStdString());
    }
    if (!ConfirmDiscard())
        return false;
    ReadModel(path);
    return true;
}

bool TModelFileCommands::OpenCopy(const std::string& path)
{
    if (!ConfirmDiscard())
        return false;
    // The name goes only after ConfirmDiscard, whose Save may still need the old one.
    FDocument.SetFileName({});
    ReadText(path);
    return true;
}

std::string TModelFileCommands::ModelFolder() const
{
    if (FDocument.FileName().empty())
        return {};
    return QFile::encodeName(Info(FDocument.FileName()).absolutePath()).toStdString();
}

bool TModelFileCommands::LoadModel(const std::string& path)
{
    if (!IsFile(path))
        return false;
    ReadModel(path);
    return true;
}

void TModelFileCommands::ReadModel(const std::string& path)
{
    FDocument.SetFileName(path);
    ReadText(path);
    // Reached only when the read did not raise, so a file that failed to read is not added here.
    FRecentFiles.Use(AbsolutePath(path));
}

void TModelFileCommands::ReadText(const std::string& path)
{
    try {
        FDocument.ReadFromFile(path);
    } catch (...) {
        FModified = false;
        throw;
    }
    FModified = false;
}

bool TModelFileCommands::Save()
{
    if (FDocument.FileName().empty())
        return SaveAs();
    return SaveModel(FDocument.FileName());
}

bool TModelFileCommands::SaveAs()
{
    // Checked before the dialog, so that no name is asked for a text that cannot be written;
    // SaveModel checks again because Save can reach it directly.
    RequireSavableText();
    const std::string path = FDialogs.SaveModelFileName(ModelFolder());
    return !path.empty() && SaveModel(path);
}

bool TModelFileCommands::ConfirmDiscard()
{
    if (!FModified)
        return true;
    switch (FDialogs.AskSaveChanges()) {
    case TFormDialogs::TAnswer::Yes:
        // A cancelled file choice or a declined overwrite makes Save return false, which also
        // stops the command that asked.
        return Save();
    case TFormDialogs::TAnswer::No:
        return true;
    case TFormDialogs::TAnswer::Cancel:
        break;
    }
    return false;
}

// False when the user declined to overwrite another file.
bool TModelFileCommands::SaveModel(const std::string& path)
{
    RequireSavableText();
    if (path != FDocument.FileName() && IsFile(path) && !FDialogs.ConfirmOverwrite(path))
        return false;
    // Converted before the name changes: a field that raises leaves both the file name and the
    // file alone.
    FSaveSteps.FieldsToModel();
    FDocument.SetFileName(path);
    FDocument.WriteToFile(path);
    // Not reached when the write raises, so the work still counts as unsaved.
    FModified = false;
    FRecentFiles.Use(AbsolutePath(path));
    return true;
}

// The file holds 8-bit text: a character it cannot hold is refused rather than changed.
void TModelFileCommands::RequireSavableText() const
{
    const auto found = FSaveSteps.FirstUnencodableCharacter();
    if (!found)
        return;
    // Padded to at least four digits: 0x3B1 shows as 03B1, while 0x1F600 keeps its five.
    const QString code = QString::number(uint(found->Character), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    throw Exception(QStringLiteral("Line %1, column %2: the character \"%3\" (U+%4) cannot be saved in a model file")
                        .arg(found->Line)
                        .arg(found->Column)
                        .arg(QString::fromUcs4(&found->Character, 1), code)
                        .toStdString());
}

} // namespace kv
