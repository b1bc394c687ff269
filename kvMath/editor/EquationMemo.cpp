#include "kvMath/editor/EquationMemo.h"

#include "kvMath/editor/EditorLines.h"
#include "kvMath/editor/LineNumbers.h"
#include "kvMath/editor/Windows1252.h"
#include "kvMath/evaluator/Evaluator.h"
#include "kvMath/model/Rebuild.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QToolTip>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTextBlock>
#include <QVBoxLayout>

#include <iostream>
#include <stdexcept>

namespace kv {

namespace {

const QColor Navy(0, 0, 128);
const QColor Red(255, 0, 0);
const QColor Olive(128, 128, 0);
const QColor Maroon(128, 0, 0);
constexpr int ClassFontPointSize = 8;

// A new editor's font: the fixed-pitch face at its design size.
QFont DefaultFont()
{
    QFont font = FixedPitchFace();
    font.setPointSize(ClassFontPointSize);
    return font;
}

// The system's own texts, fixed.
QString ErrorText(const std::string& message, int32_t line, int32_t column)
{
    return QStringLiteral("Error: %1 (position:%2,%3).").arg(FromWindows1252(message)).arg(line).arg(column);
}
const QString RebuildingText = QStringLiteral("Rebuilding...");
// A rebuild longer than this is a pause the user notices: it says it is working.
constexpr qint64 NoticeableRebuildMs = 100;

// The busy cursor while it lives.
class TBusyCursor {
public:
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

} // namespace

bool EqualAdvances(const QFont& face)
{
    QString shown;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        shown += QChar(c);
    QFont bold = face;
    bold.setBold(true);
    const QFontMetricsF regular(face), heavy(bold);
    const qreal advance = regular.horizontalAdvance(shown.front());
    for (const QChar c : shown) {
        if (regular.horizontalAdvance(c) != advance || heavy.horizontalAdvance(c) != advance)
            return false;
    }
    return true;
}

// A face's "fixed pitch" flag is not to be trusted (Qt reports it false for
// some monospaced faces): the first candidate whose advances are equal.
QFont FixedPitchFace()
{
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (const QString& family : {QStringLiteral("Courier New"), system.family(), QStringLiteral("DejaVu Sans Mono"),
                                  QStringLiteral("Liberation Mono")}) {
        if (!QFontDatabase::hasFamily(family))
            continue;
        QFont font(family);
        font.setBold(false);
        font.setItalic(false);
        if (EqualAdvances(font))
            return font;
    }
    QFont font = system;
    font.setBold(false);
    font.setItalic(false);
    return font;
}

TLineCol GetCaretLineCol(const QPlainTextEdit& editor)
{
    const QTextCursor cursor = editor.textCursor();
    const int start = cursor.selectionStart();
    const QTextBlock block = editor.document()->findBlock(start);
    return TLineCol{block.blockNumber(),
                    static_cast<int32_t>(ColumnOfIndex(block.text(), start - block.position()))};
}

void SetCaretLineCol(QPlainTextEdit& editor, int32_t line, int32_t column)
{
    const QTextDocument& document = *editor.document();
    QTextBlock block = document.findBlockByNumber(line);
    if (!block.isValid())
        block = line < 0 ? document.firstBlock() : document.lastBlock();
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + static_cast<int>(IndexOfColumn(block.text(), std::max(column, 0))));
    editor.setTextCursor(cursor);
}

TCustomkvEquationMemo::TCustomkvEquationMemo(QPlainTextEdit* editor, QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    resize(240, 80);
    setFont(DefaultFont());
    CreateFonts();
    CreateStatusLine();
    CreateBevel();
    CreateTimer();
    AdoptEditor(editor);
}

TCustomkvEquationMemo::~TCustomkvEquationMemo()
{
    // The children outlive this part of the object: nothing may call back in.
    FEditor->disconnect(this);
    FTimer->disconnect(this);
    FStatusLine->removeEventFilter(this);
    FEditor->viewport()->removeEventFilter(this);
    SetkvMathEvaluator(nullptr);
}

void TCustomkvEquationMemo::CreateFonts() { SetClassFontFace(DefaultFont()); }

void TCustomkvEquationMemo::SetClassFontFace(const QFont& face)
{
    QFont bold = face;
    bold.setBold(true);
    SetClassFont(ccSymbol, TFont{face, Qt::black});
    SetClassFont(ccIdentifier, TFont{bold, Navy});
    SetClassFont(ccNumber, TFont{face, Red});
    SetClassFont(ccRemark, TFont{face, Olive});
}

void TCustomkvEquationMemo::CreateStatusLine()
{
    FStatusLine = new QLabel(this);
    FStatusLine->setObjectName("StatusLine");
    FStatusLine->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont bold = font();
    bold.setBold(true);
    FStatusLine->setFont(bold);
    FStatusLine->setFixedHeight(std::max(15, QFontMetrics(bold).height() + 2));
    FStatusLine->installEventFilter(this);
    SetStatus(QString(), Maroon);
}

void TCustomkvEquationMemo::CreateBevel()
{
    FBevel = new QFrame(this);
    FBevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    FBevel->setFixedHeight(2);
}

void TCustomkvEquationMemo::CreateTimer()
{
    FTimer = new QTimer(this);
    FTimer->setInterval(FRefreshDelay);
    connect(FTimer, &QTimer::timeout, this, &TCustomkvEquationMemo::TimerTick);
}

// The editor fills the space above the bevel and the status line.
void TCustomkvEquationMemo::AdoptEditor(QPlainTextEdit* editor)
{
    FEditor = editor;
    FEditor->setParent(this);
    FEditor->setObjectName("Editor");
    setFocusProxy(FEditor);
    FHighlighter = new TClassHighlighter(*FEditor->document());
    for (TCharClass c : {ccRemark, ccSymbol, ccIdentifier, ccNumber})
        FHighlighter->SetClassFont(c, ClassFont(c));
    FLines = std::make_unique<TEditorLines>(*FEditor->document());
    FEditor->viewport()->installEventFilter(this); // for the failing lines' tooltips
    connect(FEditor, &QPlainTextEdit::textChanged, this, &TCustomkvEquationMemo::EditorChange);
    // Redo on Ctrl+Y too, where the platform's own key for it is another.
    auto* redo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), FEditor, nullptr, nullptr, Qt::WidgetShortcut);
    connect(redo, &QShortcut::activated, FEditor, &QPlainTextEdit::redo);

    FLineNumbers = new TLineNumbers(*FEditor, this);
    FLineNumbers->hide();
    auto* text = new QHBoxLayout;
    text->setSpacing(0);
    text->addWidget(FLineNumbers);
    text->addWidget(FEditor, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(text, 1);
    layout->addWidget(FBevel);
    layout->addWidget(FStatusLine);
}

