#include "app/gui/ModelFileCommands.h"

#include "app/document/MathModel.h"
#include "app/gui/FormDialogs.h"
#include "kvMath/core/Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

namespace {

bool IsFile(const std::string& path) { return QFileInfo(QFile::decodeName(path.c_str())).isFile(); }

} // namespace

TModelFileCommands::TModelFileCommands(TMathModel& document, TFormDialogs& dialogs, TSaveSteps saveSteps)
    : FDocument(document), FDialogs(dialogs), FSaveSteps(std::move(saveSteps))
{
}

bool TModelFileCommands::OpenStartupModel(const std::string& path, bool named)
{
    FDocument.SetFileName({});
    if (!named)
        return LoadModel(path);
    ReadModel(path);
    return true;
}

void TModelFileCommands::New()
{
    if (!ConfirmDiscard())
        return;
    FDocument.Model->Clear();
    FDocument.SetFileName({});
    FModified = false;
}

bool TModelFileCommands::Open()
{
    if (!ConfirmDiscard())
        return false;
    const std::string path = FDialogs.OpenModelFileName();
    return !path.empty() && LoadModel(path);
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
    RequireSavableText();
    const std::string path = FDialogs.SaveModelFileName();
    return !path.empty() && SaveModel(path);
}

bool TModelFileCommands::ConfirmDiscard()
{
    if (!FModified)
        return true;
    switch (FDialogs.AskSaveChanges()) {
    case TFormDialogs::TAnswer::Yes:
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
    FSaveSteps.FieldsToModel();
    FDocument.SetFileName(path);
    FDocument.WriteToFile(path);
    FModified = false;
    return true;
}

// The file holds 8-bit text: a character it cannot hold is refused rather than changed.
void TModelFileCommands::RequireSavableText() const
{
    const auto found = FSaveSteps.FirstUnencodableCharacter();
    if (!found)
        return;
    const QString code = QString::number(uint(found->Character), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    throw Exception(QStringLiteral("Line %1, column %2: the character \"%3\" (U+%4) cannot be saved in a model file")
                        .arg(found->Line)
                        .arg(found->Column)
                        .arg(QString::fromUcs4(&found->Character, 1), code)
                        .toStdString());
}
