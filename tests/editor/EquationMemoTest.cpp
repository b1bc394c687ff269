// The equation editor driven as a user drives it: keys, pastes, clicks on the
// status line, focus changes, and the countdown with short delays and generous
// margins.
#include "kvMath/editor/EquationMemo.h"
#include "kvMath/editor/Windows1252.h"
#include "kvMath/kvMath.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace kv {

namespace {

const QString Emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, two UTF-16 units

// The display format laid over one UTF-16 position of a line.
QTextCharFormat FormatAt(const QTextBlock& block, int index)
{
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (index >= range.start && index < range.start + range.length)
            return range.format;
    return QTextCharFormat();
}

bool Shows(const QTextCharFormat& format, const TFont& font)
{
    return format.foreground().color() == font.Color && format.font().family() == font.Font.family() &&
           format.font().pointSize() == font.Font.pointSize() && format.font().bold() == font.Font.bold() &&
           format.font().italic() == font.Font.italic();
}

// Records what the status line showed each time it was painted.
class TPaintRecorder : public QObject {
public:
    QList<std::pair<QString, QColor>> Painted;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto* label = static_cast<QLabel*>(watched);
            Painted.append({label->text(), label->palette().color(QPalette::WindowText)});
        }
        return false;
    }
};

} // namespace

class EquationMemoTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TkvMathEvaluator> FEvaluator;
    std::unique_ptr<QWidget> FWindow;
    TkvEquationMemo* FMemo = nullptr;
    QLineEdit* FOther = nullptr;
    long double FC = 0;
    int FChanges = 0;
    int FEvaluations = 0;
    QStringList FErrors;

    QPlainTextEdit& Editor() { return *FMemo->Editor(); }
    QLabel& StatusLine() { return *FMemo->findChild<QLabel*>("StatusLine"); }
    QTimer& Countdown() { return *FMemo->findChild<QTimer*>(); }
    QTextBlock Line(int i) { return Editor().document()->findBlockByNumber(i); }

    // Keys for what a keyboard types, a paste for the rest.
    void Type(const QString& text)
    {
        const QStringList lines = text.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(&Editor(), Qt::Key_Return);
            if (std::all_of(lines[i].begin(), lines[i].end(), [](QChar c) { return c.unicode() < 0x7F; }))
                QTest::keyClicks(&Editor(), lines[i]);
            else
                Editor().insertPlainText(lines[i]);
        }
    }

    const TFont& FontOfClass(QChar digit)
    {
        switch (digit.toLatin1()) {
        case ccRemark: return FMemo->FontOfRemarks();
        case ccSymbol: return FMemo->FontOfSymbols();
        case ccIdentifier: return FMemo->FontOfIds();
        default: return FMemo->FontOfNumbers();
        }
    }

    // Every character of line i shows the font of its class digit.
    void VerifyColours(int i, const QString& classes)
    {
        const QTextBlock block = Line(i);
        const QString text = block.text();
        QCOMPARE(ColumnOfIndex(text, text.size()), classes.size());
        for (qsizetype column = 0; column < classes.size(); ++column) {
            const int index = static_cast<int>(IndexOfColumn(text, column));
            const int next = static_cast<int>(IndexOfColumn(text, column + 1));
            for (int unit = index; unit < next; ++unit)
                QVERIFY2(Shows(FormatAt(block, unit), FontOfClass(classes[column])),
                         qPrintable(QString("line %1, column %2").arg(i + 1).arg(column + 1)));
        }
    }

    bool Coloured(int i) { return !Line(i).layout()->formats().isEmpty(); }