const TFont& TCustomkvEquationMemo::ClassFont(TCharClass charClass) const
{
    return FFonts[static_cast<std::size_t>(charClass - ccRemark)];
}

void TCustomkvEquationMemo::SetClassFont(TCharClass charClass, const TFont& font)
{
    FFonts[static_cast<std::size_t>(charClass - ccRemark)] = font;
    if (FHighlighter)
        FHighlighter->SetClassFont(charClass, font);
}

void TCustomkvEquationMemo::SetkvMathEvaluator(TkvMathEvaluator* evaluator)
{
    if (evaluator == FEvaluator)
        return;
    if (FEvaluator)
        FEvaluator->RemoveFreeNotification(FEvaluatorNotification);
    FEvaluator = evaluator;
    if (FEvaluator)
        FEvaluatorNotification = FEvaluator->FreeNotification([this] { FEvaluator = nullptr; });
}

void TCustomkvEquationMemo::SetRefreshDelay(int32_t milliseconds)
{
    if (milliseconds < 0)
        throw std::invalid_argument("RefreshDelay must not be negative");
    FRefreshDelay = milliseconds;
    FTimer->setInterval(milliseconds); // restarts a running countdown with the new length
    if (milliseconds == 0)
        FTimer->stop(); // a timer of 0 would fire at once; 0 means never
}

void TCustomkvEquationMemo::SetFocus() { FEditor->setFocus(); }

