#pragma once

#include "app/document/RecentFiles.h"
#include "kvMath/editor/EquationMemo.h"

#include <functional>
#include <optional>
#include <string>

namespace kv {

class TFormDialogs;
class TMathModel;

// The main window's file commands over the document, with no widgets of
// their own: New, Open, Open of a recent file, Save, Save as and the offer to
// save unsaved work, asking through the dialogs, whose file choices start in
// the model's folder. They keep the modified flag (the text or a field changed
// since the last load, save or New) and the recent files (each file read or
// written, by its absolute path). Errors are raised for the window's slot to
// show.
class TModelFileCommands {
public:
    // What a save needs from the window.
    struct TSaveSteps {
        // The settings fields into the document; raises when one does not convert.
        std::function<void()> FieldsToModel;
        // The text's first character that a model file cannot hold, if any.
        std::function<std::optional<TUnencodableCharacter>()> FirstUnencodableCharacter;
    };

    TModelFileCommands(TMathModel& document, TFormDialogs& dialogs, TSaveSteps saveSteps);

    // The model of the window's first showing, with no file name before it. A
    // named model (from the command line) must be there; otherwise one that is
    // not there is skipped without a word. True when a model was read: the
    // window then shows its numbers and plots it, as after Open.
    bool OpenStartupModel(const std::string& path, bool named);
    // Empties the text and forgets the file name; the numbers stay. False
    // when the user kept the model.
    bool New();
    bool Open();
    // Opens a recent file; one that is no longer there leaves the list with an error.
    bool OpenRecent(const std::string& path);
    // Reads a model as a new one without a name (an example): saving asks
    // for one, and the file joins no recent files.
    bool OpenCopy(const std::string& path);
    // False when the user cancelled.
    bool Save();
    bool SaveAs();
    // True when a command may discard the text and the fields: nothing
    // changed, or the user saved them or chose not to.
    bool ConfirmDiscard();

    bool Modified() const { return FModified; }
    void MarkModified() { FModified = true; }

    TRecentFiles& RecentFiles() { return FRecentFiles; }
    // The current model file's folder, where file choices start; empty (the
    // current folder) for a new model.
    std::string ModelFolder() const;

private:
    // Nothing happens (false) when no file is at the path (directories do not count).
    bool LoadModel(const std::string& path);
    // Reads the text and the numbers. The name is set before reading, so a
    // failed read leaves it.
    void ReadModel(const std::string& path);
    // Reads the text and the numbers under the name already set; either way
    // nothing of the user's is left to lose.
    void ReadText(const std::string& path);
    bool SaveModel(const std::string& path);
    void RequireSavableText() const;

    TMathModel& FDocument;
    TFormDialogs& FDialogs;
    TSaveSteps FSaveSteps;
    bool FModified = false;
    TRecentFiles FRecentFiles;
};

} // namespace kv