private slots:
    void init()
    {
        FEvaluator = std::make_unique<TkvMathEvaluator>();
        FEvaluator->Variables().Add("C", &FC, nullptr);
        FWindow = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(FWindow.get());
        FMemo = new TkvEquationMemo;
        FOther = new QLineEdit;
        layout->addWidget(FMemo);
        layout->addWidget(FOther);
        FMemo->SetkvMathEvaluator(FEvaluator.get());
        FMemo->SetRefreshDelay(0); // the countdown's own tests set theirs
        FMemo->OnChange = [this](TCustomkvEquationMemo* sender) {
            QCOMPARE(sender, FMemo);
            ++FChanges;
        };
        FMemo->OnEvaluate = [this](TCustomkvEquationMemo*) { ++FEvaluations; };
        FMemo->OnError = [this](const std::string& message) { FErrors << QString::fromStdString(message); };
        FWindow->resize(400, 300);
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
        FMemo->SetFocus();
        FChanges = 0;
        FEvaluations = 0;
        FErrors.clear();
    }

    // The editor goes first here; evaluatorDestroyedFirst tests the other order.
    void cleanup()
    {
        FWindow.reset();
        FEvaluator.reset();
    }

    void colourTable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("classes");
        QTest::newRow("identifiers, a call, a number") << "Y: Sin(C)*2.5e-3j" << "21122212113333331";
        QTest::newRow("remark inside an expression") << "a: 1{one} + 2" << "2113000001113";
        QTest::newRow("parameters, word operator") << "f(x;y): x and {c} y" << "2121211121111100012";
        QTest::newRow("signs and a group") << "  b: -1 + -(2)" << "11211131111131";
        QTest::newRow("unclosed remark") << "a: 1 {open" << "2113100000";
        QTest::newRow("lines with a blank one") << "a: 1\n\nb: a*2" << "2113\n\n211213";
        QTest::newRow("a remark holding a character outside the BMP")
            << QString("a: 1 {%1\u00E9} + 2").arg(Emoji) << "2113100001113";
    }
    void colourTable()
    {
        QFETCH(QString, text);
        QFETCH(QString, classes);
        Type(text);
        FMemo->Rebuild();
        QCOMPARE(FMemo->StatusCode(), 0);
        QCOMPARE(StatusLine().text(), QString());
        const QStringList lines = classes.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            QCOMPARE(QString::fromStdString(FEvaluator->Equations().Items(i)->CharClasses()), lines[i]);
            VerifyColours(i, lines[i]);
        }
    }

    void fontDefaults()
    {
        const TFont& ids = FMemo->FontOfIds();
        const TFont& symbols = FMemo->FontOfSymbols();
        QCOMPARE(symbols.Font.pointSize(), 8);
        QVERIFY(EqualAdvances(symbols.Font));
        QCOMPARE(symbols.Color, QColor(Qt::black));
        QVERIFY(!symbols.Font.bold());
        QCOMPARE(ids.Color, QColor(0, 0, 128));
        QVERIFY(ids.Font.bold());
        QCOMPARE(FMemo->FontOfNumbers().Color, QColor(255, 0, 0));
        QCOMPARE(FMemo->FontOfRemarks().Color, QColor(128, 128, 0));
        for (const TFont* other : {&ids, &FMemo->FontOfNumbers(), &FMemo->FontOfRemarks()}) {
            QCOMPARE(other->Font.family(), symbols.Font.family());
            QCOMPARE(other->Font.pointSize(), 8);
        }
        QCOMPARE(Editor().font().family(), symbols.Font.family());
        QVERIFY(EqualAdvances(Editor().font()));
        // The test itself tells faces apart.
        if (QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")))
            QVERIFY(!EqualAdvances(QFont(QStringLiteral("DejaVu Sans"))));
    }

    // Setting a font copies it; the text shows it from the next colouring on.
    void fontChangeShowsAtNextColouring()
    {
        Type("a: 12");
        FMemo->Rebuild();
        TFont green = FMemo->FontOfNumbers();
        green.Color = Qt::darkGreen;
        green.Font.setItalic(true);
        FMemo->SetFontOfNumbers(green);
        green.Color = Qt::blue;
        QCOMPARE(FMemo->FontOfNumbers().Color, QColor(Qt::darkGreen));
        QCOMPARE(FormatAt(Line(0), 3).foreground().color(), QColor(255, 0, 0));
        FMemo->Rebuild();
        VerifyColours(0, "21133");
        QVERIFY(FormatAt(Line(0), 3).font().italic());
    }

    // The third line fails at its seventh character: the status line says so,
    // the evaluator holds the lines up to the failing one, and a click on the
    // status line puts the caret before that character.
    void failingThirdLine()
    {
        Type("a: 1\nb: a+2\nc: 12jx\nd: 4");
        FMemo->Rebuild();
        QCOMPARE(StatusLine().text(), "Error: Invalid symbol to identify an operator (position:3,7).");
        QCOMPARE(StatusLine().palette().color(QPalette::WindowText), QColor(128, 0, 0));
        QVERIFY(StatusLine().font().bold());
        QCOMPARE(FEvaluator->Equations().Count(), 3);
        QCOMPARE(FEvaluator->Equations().Items(2)->Text(), "c: 12jx");
        QCOMPARE(FMemo->ErrorLine(), 3);
        QCOMPARE(FMemo->ErrorColumn(), 7);
        QCOMPARE(FMemo->StatusCode(), 5);
        QCOMPARE(FMemo->StatusMessage(), "Invalid symbol to identify an operator");
        QCOMPARE(FEvaluations, 1);

        FOther->setFocus();
        QTRY_VERIFY(FOther->hasFocus());
        QTest::mouseClick(&StatusLine(), Qt::LeftButton);
        QTRY_VERIFY(Editor().hasFocus());
        QCOMPARE(GetCaretLineCol(Editor()), (TLineCol{2, 6}));
        QCOMPARE(Editor().textCursor().block().text().mid(Editor().textCursor().positionInBlock()), "x");

        // Mended, the status line clears and a click no longer moves the caret.
        QTest::keyClick(&Editor(), Qt::Key_Delete);
        FMemo->Rebuild();
        QCOMPARE(StatusLine().text(), QString());
        QCOMPARE(FEvaluator->Equations().Count(), 4);
        QCOMPARE(FMemo->ErrorLine(), 0);
        QCOMPARE(FMemo->ErrorColumn(), 0);
        QCOMPARE(FMemo->StatusCode(), 0);
        QCOMPARE(FMemo->StatusMessage(), "");
        SetCaretLineCol(Editor(), 0, 1);
        QTest::mouseClick(&StatusLine(), Qt::LeftButton);
        QCOMPARE(GetCaretLineCol(Editor()), (TLineCol{0, 1}));
    }

    // Every failing line is underlined, wavy and red, from its error's place
    // to the line's end (at least its last character), with the message as
    // the tooltip; the status line keeps the first error.
    void everyFailingLineIsUnderlinedWithItsMessage()
    {
        Type("a: 1\nb: a+\nc: 2\nd: 12jx\ne: c");
        FMemo->Rebuild();
        QCOMPARE(StatusLine().text(), QStringLiteral("Error: Incomplete expression (position:2,6)."));
        const QList<QTextEdit::ExtraSelection> marks = Editor().extraSelections();
        QCOMPARE(marks.size(), 2);
        QStringList marked;
        for (const QTextEdit::ExtraSelection& mark : marks) {
            QCOMPARE(mark.format.underlineStyle(), QTextCharFormat::WaveUnderline);
            QCOMPARE(mark.format.underlineColor(), QColor(Qt::red));
            marked << QString::number(mark.cursor.blockNumber() + 1) + ": " + mark.cursor.selectedText();
        }
        QCOMPARE(marked, (QStringList{"2: +", "4: x"}));
        QCOMPARE(FMemo->FailingLines().size(), std::size_t(2));
        QCOMPARE(FEvaluator->Equations().Count(), 2); // the rebuild's own outcome stays

        const auto tipAt = [this](int line) {
            const QPoint at = Editor().cursorRect(QTextCursor(Line(line))).center();
            QHelpEvent help(QEvent::ToolTip, at, Editor().viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(Editor().viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(tipAt(3), QStringLiteral("Invalid symbol to identify an operator"));
        QCOMPARE(tipAt(1), QStringLiteral("Incomplete expression"));
        tipAt(0); // a line that built: no tip
        QTRY_VERIFY(!QToolTip::isVisible());

        Editor().setPlainText(QStringLiteral("a: 1"));
        FMemo->Rebuild();
        QVERIFY(Editor().extraSelections().isEmpty());
        QVERIFY(FMemo->FailingLines().empty());
    }

    // Line numbers: hidden at first, shown beside the text on request, as
    // wide as the last number needs; Go to line puts the caret there.
    void lineNumbersAndGoToLine()
    {
        QWidget& numbers = *FMemo->findChild<QWidget*>(QStringLiteral("LineNumbers"));
        QVERIFY(!FMemo->LineNumbers());
        QVERIFY(!numbers.isVisible());
        const int width = Editor().width();
        QStringList lines;
        for (int i = 1; i <= 120; ++i)
            lines << QStringLiteral("v%1: %1").arg(i);
        Editor().setPlainText(lines.join('\n'));
        FMemo->SetLineNumbers(true);
        QVERIFY(FMemo->LineNumbers());
        QTRY_VERIFY(numbers.isVisible());
        QTRY_COMPARE(Editor().width(), width - numbers.width());
        QVERIFY(numbers.width() >= 3 * Editor().fontMetrics().horizontalAdvance('9'));
        QCOMPARE(FMemo->LineCount(), 120);

        FOther->setFocus();
        FMemo->GoToLine(100);
        QCOMPARE(FMemo->CaretLine(), 100);
        QCOMPARE(GetCaretLineCol(Editor()), (TLineCol{99, 0}));
        QTRY_VERIFY(Editor().hasFocus());
        FMemo->GoToLine(500); // held within the text
        QCOMPARE(FMemo->CaretLine(), 120);
        FMemo->SetLineNumbers(false);
        QTRY_COMPARE(Editor().width(), width);
    }

    // An error reported one past the end of its line puts the caret at the end.
    void errorPastTheEndOfTheLine()
    {
        Type("a: 1+");
        FMemo->Rebuild();
        QCOMPARE(FMemo->ErrorColumn(), 6);
        SetCaretLineCol(Editor(), 0, 0);
        QTest::mouseClick(&StatusLine(), Qt::LeftButton);
        QCOMPARE(GetCaretLineCol(Editor()), (TLineCol{0, 5}));
    }

    // Colouring lays display formats only: no undo step, no change, no
    // restarted countdown, no "modified" state, and the caret, the selection
    // and the focus stay where the user left them.
    void colouringLeavesTheDocumentAlone()
    {
        FMemo->SetRefreshDelay(60000);
        Type("a: 1\nb: a+2");
        QTest::keyClick(&Editor(), Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(&Editor(), Qt::Key_Left, Qt::ShiftModifier);
        const QTextCursor before = Editor().textCursor();
        QTextDocument& document = *Editor().document();
        document.setModified(false);
        const int undoSteps = document.availableUndoSteps();
        const int changes = FChanges;
        QTest::qWait(50);
        const int remaining = Countdown().remainingTime();
        QSignalSpy textChanged(&Editor(), &QPlainTextEdit::textChanged);
        QSignalSpy contentsChanged(&document, &QTextDocument::contentsChanged);

        FMemo->Rebuild();

        QVERIFY(Coloured(0) && Coloured(1));
        QCOMPARE(textChanged.count(), 0);
        QCOMPARE(contentsChanged.count(), 0);
        QCOMPARE(FChanges, changes);
        QVERIFY(Countdown().remainingTime() <= remaining);
        QVERIFY(!document.isModified());
        QCOMPARE(document.availableUndoSteps(), undoSteps);
        QVERIFY(!document.isRedoAvailable());
        QCOMPARE(Editor().textCursor().anchor(), before.anchor());
        QCOMPARE(Editor().textCursor().position(), before.position());
        QVERIFY(Editor().hasFocus());

        // Undo takes back the typing alone.
        while (document.isUndoAvailable())
            QTest::keyClick(&Editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Editor().toPlainText(), QString());
    }

    void colouringKeepsFocusAway()
    {
        Type("a: 1");
        FOther->setFocus();
        QTRY_VERIFY(FOther->hasFocus());
        FMemo->Rebuild();
        QVERIFY(Coloured(0));
        QVERIFY(FOther->hasFocus());
        QVERIFY(!Editor().hasFocus());
    }

    void statusLineWhileColouring()
    {
        Type("a: 1");
        TPaintRecorder recorder;
        StatusLine().installEventFilter(&recorder);
        FMemo->Rebuild();
        const QColor grey = FMemo->palette().color(QPalette::Disabled, QPalette::WindowText);
        QVERIFY(recorder.Painted.contains(std::pair(QString("Rebuilding..."), grey)));
        QCOMPARE(StatusLine().text(), QString());
        QCOMPARE(StatusLine().palette().color(QPalette::WindowText), QColor(128, 0, 0));
    }

    void redoOnCtrlYAsOnTheSystemsKey()
    {
        Type("a: 1");
        QTest::keyClick(&Editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Editor().toPlainText(), QString());
        QTest::keyClick(&Editor(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(Editor().toPlainText(), QStringLiteral("a: 1"));
        QTest::keyClick(&Editor(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&Editor(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Editor().toPlainText(), QStringLiteral("a: 1"));
    }

    // A rebuild that runs long enough to notice (thousands of equations that
    // call each other) shows the busy cursor and paints "Rebuilding..." while
    // it runs, in plain text too; a quick one shows neither.
    void aLongRebuildShowsItIsWorking()
    {
        FMemo->SetPlainText(true);
        QStringList chain = {"e0: 1"};
        for (int i = 1; i < 6000; ++i)
            chain << QStringLiteral("e%1: e%2+1").arg(i).arg(i - 1);
        TPaintRecorder recorder;
        StatusLine().installEventFilter(&recorder);
        bool busy = false;
        FMemo->OnEvaluate = [&](TCustomkvEquationMemo*) {
            busy = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::BusyCursor;
        };
        const QColor grey = FMemo->palette().color(QPalette::Disabled, QPalette::WindowText);

        Editor().setPlainText(QStringLiteral("a: 1"));
        FMemo->Rebuild();
        QVERIFY(!busy);
        QVERIFY(recorder.Painted.isEmpty());

        Editor().setPlainText(chain.join('\n'));
        QElapsedTimer clock;
        clock.start();
        FMemo->Rebuild();
        if (clock.elapsed() <= 150)
            QSKIP("this machine rebuilds the long model too fast to notice");
        QVERIFY(busy);
        QVERIFY(recorder.Painted.contains(std::pair(QString("Rebuilding..."), grey)));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(StatusLine().text(), QString());
    }

    // Plain text builds and reports but does not colour; the colours of the
    // last coloured rebuild stay, also through a failed rebuild.
    void plainTextKeepsTheLastColours()
    {
        Type("a: 1\nb: 2");
        FMemo->Rebuild();
        FMemo->SetPlainText(true);
        QVERIFY(FMemo->PlainText());
        FMemo->Rebuild();
        VerifyColours(0, "2113");
        VerifyColours(1, "2113");

        QTest::keyClicks(&Editor(), "+");
        FMemo->Rebuild();
        QCOMPARE(FMemo->ErrorLine(), 2);
        QVERIFY(StatusLine().text().startsWith("Error: Incomplete expression"));
        VerifyColours(0, "2113");

        QTest::keyClicks(&Editor(), "a");
        FMemo->Rebuild();
        QCOMPARE(StatusLine().text(), QString());
        VerifyColours(0, "2113");

        FMemo->SetPlainText(false);
        FMemo->Rebuild();
        VerifyColours(1, "211312");
    }

    // An edited line drops colours that no longer fit its text (they would
    // sit on the wrong characters); undoing the edit brings them back.
    void editedLineDropsStaleColours()
    {
        Type("a: 1\nb: 2");
        FMemo->Rebuild();
        QTest::keyClick(&Editor(), Qt::Key_Home);
        QTest::keyClicks(&Editor(), "bb");
        QVERIFY(!Coloured(1));
        VerifyColours(0, "2113");
        QTest::keyClick(&Editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Line(1).text(), "b: 2");
        VerifyColours(1, "2113");
    }

    // A failed rebuild leaves the colours as they were.
    void failedRebuildKeepsColours()
    {
        Type("a: 1\nb: 2");
        FMemo->Rebuild();
        QTest::keyClicks(&Editor(), "+");
        FMemo->Rebuild();
        QVERIFY(FMemo->ErrorLine() > 0);
        VerifyColours(0, "2113");
    }

    // Blank lines count, the final empty one does not; the evaluator then holds
    // equation n - 1 for line n.
    void linesBecomeEquations()
    {
        Type("a: 1\n\nb: a\n");
        QCOMPARE(FMemo->Lines().Count(), 3);
        FMemo->Rebuild();
        QCOMPARE(FEvaluator->Equations().Count(), 3);
        QCOMPARE(FEvaluator->Equations().Items(1)->Text(), "");
        QCOMPARE(FEvaluator->Equations().Items(2)->Text(), "b: a");
        QCOMPARE(StatusLine().text(), QString());
    }

    void emptyEditorBuildsNoEquations()
    {
        FEvaluator->Equations().Add("left: 1");
        FMemo->Rebuild();
        QCOMPARE(FEvaluator->Equations().Count(), 0);
        QCOMPARE(FMemo->StatusCode(), 0);
        QCOMPARE(FEvaluations, 1);
    }

    // The host loads and saves through Lines; loading is a change like typing.
    void hostLoadsThroughLines()
    {
        QTest::keyClicks(&Editor(), "typed");
        FMemo->Lines().Clear();
        FMemo->Lines().Add("X: Cos(C)");
        FMemo->Lines().Add("Y: Sin(C)");
        QCOMPARE(Editor().toPlainText(), "X: Cos(C)\nY: Sin(C)\n");
        QCOMPARE(FChanges, 5 + 3);
        FMemo->Rebuild();
        QCOMPARE(FEvaluator->Equations().Count(), 2);
        VerifyColours(1, "211222121");
    }

    // A character the 8-bit text cannot hold: the host can find it before a
    // save, its line fails to build where the user sees it, and the click on
    // the status line puts the caret before it.
    void unencodableCharacter()
    {
        Type(QString("a: 1\nb: {%1} 2+%1\u03B1").arg(Emoji));
        const auto found = FMemo->FirstUnencodableCharacter();
        QVERIFY(found.has_value());
        QCOMPARE(found->Line, 2);
        QCOMPARE(found->Column, 5);
        QCOMPARE(static_cast<uint>(found->Character), 0x1F600u);
        QCOMPARE(FMemo->Lines().Strings(1), "b: {\x1A} 2+\x1A\x1A");

        FMemo->Rebuild();
        QCOMPARE(FMemo->ErrorLine(), 2);
        QCOMPARE(FMemo->ErrorColumn(), 10);
        QTest::mouseClick(&StatusLine(), Qt::LeftButton);
        QCOMPARE(GetCaretLineCol(Editor()), (TLineCol{1, 9}));
        QVERIFY(Editor().textCursor().block().text().mid(Editor().textCursor().positionInBlock()).startsWith(Emoji));

        Editor().selectAll();
        Type("a: 1 {\u00E9\u20AC}");
        QVERIFY(!FMemo->FirstUnencodableCharacter().has_value());
    }

    // Without an evaluator a rebuild only resets the error position and fires
    // OnEvaluate: the status line, the message and the colours stay.
    void rebuildWithoutEvaluator()
    {
        Type("a: 1+");
        FMemo->Rebuild();
        const QString error = StatusLine().text();
        FMemo->SetkvMathEvaluator(nullptr);
        FMemo->Rebuild();
        QCOMPARE(FEvaluations, 2);
        QCOMPARE(FMemo->ErrorLine(), 0);
        QCOMPARE(FMemo->ErrorColumn(), 0);
        QCOMPARE(FMemo->StatusCode(), 15);
        QCOMPARE(StatusLine().text(), error);
        SetCaretLineCol(Editor(), 0, 1);
        QTest::mouseClick(&StatusLine(), Qt::LeftButton);
        QCOMPARE(GetCaretLineCol(Editor()), (TLineCol{0, 1}));
    }

    void evaluatorDestroyedFirst()
    {
        Type("a: 1");
        FEvaluator.reset();
        QCOMPARE(FMemo->kvMathEvaluator(), nullptr);
        FMemo->Rebuild();
        QCOMPARE(FEvaluations, 1);
    }

    // Two changes within the delay: OnChange at once for each, one rebuild a
    // full delay after the second.
    void burstOfChangesGivesOneRebuild()
    {
        constexpr int delay = 600;
        FMemo->SetRefreshDelay(delay);
        QTest::keyClicks(&Editor(), "a");
        QCOMPARE(FChanges, 1);
        QTest::qWait(100);
        QTest::keyClicks(&Editor(), ":");
        QElapsedTimer sinceLastChange;
        sinceLastChange.start();
        QCOMPARE(FChanges, 2);
        QCOMPARE(FEvaluations, 0);
        QTRY_COMPARE_WITH_TIMEOUT(FEvaluations, 1, 10000);
        QVERIFY(sinceLastChange.elapsed() >= delay * 9 / 10); // a coarse timer may fire 5% early
        QTest::qWait(3 * delay);
        QCOMPARE(FEvaluations, 1);
        QVERIFY(!Countdown().isActive());
    }

    void zeroDelayNeverRebuildsByTimer()
    {
        QTest::keyClicks(&Editor(), "a: 1");
        QVERIFY(!Countdown().isActive());
        QTest::qWait(300);
        QCOMPARE(FEvaluations, 0);
    }

    void newDelayTakesEffectAtOnce()
    {
        FMemo->SetRefreshDelay(60000);
        QTest::keyClicks(&Editor(), "a: 1");
        FMemo->SetRefreshDelay(50);
        QTRY_COMPARE_WITH_TIMEOUT(FEvaluations, 1, 10000);

        FMemo->SetRefreshDelay(60000);
        QTest::keyClicks(&Editor(), "+2");
        QVERIFY(Countdown().isActive());
        FMemo->SetRefreshDelay(0);
        QVERIFY(!Countdown().isActive());
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, FMemo->SetRefreshDelay(-1));
        QCOMPARE(FMemo->RefreshDelay(), 0);
    }

    // A timed rebuild that raises is reported, with the countdown stopped
    // while the report runs, and tried again a delay later.
    void failedTimedRebuildIsRetried()
    {
        bool runningDuringReport = true;
        FMemo->OnEvaluate = [this](TCustomkvEquationMemo*) {
            if (++FEvaluations == 1)
                throw EkvMathEvaluatorError("host handler failed");
        };
        FMemo->OnError = [&](const std::string& message) {
            FErrors << QString::fromStdString(message);
            runningDuringReport = Countdown().isActive();
        };
        FMemo->SetRefreshDelay(100);
        QTest::keyClicks(&Editor(), "a: 1");
        QTRY_COMPARE_WITH_TIMEOUT(FEvaluations, 2, 10000);
        QCOMPARE(FErrors, QStringList{"host handler failed"});
        QVERIFY(!runningDuringReport);
        QTest::qWait(400);
        QCOMPARE(FEvaluations, 2);
    }

    // A message box shown from inside an evaluation runs the event loop: the
    // countdown may end then, but the rebuild waits until the evaluation is
    // over, and a direct Rebuild is refused.
    void noRebuildDuringAnEvaluation()
    {
        Type("a: 1+");
        FMemo->Rebuild();
        FMemo->SetRefreshDelay(50);
        QTest::keyClicks(&Editor(), "1");
        int evaluationsDuringBox = -1;
        bool refused = false;
        FEvaluator->OnShowMessage = [&](TEquation*, const std::string&) {
            QTest::qWait(500);
            evaluationsDuringBox = FEvaluations;
            try {
                FMemo->Rebuild();
            } catch (const EkvMathEvaluatorError&) {
                refused = true;
            }
        };
        FEvaluator->Equations().Items(0)->Evaluate();
        QCOMPARE(evaluationsDuringBox, 1);
        QVERIFY(refused);
        QCOMPARE(FErrors, QStringList()); // the countdown waited, it did not fail
        QTRY_COMPARE_WITH_TIMEOUT(FEvaluations, 2, 10000);
        QCOMPARE(FMemo->StatusCode(), 0);
    }

    void holdDefersTimedRebuilds()
    {
        FMemo->SetRefreshDelay(50);
        {
            TTimedRebuildHold hold(*FMemo);
            QTest::keyClicks(&Editor(), "a: 1");
            QTest::qWait(400);
            QCOMPARE(FEvaluations, 0);
            QVERIFY(Countdown().isActive());
        }
        QTRY_COMPARE_WITH_TIMEOUT(FEvaluations, 1, 10000);
    }

    // Nothing a handler raises gets into Qt's event loop.
    void handlerErrorsGoToOnError()
    {
        FMemo->OnChange = [](TCustomkvEquationMemo*) { throw std::runtime_error("change handler failed"); };
        QTest::keyClicks(&Editor(), "ab");
        QCOMPARE(Editor().toPlainText(), "ab");
        QCOMPARE(FErrors, (QStringList{"change handler failed", "change handler failed"}));
    }

    void focusAndLoaded()
    {
        FOther->setFocus();
        QTRY_VERIFY(FOther->hasFocus());
        FMemo->SetFocus();
        QTRY_VERIFY(Editor().hasFocus());
        QTest::keyClick(&Editor(), Qt::Key_Tab); // no tab in a model: focus moves on
        QTRY_VERIFY(FOther->hasFocus());
        QCOMPARE(Editor().toPlainText(), QString());

        int created = 0;
        FMemo->OnCreate = [&](TCustomkvEquationMemo* sender) {
            QCOMPARE(sender, FMemo);
            ++created;
        };
        FMemo->Loaded();
        QCOMPARE(created, 1);
    }
};

} // namespace kv

QTEST_MAIN(kv::EquationMemoTest)
#include "EquationMemoTest.moc"