void TCustomkvEquationMemo::GoToLine(int32_t line)
{
    SetCaretLineCol(*FEditor, line - 1, 0);
    FEditor->centerCursor();
    SetFocus();
}

int32_t TCustomkvEquationMemo::CaretLine() const { return GetCaretLineCol(*FEditor).Line + 1; }

int32_t TCustomkvEquationMemo::LineCount() const { return FEditor->document()->blockCount(); }

bool TCustomkvEquationMemo::LineNumbers() const { return !FLineNumbers->isHidden(); }

void TCustomkvEquationMemo::SetLineNumbers(bool visible) { FLineNumbers->setVisible(visible); }

void TCustomkvEquationMemo::Loaded()
{
    if (OnCreate)
        OnCreate(this);
}

std::optional<TUnencodableCharacter> TCustomkvEquationMemo::FirstUnencodableCharacter() const
{
    for (QTextBlock block = FEditor->document()->firstBlock(); block.isValid(); block = block.next()) {
        if (const auto found = FirstUnencodable(block.text()))
            return TUnencodableCharacter{block.blockNumber() + 1, found->Column, found->Character};
    }
    return std::nullopt;
}

void TCustomkvEquationMemo::Rebuild()
{
    if (FEvaluator && FEvaluator->Evaluating())
        throw EkvMathEvaluatorError("The equations cannot be rebuilt while they are evaluated");
    FErrorLine = 0;
    FErrorColumn = 0;
    // The window freezes while a rebuild runs: once it has run long enough to
    // notice, the busy cursor shows and the status line says so, to its end.
    std::optional<TBusyCursor> busy;
    QElapsedTimer clock;
    clock.start();
    const auto noticeLength = [&] {
        if (busy || clock.elapsed() <= NoticeableRebuildMs)
            return;
        busy.emplace();
        ShowRebuilding();
    };
    if (FEvaluator) {
        {
            const QScopedValueRollback rebuilding(FRebuilding, true);
            const TRebuildResult result = RebuildEquations(*FEvaluator, *FLines, noticeLength);
            FErrorLine = result.ErrorLine;
            FErrorColumn = result.ErrorColumn;
            FFailingLines = kv::FailingLines(*FEvaluator, *FLines, result, noticeLength);
        }
        MarkFailingLines();
        if (FErrorLine == 0)
            ShowSuccess();
        else
            ShowFailure();
    }
    if (OnEvaluate)
        OnEvaluate(this);
}

void TCustomkvEquationMemo::ShowSuccess()
{
    FStatusMessage.clear();
    FStatusCode = 0;
    if (FPlainText)
        FEditor->viewport()->update();
    else
        Colour();
    SetStatus(QString(), Maroon);
}

void TCustomkvEquationMemo::ShowFailure()
{
    const TEquation& failed = *FEvaluator->Equations().Items(FErrorLine - 1);
    FStatusMessage = failed.Message();
    FStatusCode = failed.Status();
    SetStatus(ErrorText(FStatusMessage, FErrorLine, FErrorColumn), Maroon);
}

// Extra selections, not formats: they leave the class colours, the text and
// its undo steps alone, and move with the text as it is edited.
void TCustomkvEquationMemo::MarkFailingLines()
{
    QList<QTextEdit::ExtraSelection> marks;
    for (const TLineError& error : FFailingLines) {
        const QTextBlock block = FEditor->document()->findBlockByNumber(error.Line - 1);
        if (!block.isValid())
            continue;
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(block);
        const int from = static_cast<int>(IndexOfColumn(block.text(), std::max(error.Column - 1, 0)));
        // At least one character: an error past the end marks the line's last one.
        mark.cursor.setPosition(block.position() + std::min(from, std::max(int(block.text().size()) - 1, 0)));
        mark.cursor.setPosition(block.position() + int(block.text().size()), QTextCursor::KeepAnchor);
        mark.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        mark.format.setUnderlineColor(Qt::red);
        marks.append(mark);
    }
    FEditor->setExtraSelections(marks);
}

