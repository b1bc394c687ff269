// The main window under a long run of random user actions: typing and
// deleting in the editor, undo and redo, field changes, Graphic by click or
// Enter, a long plot cancelled by the action or Esc, New, Open, a recent file
// and Save with scripted answers, the syntax colours, line numbers, Go to
// line, the language reference and the viewer; the View options: the counter
// scrubber's keys, play and pause, and plotting after each change (whose plot
// the test waits for, as a user would, before it checks); the plot explored:
// the wheel, drags, boxes and pins over it, the View menu's commands by action
// or key, absurd axes zoomed into, a counter field that does not convert so
// that a view change raises an error box (whose loop paints the area), and the
// window shrunk to its minimum, below it, or to a plot area with no height at
// all, and back, with Back and Forward after it and after the 1:1 aspect.
// After every action the window must be idle and consistent: commands enabled
// again, the label naming the document's file, the caption the window's text
// with at most the unsaved mark, the recent files at most eight and each
// once, a saved file holding what the screen shows, an opened file shown as
// it is. Under the sanitizers this is
// also a hunt for memory and threading faults.
//
// KV_SOAK_SECONDS sets how long it runs (default 10), KV_SOAK_SEED the seed
// (default: from the clock, printed at the start and again with the last
// actions on a failure, so that a run can be replayed).
#include "MainWindowFixture.h"

#include "app/document/ModelSettings.h"
#include "app/gui/CounterScrubber.h"
#include "app/explore/PlotView.h"
#include "app/gui/MainWindow.h"
#include "app/gui/PlotArea.h"
#include "app/gui/SettingsPanel.h"
#include "kvMath/editor/EquationMemo.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <random>

namespace kv {

using TAnswer = TFormDialogs::TAnswer;

namespace {

// Pieces a user types: whole equations, fragments and mistakes.
const char* const Snippets[] = {
    "X: Sin(C/10)*0.9\n", "Y: Cos(C/7)*0.9\n", "Red: 255\n", "Green: 128*Abs(Sin(C))\n", "Blue: 200\n",
    "f(u;v): u*v-u\n", "g: f(C;2)/100\n", "X: g\n", "Y: 1/(C-50)\n", "bad: (1+\n", "{comment}\n", "→",
    "Y: Rand(2)-1\n", "X: Ln(C)\n", "+", "*2", "(", ")", "C", " ", "\n", "é", "0.5", "j",
};
// Field texts: numbers in range, huge ones, mistakes.
const char* const FieldTexts[] = {"0", "1", "-1", "99", "250", "0.5", "-0.25", "1e3", "abc", "", "1,5", "1e9999"};
// Axis limits a user should not type, but may: beyond a double's range, tiny, equal.
const char* const AbsurdLimits[] = {"1e300", "-1e300", "1e-300", "1e4000", "-1e4000", "1,5", "0", "1"};
const char* const AxisFields[] = {"edXStart", "edXEnd", "edYStart", "edYEnd"};
// Wheel turns in eighths of a degree: a notch either way, several, a fraction.
const int WheelTurns[] = {120, -120, 360, -720, 1200, 15};
// How many of the last actions a failure lists.
constexpr std::size_t ActionsListed = 30;

long Setting(const char* name, long fallback)
{
    const char* text = std::getenv(name);
    return text ? std::strtol(text, nullptr, 10) : fallback;
}

// Qt Test ends a test function after five minutes unless told otherwise
// before it starts: a longer soak gets its time and two minutes more.
const bool SoakOutlastsQtTestsTimeout = [] {
    const long seconds = Setting("KV_SOAK_SECONDS", 0);
    if (seconds > 180 && !qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number((seconds + 120) * 1000));
    return true;
}();

} // namespace

class WindowSoakTest : public QObject, TWindowUnderTest {
    Q_OBJECT

private:
    struct TAction {
        const char* Name;
        int Weight; // chances out of the weights' sum
        void (WindowSoakTest::*Run)();
    };

    std::mt19937 Random;
    int Actions = 0;
    std::deque<const char*> Recent;
    QSize DesignWindow;

    QPlainTextEdit& Editor() const { return *Child<TkvEquationMemo>("kvEquationMemo1").Editor(); }
    QList<QLineEdit*> Fields() const { return Child<TSettingsPanel>("Panel7").findChildren<QLineEdit*>(); }
    std::size_t Pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(Random); }
    std::string AnyFile() { return Path("m" + std::to_string(Pick(3)) + ".mat"); }

