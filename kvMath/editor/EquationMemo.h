#pragma once

#include "kvMath/core/Export.h"
#include "kvMath/core/Strings.h"
#include "kvMath/editor/ClassHighlighter.h"
#include "kvMath/model/Rebuild.h"

#include <QFrame>
#include <QPointer>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QPlainTextEdit;

namespace kv KV_API {
class TLineNumbers;
class TkvMathEvaluator;

// A place in the editor: a 0-based line and a 0-based column in characters as
// the user sees them.
struct TLineCol {
    int32_t Line = 0;   // 0-based
    int32_t Column = 0; // 0-based, in characters
    // Equal when line and column are.
    bool operator==(const TLineCol&) const = default;
};

// The selection's start as a line and column.
TLineCol GetCaretLineCol(const QPlainTextEdit& editor);
// Puts the caret, with an empty selection, at that line and column (held
// within the text).
void SetCaretLineCol(QPlainTextEdit& editor, int32_t line, int32_t column);

// "Courier New" where it is installed, otherwise the system's fixed-pitch
// face or a common monospaced one, whichever comes first with equal advances;
// regular, at the face's own size.
QFont FixedPitchFace();
// Whether every printable ASCII character (what models are written in)
// advances as far as every other, in the face and in its bold.
bool EqualAdvances(const QFont& face);

// A character the model's 8-bit text cannot hold: 1-based line and column,
// and the character.
struct TUnencodableCharacter {
    int32_t Line = 0;       // 1-based
    int32_t Column = 0;     // 1-based, in characters
    char32_t Character = 0; // the character, as Unicode
};

// The equation editor: the user types a model, one equation per line, into
// the inner editor; a pause of RefreshDelay milliseconds rebuilds the bound
// evaluator's equations from the lines, then colours the text by token class or
// shows the first failing line in the status line, where a click puts the
// caret on the error, and underlines every failing line from its error's
// place with a wavy red line, the message as its tooltip. Line numbers show
// at the left when asked for. The evaluator is referred to, never owned.
// Its members raise nothing but std::bad_alloc; a rebuild, timed or asked
// for, passes on what the evaluator's label hook throws.
class TCustomkvEquationMemo : public QFrame {
    Q_OBJECT
public:
    // A handler told which editor fired it.
    using TNotifyEvent = std::function<void(TCustomkvEquationMemo* Sender)>;
    // A handler told an error's message.
    using TErrorEvent = std::function<void(const std::string& message)>;

    ~TCustomkvEquationMemo() override;

    // Replaces the evaluator's equations with one per line, built in order up
    // to the first that fails, then colours the text or shows the error, and
    // fires OnEvaluate. Refused while the evaluator is evaluating. A rebuild
    // that runs long enough to notice shows the busy cursor and
    // "Rebuilding..." in the status line from then to its end.
    void Rebuild();
    // The lines as the model's 8-bit line list (the document loads, clears and
    // saves the text through it).
    TStrings& Lines() { return *FLines; }
    // Gives the keyboard focus to the inner editor.
    void SetFocus();
    // Puts the caret at the start of a 1-based line (held within the text)
    // and the focus in the editor.
    void GoToLine(int32_t line);
    // The caret's 1-based line, and how many lines there are.
    //@{
    int32_t CaretLine() const;
    int32_t LineCount() const;
    //@}

    // Whether line numbers show at the left; off by default.
    //@{
    bool LineNumbers() const;
    void SetLineNumbers(bool visible);
    //@}

    // Every line that failed the last rebuild, in line order; empty after a
    // successful one.
    const std::vector<TLineError>& FailingLines() const { return FFailingLines; }
    // The host calls this once it has set the properties from a stored form:
    // fires OnCreate.
    virtual void Loaded();
    // Plain text: build and report errors, but do not colour. Does not rebuild.
    virtual void SetPlainText(bool value) { FPlainText = value; }

    // The evaluator whose equations the editor rebuilds, or null; referred to,
    // never owned (the editor lets go of it when it is destroyed first).
    //@{
    TkvMathEvaluator* kvMathEvaluator() const { return FEvaluator; }
    void SetkvMathEvaluator(TkvMathEvaluator* evaluator);
    //@}
    // How long typing pauses, in milliseconds, before the timed rebuild (500
    // at first). 0 switches the timed rebuild off; a running countdown takes
    // the new length at once.
    //@{
    int32_t RefreshDelay() const { return FRefreshDelay; }
    void SetRefreshDelay(int32_t milliseconds);
    //@}