// Over a failing line, its message.
bool TCustomkvEquationMemo::ShowLineToolTip(const QPoint& position, const QPoint& globalPosition)
{
    const int line = FEditor->cursorForPosition(position).blockNumber() + 1;
    for (const TLineError& error : FFailingLines) {
        if (error.Line == line) {
            QToolTip::showText(globalPosition, FromWindows1252(error.Message), FEditor->viewport());
            return true;
        }
    }
    QToolTip::hideText();
    return false;
}

// The formats are laid without touching the text, the caret or the focus, so
// nothing has to be put back afterwards.
void TCustomkvEquationMemo::Colour()
{
    ShowRebuilding();
    FHighlighter->Colour(FEvaluator->Equations());
}

// Painted at once: what follows keeps the event loop from painting it.
void TCustomkvEquationMemo::ShowRebuilding()
{
    SetStatus(RebuildingText, palette().color(QPalette::Disabled, QPalette::WindowText));
    FStatusLine->repaint();
}

void TCustomkvEquationMemo::SetStatus(const QString& text, const QColor& colour)
{
    QPalette palette = FStatusLine->palette();
    palette.setColor(QPalette::WindowText, colour);
    FStatusLine->setPalette(palette);
    FStatusLine->setText(text);
}

// Every change of the text, typed or loaded, restarts the countdown.
void TCustomkvEquationMemo::EditorChange()
{
    if (FRefreshDelay > 0)
        FTimer->start();
    Guarded([this] {
        if (OnChange)
            OnChange(this);
    });
}

bool TCustomkvEquationMemo::TimedRebuildHeld() const
{
    return FHolds > 0 || FRebuilding || (FEvaluator && FEvaluator->Evaluating());
}

// One rebuild per countdown: a restart of the countdown during the rebuild is
// cancelled. While the model is in use the countdown keeps running and tries
// again. After a failed rebuild it runs again too, but only from when the error
// has been reported (a modal error box runs the event loop meanwhile).
void TCustomkvEquationMemo::TimerTick()
{
    if (TimedRebuildHeld())
        return;
    FTimer->stop();
    if (!Guarded([this] { Rebuild(); }))
        FTimer->start();
    else
        FTimer->stop();
}

void TCustomkvEquationMemo::StatusLineClick()
{
    if (FErrorLine + FErrorColumn <= 0)
        return;
    Guarded([this] {
        FEditor->setFocus();
        SetCaretLineCol(*FEditor, FErrorLine - 1, FErrorColumn - 1);
    });
}

bool TCustomkvEquationMemo::eventFilter(QObject* watched, QEvent* event)
{
    // The status line is watched before the editor is adopted.
    if (FEditor && watched == FEditor->viewport() && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (ShowLineToolTip(help->pos(), help->globalPos()))
            return true;
    }
    if (watched == FStatusLine && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        FStatusLine->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
        StatusLineClick();
    return QFrame::eventFilter(watched, event);
}

// Qt's event loop is not exception-safe: a handler's error ends here. True
// when the handler ran to its end.
template <class THandler>
bool TCustomkvEquationMemo::Guarded(THandler handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        ReportError(e.what());
    } catch (...) {
        ReportError("Unknown error");
    }
    return false;
}

// The host's handler may fail too; standard error is the last resort.
void TCustomkvEquationMemo::ReportError(const std::string& message)
{
    try {
        if (OnError) {
            OnError(message);
            return;
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
    } catch (...) {
    }
    std::cerr << message << '\n';
}

TTimedRebuildHold::TTimedRebuildHold(TCustomkvEquationMemo& memo) : FMemo(&memo) { ++memo.FHolds; }

TTimedRebuildHold::~TTimedRebuildHold()
{
    if (FMemo)
        --FMemo->FHolds;
}

namespace {

// No border and no wrapping: a model line is one line on screen. A tab is no
// blank in the equation language, so Tab moves on to the next control, as in
// a form.
QPlainTextEdit* CreateInnerEditor()
{
    auto* editor = new QPlainTextEdit;
    editor->setFrameShape(QFrame::NoFrame);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor->setTabChangesFocus(true);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return editor;
}

} // namespace

TkvEquationMemo::TkvEquationMemo(QWidget* parent) : TCustomkvEquationMemo(CreateInnerEditor(), parent) {}

} // namespace kv