    std::vector<std::string> ScreenLines() const
    {
        std::vector<std::string> lines;
        TStrings& model = Child<TkvEquationMemo>("kvEquationMemo1").Lines();
        for (int i = 0; i < model.Count(); ++i)
            lines.push_back(model.Strings(i));
        return lines;
    }

    static std::vector<std::string> FileLines(const std::string& path)
    {
        TStringList lines;
        TMathModel file;
        file.Model = &lines;
        file.ReadFromFile(path);
        std::vector<std::string> out;
        for (int i = 0; i < lines.Count(); ++i)
            out.push_back(lines.Strings(i));
        return out;
    }

    void Type()
    {
        QTextCursor cursor = Editor().textCursor();
        cursor.setPosition(static_cast<int>(Pick(static_cast<std::size_t>(Editor().document()->characterCount()))));
        Editor().setTextCursor(cursor);
        const QString text = QString::fromUtf8(Snippets[Pick(std::size(Snippets))]);
        if (text.front().unicode() >= 0x80) {
            Editor().insertPlainText(text); // pasted: the test's keyboard has only ASCII keys
            return;
        }
        const QStringList lines = text.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(&Editor(), Qt::Key_Return);
            QTest::keyClicks(&Editor(), lines[i]);
        }
    }

    void Delete()
    {
        QTextCursor cursor = Editor().textCursor();
        const int size = Editor().document()->characterCount() - 1;
        const int from = static_cast<int>(Pick(static_cast<std::size_t>(size + 1)));
        cursor.setPosition(from);
        cursor.setPosition(std::min(size, from + static_cast<int>(Pick(40))), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }

    void EditField()
    {
        QLineEdit* field = Fields()[static_cast<qsizetype>(Pick(static_cast<std::size_t>(Fields().size())))];
        const bool resolution = field->objectName() == QLatin1String("edCounterResolution");
        field->setText(QString::fromLatin1(resolution ? std::to_string(Pick(2000)).c_str()
                                                      : FieldTexts[Pick(std::size(FieldTexts))]));
    }

    void UndoOrRedo()
    {
        QTest::keyClick(&Editor(), Qt::Key_Z, Qt::ControlModifier);
        if (Pick(2) == 0)
            QTest::keyClick(&Editor(), Qt::Key_Y, Qt::ControlModifier);
    }

    void Graphic()
    {
        if (Pick(2) == 0)
            Child<QPushButton>("btGraphic").click();
        else
            QTest::keyClick(&Child<QPushButton>("btGraphic"), Qt::Key_Return);
        WaitForPlot(*Form);
    }

    void OpenRecent()
    {
        const QList<QAction*> items = Child<QMenu>("Recentfiles1").actions();
        if (items.isEmpty())
            return;
        Answer();
        items[static_cast<qsizetype>(Pick(static_cast<std::size_t>(items.size())))]->trigger();
        WaitForPlot(*Form);
    }

    bool PlotsAfterEachChange() const { return Child<QAction>("Plotaftereachchange1").isChecked(); }

    // Plotting after each change, the typed resolution starts the plot itself.
    void LongPlotCancelled()
    {
        QLineEdit& resolution = *Form->findChild<QLineEdit*>(QStringLiteral("edCounterResolution"));
        const QString kept = resolution.text();
        resolution.setText(QStringLiteral("50000000"));
        if (!PlotsAfterEachChange())
            Child<QPushButton>("btGraphic").click();
        QTest::qWait(static_cast<int>(Pick(50)));
        if (Pick(2) == 0)
            Child<QAction>("CancelPlot1").trigger();
        else
            QTest::keyClick(Form.get(), Qt::Key_Escape);
        WaitForPlot(*Form);
        resolution.setText(kept);
    }

    void Answer()
    {
        static const TAnswer answers[] = {TAnswer::Yes, TAnswer::No, TAnswer::Cancel};
        Dialogs->SaveChanges = {answers[Pick(3)]};
        Dialogs->SavePaths = {AnyFile()};
        Dialogs->Overwrite = {Pick(2) == 0};
    }

    // A save that reports no error has written what the screen shows.
    void Save(const char* action)
    {
        Dialogs->SavePaths = {AnyFile()};
        Dialogs->Overwrite = {true};
        const qsizetype errors = Dialogs->Errors.size();
        Child<QAction>(action).trigger();
        const std::string& file = Form->MathModel().FileName();
        if (Dialogs->Errors.size() == errors && !file.empty())
            QCOMPARE(FileLines(file), ScreenLines());
    }

    // An open that reports no error shows the file as it is.
    void Open()
    {
        Answer();
        const std::string path = AnyFile();
        Dialogs->OpenPaths = {path};
        const qsizetype errors = Dialogs->Errors.size();
        Dialogs->Asked.clear();
        Child<QAction>("Open1").trigger();
        WaitForPlot(*Form);
        const bool asked = std::find(Dialogs->Asked.begin(), Dialogs->Asked.end(), "open") != Dialogs->Asked.end();
        if (asked && Dialogs->Errors.size() == errors && Form->MathModel().FileName() == path)
            QCOMPARE(ScreenLines(), FileLines(path));
    }

    void Viewer()
    {
        Child<QAction>("Simplifiedmodel1").trigger();
        QTest::qWait(1);
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != Form.get() && window->isVisible())
                window->close();
    }

    void Export()
    {
        const char* const names[] = {"plot.png", "plot.svg", "plot.pdf", "plot.csv"};
        Dialogs->ExportPaths = {Path(names[Pick(4)])};
        Dialogs->PictureSizes = {TFormDialogs::TPictureSize{static_cast<int32_t>(Pick(500)) + 1, 100}};
        Child<QAction>(Pick(2) ? "Exportplot1" : "Exportplotsize1").trigger();
    }

    // A key on the slider, or Play and Pause, when the scrubber shows.
    void Scrub()
    {
        if (Child<TCounterScrubber>("CounterScrubber").isHidden())
            return;
        static const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp};
        if (Pick(3) == 0) {
            Child<QPushButton>("CounterPlay").click();
            QTest::qWait(static_cast<int>(Pick(100)));
        } else {
            QTest::keyClick(&Child<QSlider>("CounterSlider"), keys[Pick(std::size(keys))]);
        }
    }

    TPlotArea& Area() const { return Child<TPlotArea>("PaintBox1"); }
    QStringList Axes() const
    {
        QStringList texts;
        for (const char* name : AxisFields)
            texts << Child<QLineEdit>(name).text();
        return texts;
    }
    // Whether the next plot's canvas has room to map a view.
    bool AreaMaps() const
    {
        const QSize canvas = Area().CanvasSize();
        return Mappable({canvas.width(), canvas.height()});
    }
    // A place over the area, its edges and a little beyond.
    QPointF AnyPlace()
    {
        const auto along = [this](int length) { return std::uniform_real_distribution<qreal>(-8, length + 8)(Random); };
        return {along(Area().width()), along(Area().height())};
    }
    void Mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {})
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, Area().mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(&Area(), &event);
    }
    void Press(Qt::MouseButton button, QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = {})
    {
        Mouse(QEvent::MouseButtonPress, from, button, modifiers);
        for (int step = 1; step <= 3; ++step)
            Mouse(QEvent::MouseMove, from + (to - from) * step / 3, button, modifiers);
        Mouse(QEvent::MouseButtonRelease, to, button, modifiers);
    }

    // Without room to show a view, no command or gesture changes the axes.
    // The area is measured as laid out: a scrubber just shown or hidden
    // changes its size only when the layout runs.
    void ExpectAxesKeptOnAFlatArea(void (WindowSoakTest::*command)())
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const bool flat = !AreaMaps();
        const QStringList before = Axes();
        (this->*command)();
        if (flat)
            QCOMPARE(Axes(), before);
    }

    // The wheel, a drag, a box by the right button or Ctrl, or a pin, over
    // the plot, one to three of them; the plot one starts is not always
    // waited for, so that the next meets it running.
    void Gesture()
    {
        for (std::size_t i = Pick(3); i > 0; --i) {
            OneGesture();
            if (Pick(2) == 0)
                WaitForPlot(*Form);
        }
        OneGesture();
        WaitForPlot(*Form);
    }
    void OneGesture()
    {
        const QPointF at = AnyPlace();
        switch (Pick(5)) {
        case 0: {
            QWheelEvent wheel(at, Area().mapToGlobal(at), QPoint(), QPoint(0, WheelTurns[Pick(std::size(WheelTurns))]),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&Area(), &wheel);
            break;
        }
        case 1: Press(Qt::LeftButton, at, AnyPlace()); break;
        case 2: Press(Qt::RightButton, at, AnyPlace()); break;
        case 3: Press(Qt::LeftButton, at, AnyPlace(), Qt::ControlModifier); break;
        case 4: Mouse(QEvent::MouseMove, at, Qt::NoButton); Press(Qt::LeftButton, at, at); break;
        }
    }
    void CheckedGesture() { ExpectAxesKeptOnAFlatArea(&WindowSoakTest::Gesture); }

    // Back or Forward, by the action or its key.
    void Walk()
    {
        const bool back = Pick(2) == 0;
        if (Pick(2) == 0)
            Child<QAction>(back ? "Back1" : "Forward1").trigger();
        else
            QTest::keyClick(Form.get(), back ? Qt::Key_Left : Qt::Key_Right, Qt::AltModifier);
        WaitForPlot(*Form);
    }
    void CheckedWalk() { ExpectAxesKeptOnAFlatArea(&WindowSoakTest::Walk); }

    // Back or Forward, the 1:1 aspect on or off, Fit, the axes, Clear pins.
    void ViewCommand()
    {
        if (Pick(3) == 0) {
            Walk();
            return;
        }
        static const char* const names[] = {"Lockaspect1", "Fittocurve1", "Axesandgrid1", "Clearpins1"};
        Child<QAction>(names[Pick(std::size(names))]).trigger();
        WaitForPlot(*Form);
    }
    void CheckedViewCommand() { ExpectAxesKeptOnAFlatArea(&WindowSoakTest::ViewCommand); }

    // The window at its size again, at its minimum as a window manager stops
    // it, below it as an X server without one allows, or with the plot area
    // squeezed to no height at all; then, as often as not, Back or Forward.
    void Resize()
    {
        switch (Pick(4)) {
        case 0:
            Area().setMinimumHeight(1);
            Form->resize(DesignWindow);
            break;
        case 1: Form->resize(1, 1); break;
        case 2: Form->windowHandle()->resize(200, 200); break;
        case 3:
            Area().setMinimumHeight(0);
            Form->windowHandle()->resize(200, 100);
            break;
        }
        QTest::qWait(300); // the layout, and the plot at the new size once it has settled
        WaitForPlot(*Form);
        if (Pick(2) == 0)
            CheckedWalk();
    }

    // The 1:1 aspect turned on, off first if it was on.
    void Lock()
    {
        QAction& lock = Child<QAction>("Lockaspect1");
        if (lock.isChecked())
            lock.trigger();
        lock.trigger();
        WaitForPlot(*Form);
    }
    void LockThenWalk()
    {
        ExpectAxesKeptOnAFlatArea(&WindowSoakTest::Lock);
        for (std::size_t i = Pick(3); i > 0; --i)
            CheckedWalk();
    }

    // One or two absurd axis limits plotted, then zoomed and panned into.
    void AbsurdAxesZoomed()
    {
        for (std::size_t i = Pick(2); i < 2; ++i)
            Child<QLineEdit>(AxisFields[Pick(std::size(AxisFields))]).setText(
                QString::fromLatin1(AbsurdLimits[Pick(std::size(AbsurdLimits))]));
        Graphic();
        for (std::size_t i = Pick(4) + 1; i > 0; --i)
            CheckedGesture();
    }

    // A counter field that does not convert: the view change's plot raises the error box.
    void ErrorFromAViewChange()
    {
        QLineEdit& field = Child<QLineEdit>(Pick(2) ? "edCounterStart" : "edCounterResolution");
        const QString kept = field.text();
        field.setText(QStringLiteral("1,5"));
        Pick(2) ? CheckedGesture() : CheckedViewCommand();
        if (Pick(2) == 0)
            field.setText(kept);
    }

    void NewModel()
    {
        Answer();
        Child<QAction>("New1").trigger();
        WaitForPlot(*Form);
    }
    void SaveAny() { Save(Pick(2) ? "Save1" : "Saveas1"); }
    void Syntax() { Child<QCheckBox>("cbSyntax").click(); }
    void LineNumbers() { Child<QAction>("Linenumbers1").trigger(); }
    void GoToLine()
    {
        Dialogs->LineNumbers = {static_cast<int32_t>(Pick(40)) + 1};
        Child<QAction>("Gotoline1").trigger();
    }
    void LanguageReference() { Child<QAction>("Equationlanguage1").trigger(); }
    void Copy() { Child<QAction>("Copyplot1").trigger(); }
    void ViewOption() { Child<QAction>(Pick(2) ? "Counterscrubber1" : "Plotaftereachchange1").trigger(); }

    static constexpr TAction Table[] = {
        {"type", 3, &WindowSoakTest::Type},
        {"delete", 1, &WindowSoakTest::Delete},
        {"edit a field", 1, &WindowSoakTest::EditField},
        {"graphic", 1, &WindowSoakTest::Graphic},
        {"long plot cancelled", 1, &WindowSoakTest::LongPlotCancelled},
        {"new", 1, &WindowSoakTest::NewModel},
        {"save", 1, &WindowSoakTest::SaveAny},
        {"open", 1, &WindowSoakTest::Open},
        {"syntax", 1, &WindowSoakTest::Syntax},
        {"viewer", 1, &WindowSoakTest::Viewer},
        {"undo or redo", 1, &WindowSoakTest::UndoOrRedo},
        {"open recent", 1, &WindowSoakTest::OpenRecent},
        {"export", 1, &WindowSoakTest::Export},
        {"line numbers", 1, &WindowSoakTest::LineNumbers},
        {"go to line", 1, &WindowSoakTest::GoToLine},
        {"language reference", 1, &WindowSoakTest::LanguageReference},
        {"copy", 1, &WindowSoakTest::Copy},
        {"view option", 1, &WindowSoakTest::ViewOption},
        {"scrub", 2, &WindowSoakTest::Scrub},
        {"gesture", 3, &WindowSoakTest::CheckedGesture},
        {"view command", 2, &WindowSoakTest::CheckedViewCommand},
        {"resize", 1, &WindowSoakTest::Resize},
        {"lock then walk", 1, &WindowSoakTest::LockThenWalk},
        {"absurd axes zoomed", 1, &WindowSoakTest::AbsurdAxesZoomed},
        {"error from a view change", 1, &WindowSoakTest::ErrorFromAViewChange},
    };

    const TAction& PickAction()
    {
        int total = 0;
        for (const TAction& action : Table)
            total += action.Weight;
        int chance = static_cast<int>(Pick(static_cast<std::size_t>(total)));
        for (const TAction& action : Table) {
            if (chance < action.Weight)
                return action;
            chance -= action.Weight;
        }
        return Table[0];
    }

    void Act()
    {
        const TAction& action = PickAction();
        Recent.push_back(action.Name);
        if (Recent.size() > ActionsListed)
            Recent.pop_front();
        (this->*action.Run)();
        if (Pick(4) == 0)
            QTest::qWait(static_cast<int>(Pick(30))); // a pause: the timed rebuild may run
        if (PlotsAfterEachChange()) {
            QCoreApplication::processEvents(); // the plot that follows a change
            WaitForPlot(*Form);
        }
        ++Actions;
    }

    void CheckIdleAndConsistent()
    {
        QVERIFY(!Form->PlotRunning());
        for (const char* name : {"New1", "Open1", "Save1", "Saveas1", "Plotrefresh1"})
            QVERIFY2(Child<QAction>(name).isEnabled(), name);
        const std::string& file = Form->MathModel().FileName();
        const QString label = Child<QLabel>("lbMathModel").text();
        QVERIFY2(file.empty() ? label.endsWith(QStringLiteral("(new)")) : label.endsWith(QString::fromStdString(file)),
                 qPrintable(label));
        for (const QString& error : Dialogs->Errors)
            QVERIFY(!error.isEmpty());
        const QString caption = QStringLiteral("kvMathEvaluator demo application");
        QVERIFY2(Form->windowTitle() == caption || Form->windowTitle() == caption + "*", qPrintable(Form->windowTitle()));
        QStringList recent;
        for (QAction* item : Child<QMenu>("Recentfiles1").actions())
            recent << item->text().section(' ', 1);
        QVERIFY(recent.size() <= 8);
        QCOMPARE(recent.size(), QSet<QString>(recent.begin(), recent.end()).size());
    }