    // The fonts of the four token classes. Setting one copies the given font
    // into the editor's own; it shows from the next colouring on.
    //@{
    const TFont& FontOfIds() const { return ClassFont(ccIdentifier); }
    const TFont& FontOfNumbers() const { return ClassFont(ccNumber); }
    const TFont& FontOfSymbols() const { return ClassFont(ccSymbol); }
    const TFont& FontOfRemarks() const { return ClassFont(ccRemark); }
    void SetFontOfIds(const TFont& font) { SetClassFont(ccIdentifier, font); }
    void SetFontOfNumbers(const TFont& font) { SetClassFont(ccNumber, font); }
    void SetFontOfSymbols(const TFont& font) { SetClassFont(ccSymbol, font); }
    void SetFontOfRemarks(const TFont& font) { SetClassFont(ccRemark, font); }
    //@}
    // All four on the given face, each in its class's colour and weight:
    // symbols black, identifiers navy and bold, numbers red, remarks olive.
    void SetClassFontFace(const QFont& face);

    // The outcome of the last rebuild. Line and column (1-based) are 0 after a
    // successful one and reset by every rebuild; the message and the status
    // code are those of the failing equation, cleared by a successful rebuild.
    //@{
    int32_t ErrorLine() const { return FErrorLine; }
    int32_t ErrorColumn() const { return FErrorColumn; }
    const std::string& StatusMessage() const { return FStatusMessage; }
    int32_t StatusCode() const { return FStatusCode; }
    //@}

    // The first character that the model's 8-bit text cannot hold, so that a
    // save can refuse the text rather than change it. Its line fails to build
    // at that column.
    std::optional<TUnencodableCharacter> FirstUnencodableCharacter() const;

    // The inner editor that holds the text.
    QPlainTextEdit* Editor() const { return FEditor; }

    TNotifyEvent OnCreate;   // from Loaded
    TNotifyEvent OnEvaluate; // at the end of every Rebuild
    TNotifyEvent OnChange;   // on every change of the text
    // Errors raised inside the editor's own handlers (a timed rebuild, a click,
    // an OnChange handler) end there and are passed on here; unassigned, they
    // are written to standard error.
    TErrorEvent OnError;

protected:
    // The descendant creates the inner editor; the container adopts it.
    TCustomkvEquationMemo(QPlainTextEdit* editor, QWidget* parent);

    // Shows a failing line's message as the tooltip over it, and takes a
    // click on the status line to the error.
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool FPlainText = false; // set by SetPlainText

private:
    friend class TTimedRebuildHold;

    void CreateFonts();
    void CreateStatusLine();
    void CreateBevel();
    void CreateTimer();
    void AdoptEditor(QPlainTextEdit* editor);

    void EditorChange();
    void TimerTick();
    void StatusLineClick();

    bool TimedRebuildHeld() const;
    void ShowSuccess();
    void ShowFailure();
    void MarkFailingLines();
    bool ShowLineToolTip(const QPoint& position, const QPoint& globalPosition);
    void Colour();
    void ShowRebuilding();
    void SetStatus(const QString& text, const QColor& colour);
    template <class THandler>
    bool Guarded(THandler handler);
    void ReportError(const std::string& message);

    const TFont& ClassFont(TCharClass charClass) const;
    void SetClassFont(TCharClass charClass, const TFont& font);

    TkvMathEvaluator* FEvaluator = nullptr;
    int FEvaluatorNotification = 0;
    QFrame* FBevel = nullptr;
    QLabel* FStatusLine = nullptr;
    QTimer* FTimer = nullptr;
    int32_t FErrorColumn = 0;
    int32_t FErrorLine = 0;
    std::array<TFont, 4> FFonts; // by class digit
    int32_t FRefreshDelay = 500;
    std::string FStatusMessage;
    int32_t FStatusCode = 0;
    QPlainTextEdit* FEditor = nullptr;
    TLineNumbers* FLineNumbers = nullptr;
    TClassHighlighter* FHighlighter = nullptr;
    std::vector<TLineError> FFailingLines;
    std::unique_ptr<TStrings> FLines;
    bool FRebuilding = false;
    int FHolds = 0;
};

// Holds back timed rebuilds while it lives: a countdown that ends meanwhile
// keeps running and tries again. A host that runs a long evaluation and lets
// the event loop run between its steps (a plot that can be cancelled) holds
// the editor for the whole run, since the equations it uses must stay.
class TTimedRebuildHold {
public:
    // Holds that editor's timed rebuilds back until the hold is destroyed.
    explicit TTimedRebuildHold(TCustomkvEquationMemo& memo);
    ~TTimedRebuildHold();
    TTimedRebuildHold(const TTimedRebuildHold&) = delete;
    TTimedRebuildHold& operator=(const TTimedRebuildHold&) = delete;

private:
    QPointer<TCustomkvEquationMemo> FMemo;
};

// The equation editor that hosts place: a plain-text inner editor with the
// class fonts laid over it.
class TkvEquationMemo : public TCustomkvEquationMemo {
    Q_OBJECT
public:
    // An editor with no evaluator bound yet, line numbers off.
    explicit TkvEquationMemo(QWidget* parent = nullptr);

    // Whether the editor builds without colouring (see SetPlainText).
    bool PlainText() const { return FPlainText; }
};

} // namespace kv
