// The main window under a long run of random user actions: typing and
// deleting in the editor, undo and redo, field changes, Graphic by click or
// Enter, a long plot cancelled by the action or Esc, New, Open, a recent file
// and Save with scripted answers, the syntax colours, line numbers, Go to
// line, the language reference and the viewer; the View options: the counter
// scrubber's keys, play and pause, and plotting after each change (whose plot
// the test waits for, as a user would, before it checks).
// After every action the window must be idle and consistent: commands enabled
// again, the label naming the document's file, the caption the window's text
// with at most the unsaved mark, the recent files at most eight and each
// once, a saved file holding what the screen shows, an opened file shown as
// it is. Under the sanitizers this is
// also a hunt for memory and threading faults.
//
// KV_SOAK_SECONDS sets how long it runs (default 10), KV_SOAK_SEED the seed
// (default: from the clock, printed so that a failure can be replayed).
#include "MainWindowFixture.h"

#include "app/document/ModelSettings.h"
#include "app/gui/CounterScrubber.h"
#include "app/gui/MainWindow.h"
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
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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

long Setting(const char* name, long fallback)
{
    const char* text = std::getenv(name);
    return text ? std::strtol(text, nullptr, 10) : fallback;
}

} // namespace

class WindowSoakTest : public QObject, TWindowUnderTest {
    Q_OBJECT

private:
    std::mt19937 Random;
    int Actions = 0;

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

    void Act()
    {
        switch (Pick(22)) {
        case 0: case 1: case 2: Type(); break;
        case 3: Delete(); break;
        case 4: EditField(); break;
        case 5: Graphic(); break;
        case 6: LongPlotCancelled(); break;
        case 7: Answer(); Child<QAction>("New1").trigger(); WaitForPlot(*Form); break;
        case 8: Save(Pick(2) ? "Save1" : "Saveas1"); break;
        case 9: Open(); break;
        case 10: Child<QCheckBox>("cbSyntax").click(); break;
        case 11: Viewer(); break;
        case 12: UndoOrRedo(); break;
        case 13: OpenRecent(); break;
        case 15: Child<QAction>("Linenumbers1").trigger(); break;
        case 16: Dialogs->LineNumbers = {static_cast<int32_t>(Pick(40)) + 1}; Child<QAction>("Gotoline1").trigger(); break;
        case 17: Child<QAction>("Equationlanguage1").trigger(); break;
        case 14: Export(); break;
        case 18: Child<QAction>("Copyplot1").trigger(); break;
        case 19: Child<QAction>(Pick(2) ? "Counterscrubber1" : "Plotaftereachchange1").trigger(); break;
        case 20: case 21: Scrub(); break;
        }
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

    void randomActionsKeepTheWindowConsistent()
    {
        const auto seed = static_cast<unsigned>(
            Setting("KV_SOAK_SEED", std::chrono::steady_clock::now().time_since_epoch().count() & 0x7FFFFFFF));
        const long seconds = Setting("KV_SOAK_SECONDS", 10);
        qInfo("seed %u (replay with KV_SOAK_SEED=%u), %ld s", seed, seed, seconds);
        Random.seed(seed);
        ShowWindow();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < seconds * 1000) {
            Act();
            if (QTest::currentTestFailed())
                return;
            CheckIdleAndConsistent();
            if (QTest::currentTestFailed())
                return;
            Dialogs->Errors.clear();
        }
        qInfo("%d actions", Actions);
        QVERIFY(Actions > 0);
    }
};

} // namespace kv

QTEST_MAIN(kv::WindowSoakTest)
#include "WindowSoakTest.moc"