private slots:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    void ReportReplay(unsigned seed) const
    {
        QStringList last;
        for (const char* name : Recent)
            last << QString::fromLatin1(name);
        qWarning("failed after %d actions: replay with KV_SOAK_SEED=%u; the last: %s", Actions, seed,
                 qPrintable(last.join(QStringLiteral(", "))));
    }

    void randomActionsKeepTheWindowConsistent()
    {
        const auto seed = static_cast<unsigned>(
            Setting("KV_SOAK_SEED", std::chrono::steady_clock::now().time_since_epoch().count() & 0x7FFFFFFF));
        const long seconds = Setting("KV_SOAK_SECONDS", 10);
        qInfo("seed %u (replay with KV_SOAK_SEED=%u), %ld s", seed, seed, seconds);
        Random.seed(seed);
        ShowWindow();
        DesignWindow = Form->size();
        // An error box's loop paints the window while the box shows.
        Dialogs->OnError = [this] {
            Area().repaint();
            QTest::qWait(static_cast<int>(Pick(5)));
        };
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < seconds * 1000) {
            Act();
            if (!QTest::currentTestFailed())
                CheckIdleAndConsistent();
            if (QTest::currentTestFailed()) {
                ReportReplay(seed);
                return;
            }
            Dialogs->Errors.clear();
        }
        qInfo("%d actions", Actions);
        QVERIFY(Actions > 0);
    }
};

} // namespace kv

QTEST_MAIN(kv::WindowSoakTest)
#include "WindowSoakTest.moc"
