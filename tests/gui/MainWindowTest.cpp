// The main window driven as a user drives it, with every question answered by
// the test: start-up, the file commands, the settings fields, the plot on its
// thread, cancelling it, and the offers to save unsaved work.
#include "MainWindowFixture.h"

#include "app/export/Export.h"
#include "app/gui/MainWindow.h"
#include "app/gui/PlotArea.h"
#include "app/gui/PlotRunner.h"
#include "app/gui/SettingsPanel.h"
#include "app/gui/TfmInfo.h"
#include "app/gui/TfmLanguage.h"
#include "app/gui/TfmSimplifiedModel.h"
#include "kvMath/core/NumberText.h"
#include "kvMath/editor/EquationMemo.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QSpinBox>
#include <QTextBrowser>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace kv {

using TAnswer = TFormDialogs::TAnswer;

namespace {

// A plot that runs for minutes unless cancelled.
const std::vector<std::string> LongModel = {"X: Sin(C)", "Y: Cos(C)", "Red: 255"};
// Text and not a number, because it is entered into the resolution field. The tests that check a
// run's progress repeat the value as 50000000, so the two have to change together.
constexpr const char* LongResolution = "50000000";

// With the design axes of -1 to 1 and C counting 0, 1, 2 and so on, the first point is the centre
// of the area and the second its top right corner. The later points lie outside, so the visible
// part is one red line from the middle to that corner.
const std::vector<std::string> DiagonalModel = {"X: C", "Y: C", "Red: 255"};

} // namespace

// Every test starts a real main window in an empty temporary folder and works it through its menu
// actions, fields and editor. The answers to its questions are put into the queues of the scripted
// dialogs beforehand, and the questions and errors are read back from there afterwards. A plot
// runs on another thread, so a test waits for it before reading the picture, the document or the
// evaluator, unless the running plot is what it examines. Expected pictures come from the plotter
// drawing on a canvas without any window.
class MainWindowTest : public QObject, TWindowUnderTest {
    Q_OBJECT

private:
    // The window as the application starts it, its start-up plot finished.
    TForm1& Start(const std::string& startupModel = {})
    {
        // The window takes ownership of the dialogs, so the raw pointer is taken before the move.
        // It is valid as long as this window lives.
        auto dialogs = std::make_unique<TScriptedDialogs>();
        Dialogs = dialogs.get();
        // A second call within a test builds the new window first and destroys the old one on
        // assignment. References to the old window or its widgets are dangling from then on.
        Form = std::make_unique<TForm1>(std::move(dialogs));
        // The path has to be set before the window is shown. With an empty path the call is left
        // out, and the window looks for Default.mat in the working folder by itself.
        if (!startupModel.empty())
            Form->SetStartupModel(startupModel);
        Form->show();
        // Throws instead of using QVERIFY, whose failure is a plain return and would not compile
        // in a function that returns a reference.
        if (!QTest::qWaitForWindowExposed(Form.get()))
            throw std::runtime_error("the window was not exposed");
        WaitForPlot(*Form);
        return *Form;
    }

    QAction& Action(const char* name) const { return Child<QAction>(name); }
    void Trigger(const char* name) const { Action(name).trigger(); }
    TkvEquationMemo& Memo() const { return Child<TkvEquationMemo>("kvEquationMemo1"); }
    TPlotArea& PlotArea() const { return Child<TPlotArea>("PaintBox1"); }
    // Looked up by type alone, without an object name, so this relies on the window having a
    // single runner below it.
    TPlotRunner& Runner() const { return *Form->findChild<TPlotRunner*>(); }
    // The fields in the settings table's order.
    QList<QLineEdit*> SettingFields() const { return Child<TSettingsPanel>("Panel7").findChildren<QLineEdit*>(); }

    void Open(const std::string& path)
    {
        // Assigning replaces whatever answers an earlier step left over. The plot that a
        // successful open starts is not awaited here, so callers that need its result wait for it
        // themselves.
        Dialogs->OpenPaths = {path};
        Trigger("Open1");
    }

    QLineEdit& Field(const char* name) { return *Form->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QStringList FieldTexts()
    {
        QStringList texts;
        for (QLineEdit* edit : SettingFields())
            texts << edit->text();
        return texts;
    }
    QString Label() const { return Child<QLabel>("lbMathModel").text(); }
    QStringList ModelLines() const
    {
        // Read from the memo's own list of lines, the one the model uses, where Editor() would
        // give the text widget's view of it.
        QStringList lines;
        TStrings& model = Memo().Lines();
        for (int i = 0; i < model.Count(); ++i)
            lines << QString::fromStdString(model.Strings(i));
        return lines;
    }
    QPlainTextEdit& Editor() const { return *Memo().Editor(); }
    QImage Plot() const { return PlotArea().PlotImage(); }
    const TMathModel& Document() const { return Form->MathModel(); }

    // A plot that runs until cancelled; true once it has drawn some points.
    bool StartLongPlot()
    {
        // Replaces the editor's text and the resolution, so a test that closes the window or opens
        // another model afterwards must have an answer ready for the offer to save.
        SetText(LongModel);
        Field("edCounterResolution").setText(QString::fromLatin1(LongResolution));
        Child<QPushButton>("btGraphic").click();
        // The run must have begun by the time the click returns. The wait for the first points
        // then processes events, up to its default timeout, and a false result covers both a run
        // that never began and one that made no progress.
        return Form->PlotRunning() && QTest::qWaitFor([this] { return Runner().Progress().Done > 0; });
    }

    // May be null: a run that has just begun has no dialog yet, and after the run the dialog is
    // deleted. Tests check for null before they use it.
    QDialog* ProgressDialog() const { return Runner().ProgressDialog(); }

private slots:
    void init() { Init(); }

    void cleanup()
    {
        Cleanup();
        QLocale::setDefault(QLocale::c()); // a test sets another
    }

    void windowIsLaidOutAsDesigned()
    {
        Start();
        QCOMPARE(Form->windowTitle(), QStringLiteral("kvMathEvaluator demo application"));
        QCOMPARE(PlotArea().size(), QSize(421, 136));

        QStringList menus;
        // Flattens the menu bar into one list, each menu's title followed by its items as text, a
        // space and the shortcut. An item without a shortcut therefore ends in a space, and a
        // submenu such as the recent files appears as a single item without its contents.
        for (QAction* menu : Form->menuBar()->actions()) {
            menus << menu->text();
            for (QAction* item : menu->menu()->actions())
                menus << (item->isSeparator() ? QStringLiteral("-") : item->text() + " " + item->shortcut().toString());
        }
        QCOMPARE(menus, (QStringList{"&File", "&New Ctrl+N", "&Open... Ctrl+O", "&Recent files ", "E&xamples ", "&Save Ctrl+S",
                                     "&Save as... ", "&Export plot... ", "Export plot at si&ze... ",
                                     "&Copy plot Ctrl+Shift+C", "-", "&Print... Ctrl+P", "Print pre&view... ", "-", "&Quit Ctrl+Q", "&Show", "&Simplified model... F10",
                                     "&Plot refresh ", "-", "Line &numbers ", "&Go to line... Ctrl+L", "&View",
                                     "&Axes and grid ", "&Lock aspect 1:1 ", "-", "&Fit to curve ", "&Back Alt+Left",
                                     "F&orward Alt+Right", "-", "&Clear pins Esc", "-",
                                     "&Counter scrubber ", "&Plot after each change ", "-", "P&arameters ",
                                     "Carry on past fa&ults ", "S&mooth lines ", "&Curve", "&Extremes Ctrl+E", "&Help",
                                     "&About... F1", "&Equation language Shift+F1"}));

        // The order is counter start, counter end, resolution, then the X and Y limits. 0 to 99
        // with 100 points makes the step (99 - 0) / (100 - 1) = 1, which many expected values
        // below build on.
        QCOMPARE(FieldTexts(), (QStringList{"0", "99", "100", "-1", "1", "-1", "1"}));
        QStringList names;
        for (QLineEdit* edit : SettingFields())
            names << edit->objectName();
        QCOMPARE(names, (QStringList{"edCounterStart", "edCounterEnd", "edCounterResolution", "edXStart", "edXEnd",
                                     "edYStart", "edYEnd"}));
        for (QLineEdit* edit : SettingFields())
            QCOMPARE(edit->size(), QSize(50, 21));
        QStringList hints;
        for (QLabel* label : Form->findChildren<QLabel*>())
            if (!label->toolTip().isEmpty())
                hints << label->text() + ": " + label->toolTip();
        QCOMPARE(hints, (QStringList{"Counter (C): Use this identifier as independent variable into the equations",
                                     "Horizontal axis (X): Horizontal axis limits for the graphic",
                                     "Vertical axis (Y): Vertical axis limits for the graphic"}));
        QCOMPARE(Child<QPushButton>("btGraphic").text(), QStringLiteral("&Graphic"));
        QCOMPARE(Child<QPushButton>("btGraphic").toolTip(), QStringLiteral("Refresh the graphic"));
        QVERIFY(!Child<QPushButton>("btGraphic").icon().isNull());
        QVERIFY(!Form->windowIcon().isNull());
        QCOMPARE(Child<QCheckBox>("cbSyntax").text(), QStringLiteral("Syntax highlight"));
        QVERIFY(!Child<QCheckBox>("cbSyntax").isChecked());

        TkvEquationMemo& memo = Memo();
        QVERIFY(memo.PlainText());
        QCOMPARE(memo.RefreshDelay(), 2000);
        QCOMPARE(memo.kvMathEvaluator(), &Form->kvMathEvaluator1());
        QCOMPARE(memo.FontOfIds().Color, QColor(0, 0, 128));
        QVERIFY(memo.FontOfIds().Font.bold());
        QCOMPARE(memo.FontOfNumbers().Color, QColor(255, 0, 0));
        QCOMPARE(memo.FontOfSymbols().Color, QColor(Qt::black));
        QCOMPARE(memo.FontOfRemarks().Color, QColor(128, 128, 0));
        // Focus given to the window passes on to the editor, so a user can type at once.
        QCOMPARE(Form->focusProxy(), &memo);

        QStringList variables;
        const TVariables& bound = Form->kvMathEvaluator1().Variables();
        for (int i = 0; i < bound.Count(); ++i)
            variables << QString::fromStdString(bound.Items(i)->Name());
        // These are the names an equation may use besides other equations, in the order they were
        // bound. The expected list has to be extended whenever another variable is bound.
        QCOMPARE(variables, (QStringList{"C", "C_start", "C_end", "C_resol", "X_start", "X_end", "Y_start", "Y_end"}));
    }

    void startsWithoutDefaultModel()
    {
        Start();
        QCOMPARE(Label(), QStringLiteral("Math model - (new)"));
        QCOMPARE(FieldTexts(), (QStringList{"0", "99", "100", "-1", "1", "-1", "1"}));
        QCOMPARE(Editor().toPlainText(), QString());
        QCOMPARE(Document().FileName(), std::string());
        QCOMPARE(LitPixels(Plot()), 0);
        // A missing Default.mat is an ordinary start and not an error, unlike a missing file that
        // was asked for by name.
        QCOMPARE(Dialogs->Errors, QStringList());
    }

    void startsWithDefaultModelAndPlotsIt()
    {
        TModelFile file(DiagonalModel);
        // The counter's end and resolution differ from the design values, so the field check below
        // cannot pass without the file having been read. The step stays 49 / 49 = 1.
        file.Document.CounterEnd = 49;
        file.Document.SetCounterResolution(50);
        file.Write(Path("Default.mat"));
        Start();
        QCOMPARE(Label(), QStringLiteral("Math model - Default.mat"));
        // The default model keeps its relative name, resolved against the working folder, while
        // files chosen in a dialog carry their full path.
        QCOMPARE(Document().FileName(), std::string("Default.mat"));
        QCOMPARE(FieldTexts(), (QStringList{"0", "49", "50", "-1", "1", "-1", "1"}));
        QCOMPARE(ModelLines(), (QStringList{"X: C", "Y: C", "Red: 255"}));
        // The reference is drawn by the same plotter with no window or thread involved, so a
        // difference points at the way the window runs or shows the plot.
        QCOMPARE(Plot(), ImageOf(file.Plot()));
        QCOMPARE(Plot().pixel(210, 68), qRgb(255, 0, 0)); // the first point, (0, 0)
        QCOMPARE(Dialogs->Errors, QStringList());
        QVERIFY(Form->close()); // nothing to offer for saving
        QCOMPARE(Dialogs->Asked, std::vector<std::string>());
    }

    void startsWithTheModelNamedOnTheCommandLine()
    {
        // Both files exist and hold different models, which shows that the named one is loaded in
        // place of the default and not after it.
        TModelFile(DiagonalModel).Write(Path("Default.mat"));
        TModelFile named({"X: 0", "Y: 0", "Blue: 255"});
        named.Write(Path("named.mat"));
        Start(Path("named.mat"));
        QCOMPARE(Label(), QString::fromStdString("Math model - " + Path("named.mat")));
        QCOMPARE(ModelLines(), (QStringList{"X: 0", "Y: 0", "Blue: 255"}));
        QCOMPARE(Plot(), ImageOf(named.Plot()));
        QCOMPARE(Dialogs->Errors, QStringList());
    }

    void aNamedModelThatIsMissingIsReported()
    {
        Start(Path("missing.mat"));
        QCOMPARE(Dialogs->Errors, QStringList{QString::fromStdString("Cannot open file " + Path("missing.mat") + ".")});
        // The label takes the name although nothing could be read. A later Save would therefore go
        // to that path.
        QCOMPARE(Label(), QString::fromStdString("Math model - " + Path("missing.mat")));
        QVERIFY(Form->isVisible());
    }

    void aBrokenDefaultModelIsReportedAndTheWindowShows()
    {
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before the window starts and reads it.
        std::ofstream(Path("Default.mat")) << "not a model";
        Start();
        QCOMPARE(Dialogs->Errors, QStringList{"Invalid stream format."});
        QCOMPARE(Label(), QStringLiteral("Math model - Default.mat")); // the name is set before reading
        QVERIFY(Form->isVisible());
    }

    void saveWithoutANameAsksForOne()
    {
        Start();
        SetText(DiagonalModel);
        Dialogs->SavePaths = {Path("first.mat")};
        Trigger("Save1");
        QCOMPARE(Dialogs->Asked, std::vector<std::string>{"save"});
        QCOMPARE(Document().FileName(), Path("first.mat"));
        QCOMPARE(Label(), QString::fromStdString("Math model - " + Path("first.mat")));
        // Read back through a separate document, so the check covers the file's contents and not
        // the state of the window. The document reads the equations into the list that Model
        // points to, which has to be set before reading.
        TMathModel saved;
        TStringList lines;
        saved.Model = &lines;
        saved.ReadFromFile(Path("first.mat"));
        QCOMPARE(lines.Count(), 3);
        QCOMPARE(saved.CounterEnd, 99.0L);

        // With a name, Save writes without asking, although the file exists.
        Dialogs->Asked.clear();
        Field("edCounterEnd").setText("7");
        Trigger("Save1");
        QCOMPARE(Dialogs->Asked, std::vector<std::string>());
        saved.ReadFromFile(Path("first.mat"));
        QCOMPARE(saved.CounterEnd, 7.0L);
        QCOMPARE(Dialogs->Errors, QStringList());
    }

    void saveAsAsksBeforeOverwritingAnotherFile()
    {
        Start();
        SetText(DiagonalModel);
        Dialogs->SavePaths = {Path("own.mat")};
        Trigger("Saveas1");
        // Made outside the program with contents that are no model, so that any write to it would
        // show in the byte comparison further down.
        std::ofstream(Path("other.mat")) << "keep me";

        // To its own name: no question.
        Dialogs->Asked.clear();
        Dialogs->SavePaths = {Path("own.mat")};
        Trigger("Saveas1");
        QCOMPARE(Dialogs->Asked, std::vector<std::string>{"save"});

        // To another file that exists: asked, and No changes nothing.
        Dialogs->Asked.clear();
        Dialogs->SavePaths = {Path("other.mat")};
        // The queued false is the user's No. The document must then keep its old name too, or the
        // next plain Save would overwrite the file the user has just spared.
        Dialogs->Overwrite = {false};
        Trigger("Saveas1");
        QCOMPARE(Dialogs->Asked, (std::vector<std::string>{"save", "overwrite " + Path("other.mat")}));
        QCOMPARE(Document().FileName(), Path("own.mat"));
        QCOMPARE(Label(), QString::fromStdString("Math model - " + Path("own.mat")));
        QCOMPARE(ReadBytes(Path("other.mat")), std::string("keep me"));

        // Yes overwrites it.
        Dialogs->SavePaths = {Path("other.mat")};
        Dialogs->Overwrite = {true};
        Trigger("Saveas1");
        QCOMPARE(Document().FileName(), Path("other.mat"));
        // The same model saved twice gives the same bytes, so own.mat serves as the expected
        // contents.
        QCOMPARE(ReadBytes(Path("other.mat")), ReadBytes(Path("own.mat")));
        QCOMPARE(Dialogs->Errors, QStringList());
    }

    void dialogsAreSetUpAsDesigned()
    {
        // Tests the functions that build the real dialogs, which the scripted ones replace in the
        // other tests. The dialogs are inspected without being shown, so nothing blocks.
        QWidget parent;
        const std::unique_ptr<QFileDialog> open = CreateOpenDialog(&parent);
        const std::unique_ptr<QFileDialog> save = CreateSaveDialog(&parent);
        QCOMPARE(open->windowTitle(), QStringLiteral("Open math model from file"));
        QCOMPARE(save->windowTitle(), QStringLiteral("Save current math model to file"));
        for (QFileDialog* dialog : {open.get(), save.get()}) {
            QCOMPARE(dialog->nameFilters(), (QStringList{"Math model file (*.mat)", "Any file (*)"}));
            QCOMPARE(dialog->defaultSuffix(), QStringLiteral("mat"));
            // The program asks its own overwrite question, checked below. Without this option the
            // user would be asked twice.
            QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        }
        const std::unique_ptr<QFileDialog> exporting = CreateExportDialog(&parent);
        QCOMPARE(exporting->windowTitle(), QStringLiteral("Export plot"));
        QStringList filters; // the table's, in its order (tests/app/ExportTest.cpp checks their texts)
        for (const TExportFormatSpec& format : ExportFormats())
            filters << QString::fromStdString(ExportDialogFilter(format));
        QCOMPARE(exporting->nameFilters(), filters);
        QCOMPARE(exporting->defaultSuffix(), QStringLiteral("png"));
        emit exporting->filterSelected(QStringLiteral("PDF document (*.pdf)")); // as the user's choice does
        QCOMPARE(exporting->defaultSuffix(), QStringLiteral("pdf"));

        const std::unique_ptr<QDialog> size = CreatePictureSizeDialog(&parent, {421, 136});
        QCOMPARE(size->windowTitle(), QStringLiteral("Picture size"));
        for (auto [name, value] : {std::pair{"Width", 421}, std::pair{"Height", 136}}) {
            const auto* side = size->findChild<QSpinBox*>(QString::fromLatin1(name));
            QVERIFY2(side, name);
            QCOMPARE(side->value(), value);
            QCOMPARE(side->minimum(), 1);
            QCOMPARE(side->maximum(), LargestExportSide);
        }
        QCOMPARE(open->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(save->acceptMode(), QFileDialog::AcceptSave);

        const std::unique_ptr<QMessageBox> confirm = CreateOverwriteQuestion(&parent, "models/a.mat");
        QCOMPARE(confirm->windowTitle(), QStringLiteral("Confirm"));
        QCOMPARE(confirm->text(), QStringLiteral("File \"models/a.mat\" already exists. Overwrite?"));
        QCOMPARE(confirm->icon(), QMessageBox::Question);
        QCOMPARE(confirm->buttons().size(), 2);
        QCOMPARE(confirm->defaultButton(), confirm->button(QMessageBox::Yes));
        // Enter overwrites and Esc does not: the default button is Yes, while leaving the box
        // without a choice counts as No.
        QCOMPARE(confirm->escapeButton(), static_cast<QAbstractButton*>(confirm->button(QMessageBox::No)));
        QCOMPARE(confirm->button(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));
        QCOMPARE(confirm->button(QMessageBox::No)->text(), QStringLiteral("&No"));

        const std::unique_ptr<QMessageBox> changes = CreateSaveChangesQuestion(&parent);
        QCOMPARE(changes->text(), QStringLiteral("Save changes to the model?"));
        QCOMPARE(changes->standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Esc means Cancel here, so dismissing the question stops the command and does not throw
        // the changes away.
        QCOMPARE(changes->escapeButton(), static_cast<QAbstractButton*>(changes->button(QMessageBox::Cancel)));

        const std::unique_ptr<QMessageBox> message = CreateMessageBox(&parent, "Incomplete expression");
        QCOMPARE(message->standardButtons(), QMessageBox::Ok);
        QCOMPARE(message->text(), QStringLiteral("Incomplete expression"));

        // The two bytes are the UTF-8 form of one accented letter. The box has to decode its text
        // as UTF-8, since reading it byte by byte would show two characters.
        const std::unique_ptr<QMessageBox> error = CreateErrorBox(&parent, "Caf\xc3\xa9 failed.");
        QCOMPARE(error->windowTitle(), QStringLiteral("kvMath")); // no window carries the display name
        QCOMPARE(error->icon(), QMessageBox::Critical);
        QCOMPARE(error->standardButtons(), QMessageBox::Ok);
        QCOMPARE(error->text(), QString::fromUtf8("Caf\u00e9 failed."));
        QCOMPARE(error->informativeText(), QString());
        const std::unique_ptr<QMessageBox> placed = CreateErrorBox(&parent, "Overflow.", "in \"Y\" at C = 12.5");
        QCOMPARE(placed->text(), QStringLiteral("Overflow."));
        QCOMPARE(placed->informativeText(), QStringLiteral("in \"Y\" at C = 12.5"));
    }

    void aFieldThatDoesNotConvertEndsTheSaveWithTheFieldsBeforeItStored()
    {
        Start();
        // The text that does not convert is the fifth of seven, the X axis end. The fields are
        // converted and stored one after another, so 1, 2, 3 and 4 reach the document and nothing
        // from the fifth on does.
        const QStringList texts = {"1", "2", "3", "4", "abc", "6", "7"};
        for (int i = 0; i < texts.size(); ++i)
            SettingFields()[i]->setText(texts[i]);
        Dialogs->SavePaths = {Path("never.mat")};
        Trigger("Save1");
        QCOMPARE(Dialogs->Errors, QStringList{"'abc' is not a valid floating point value."});
        QCOMPARE(Document().CounterStart, 1.0L);
        QCOMPARE(Document().CounterEnd, 2.0L);
        QCOMPARE(Document().CounterResolution(), 3);
        QCOMPARE(Document().XAxisStart, 4.0L);
        QCOMPARE(Document().XAxisEnd, 0.0L); // never stored: not a plot yet
        QVERIFY(!std::filesystem::exists(Path("never.mat")));
        QCOMPARE(Label(), QStringLiteral("Math model - (new)"));

        // Repairs the first bad field so that the resolution is the one left to fail. It has to be
        // a whole number, and 1.5 is refused with a message of its own and not rounded.
        Field("edXEnd").setText("5");
        Field("edCounterResolution").setText("1.5");
        Child<QPushButton>("btGraphic").click();
        QCOMPARE(Dialogs->Errors.last(), QStringLiteral("'1.5' is not a valid integer value."));
        QVERIFY(!Form->PlotRunning());
    }

    void aLongFileNameLeavesTheWindowsSize()
    {
        Start();
        const QSize size = Form->size();
        // A folder name of 200 characters makes the label's text far wider than the window, which
        // would stretch the layout if the label asked for its full width.
        const std::string folder = Path(std::string(200, 'd').c_str());
        std::filesystem::create_directory(folder);
        TModelFile(DiagonalModel).Write(folder + "/model.mat");
        Open(folder + "/model.mat");
        WaitForPlot(*Form);
        QCOMPARE(Label(), QString::fromStdString("Math model - " + folder + "/model.mat"));
        // A change of layout would arrive as a posted event, so events are processed before the
        // sizes are compared. Without this the check could pass too early.
        QCoreApplication::processEvents();
        QCOMPARE(Form->size(), size);
        QCOMPARE(PlotArea().size(), QSize(421, 136));
    }

    void aLoadCutsFloatsToTheFifteenDigitsTheFieldShows()
    {
        TModelFile file(DiagonalModel);
        // A third has no finite decimal form, so the file's value has more digits than the field
        // shows. The plot after the load takes its limits from the fields, which leaves the
        // document with the shortened value.
        file.Document.XAxisEnd = 1.0L / 3;
        file.Write(Path("third.mat"));
        Start();
        Open(Path("third.mat"));
        WaitForPlot(*Form);
        QCOMPARE(Field("edXEnd").text(), QStringLiteral("0.333333333333333"));
        long double fifteen = 0;
        // The expected value comes from parsing the same text and not from a literal, so both
        // sides are rounded to long double in the same way.
        QVERIFY(ParseNumber("0.333333333333333", fifteen));
        QCOMPARE(Document().XAxisEnd, fifteen);
        QVERIFY(Document().XAxisEnd != 1.0L / 3);
    }

    void theResolutionVariableReadsTheLastPlotsValue()
    {
        Start();
        SetText({"X: C", "Y: C", "Red: 255", "R: C_resol"});
        PlotNow();
        TEquations& equations = Form->kvMathEvaluator1().Equations();
        // R is an extra equation that the plot does not draw. It can be evaluated on this thread
        // because PlotNow has waited for the plotting thread to finish with the evaluator.
        const TComplex r = equations.Items(equations.IndexOf("R"))->Evaluate();
        QCOMPARE(r.Real, 100.0L);
        QCOMPARE(r.Imag, 0.0L);
        QCOMPARE(Document().Counter, 100.0L); // one step past the end
    }

    void fieldsUseTheLocalesDecimalSeparator()
    {
        // Set after Init, which chooses the C locale, and before the window starts, so that the
        // fields are filled in German form from the beginning.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TModelFile file(DiagonalModel);
        file.Document.XAxisStart = -0.5L;
        file.Document.YAxisEnd = 1.5e-7L;
        file.Write(Path("Default.mat"));
        Start();
        QCOMPARE(Field("edXStart").text(), QStringLiteral("-0,5"));
        QCOMPARE(Field("edYEnd").text(), QStringLiteral("1,5E-7"));
        Field("edXEnd").setText("2,25");
        PlotNow();
        QCOMPARE(Document().XAxisEnd, 2.25L);
        QCOMPARE(Dialogs->Errors, QStringList());
        // The decimal point is refused under this locale and not quietly taken for something else.
        // The comma form has just been accepted, so the separator alone makes the difference.
        Field("edXEnd").setText("2.25");
        PlotNow();
        QCOMPARE(Dialogs->Errors, QStringList{"'2.25' is not a valid floating point value."});
    }

    void plotPixelsAreTheImageCanvasPixels_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("resolution");
        QTest::newRow("diagonal") << QStringList{"X: C", "Y: C", "Red: 255"} << 100;
        // Two points, C = 0 and C = 99, give X = 0/99*2-1 = -1 and X = 99/99*2-1 = 1, so this
        // draws a single level line across the whole width.
        QTest::newRow("one segment") << QStringList{"X: C/99*2-1", "Y: 0.5", "Green: 200"} << 2;
        QTest::newRow("blue only") << QStringList{"X: Cos(C/10)", "Y: Sin(C/7)", "Blue: 255"} << 100;
        // The red part drops from 255 to 0 at C = 50, half-way along the curve, while green stays
        // at 9. This covers a colour that changes during the run.
        QTest::newRow("pen lifted") << QStringList{"X: C/50-1", "Y: Sin(C/9)", "Red: If(C<50;255;0)", "Green: 9"}
                                    << 100;
    }

    void plotPixelsAreTheImageCanvasPixels()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, resolution);
        std::vector<std::string> model;
        for (const QString& line : lines)
            model.push_back(line.toStdString());
        Start();
        SetText(model);
        Field("edCounterResolution").setText(QString::number(resolution));
        PlotNow();
        QCOMPARE(Dialogs->Errors, QStringList());
        TModelFile file(model);
        file.Document.SetCounterResolution(resolution);
        const QImage expected = ImageOf(file.Plot());
        // Two black pictures would also be equal, so the reference has to contain something before
        // the comparison means anything.
        QVERIFY(LitPixels(expected) > 0);
        QCOMPARE(Plot(), expected);

        // Exported, the same pixels, at the area's size unasked; asked for a
        // size, at the offered one the same pixels, at another the plot at
        // that size.
        const TFormDialogs::TPictureSize offered{PlotArea().width(), PlotArea().height()};
        // One path for each of the three exports that follow, taken in this order. Only the last
        // two ask for a size, which is why there is one picture size fewer than there are paths.
        Dialogs->ExportPaths = {Path("plot.png"), Path("offered.png"), Path("large.png")};
        Dialogs->PictureSizes = {offered, TFormDialogs::TPictureSize{600, 250}};
        Dialogs->Asked.clear();
        Trigger("Exportplot1");
        Trigger("Exportplotsize1");
        Trigger("Exportplotsize1");
        QCOMPARE(Dialogs->Asked, (std::vector<std::string>{"export", "export", "picture size 421x136", "export",
                                                           "picture size 421x136"}));
        // A loaded PNG may come back in another pixel format, and QImage compares unequal across
        // some formats even where the colours agree, so both sides are brought to RGB32.
        QCOMPARE(QImage(QString::fromStdString(Path("offered.png"))).convertToFormat(QImage::Format_RGB32), expected);
        QCOMPARE(QImage(QString::fromStdString(Path("plot.png"))).convertToFormat(QImage::Format_RGB32), expected);
        // Compared with a fresh plot at 600 by 250, so a larger export is drawn at that size and
        // is not the shown picture stretched.
        QCOMPARE(QImage(QString::fromStdString(Path("large.png"))).convertToFormat(QImage::Format_RGB32),
                 ImageOf(file.Plot(600, 250)));

        // Copied, the same pixels.
        QGuiApplication::clipboard()->clear();
        // The clipboard was emptied just before, so a picture left there by something else cannot
        // satisfy the check.
        Trigger("Copyplot1");
        QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), expected);
    }

    // The extension names the format; each file is complete, and a name the
    // export cannot serve, or a plot that fails, writes nothing and says why.
    void exportWritesTheFormatTheExtensionNames()
    {
        Start();
        SetText(DiagonalModel);
        PlotNow();
        // Three formats the export knows and one it does not. The single error expected afterwards
        // must be the one for the .gif name.
        Dialogs->ExportPaths = {Path("plot.svg"), Path("plot.pdf"), Path("plot.csv"), Path("plot.gif")};
        for (int i = 0; i < 4; ++i)
            Trigger("Exportplotsize1");
        QCOMPARE(Dialogs->Errors.size(), 1);
        QVERIFY(Dialogs->Errors[0].contains(QString::fromStdString(Path("plot.gif"))));
        QVERIFY(std::find_if(Dialogs->Asked.begin(), Dialogs->Asked.end(), [](const std::string& question) {
                    return question.starts_with("picture size");
                }) == Dialogs->Asked.end()); // only a picture has a size to choose

        // Parsing to the end proves that the document is well formed and complete: a file cut
        // short would leave the reader with an error. Each path element adds one to the count.
        QXmlStreamReader svg(QByteArray::fromStdString(ReadBytes(Path("plot.svg"))));
        int paths = 0;
        while (!svg.atEnd())
            paths += svg.readNext() == QXmlStreamReader::StartElement && svg.name() == u"path";
        QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));
        QVERIFY(paths > 0);
        const std::string pdf = ReadBytes(Path("plot.pdf"));
        QVERIFY(pdf.starts_with("%PDF-"));
        QVERIFY(pdf.find("%%EOF") != std::string::npos);
        const std::string csv = ReadBytes(Path("plot.csv"));
        // With a step of 1 and X = Y = C, the first rows can be written down by hand: all zeros
        // with red 255, then all ones with red 255. The line column is 0 for the first point,
        // which no line leads to, and 1 for the second.
        QVERIFY(csv.starts_with("c,x,y,red,green,blue,line,curve\n0,0,0,255,0,0,0,\n1,1,1,255,0,0,1,\n"));
        QCOMPARE(std::count(csv.begin(), csv.end(), '\n'), 101); // the header and C = 0..99

        // A plot that fails half-way: the picture at the area's size is what
        // the area shows; a file drawn again fails as the plot did.
        SetText({"X: C/99*2-1", "Y: C/99*2-1", "Red: 255", "Green: Ln(C-50)"});
        // Green takes the logarithm of C-50, which fails when C reaches 50. The points before that
        // are drawn and stay in the area.
        PlotNow();
        Dialogs->ExportPaths = {Path("failed.png"), Path("failed.svg")};
        Trigger("Exportplot1");
        QCOMPARE(QImage(QString::fromStdString(Path("failed.png"))).convertToFormat(QImage::Format_RGB32), Plot());
        Trigger("Exportplot1");
        // The first error is skipped because it belongs to the .gif export. The two left come from
        // the plot itself and from the SVG export, which evaluates the model again; the PNG export
        // copies the kept picture and adds none.
        QCOMPARE(Dialogs->Errors.mid(1), (QStringList{"Floating point division by zero.",
                                                      "Floating point division by zero."}));
        QCOMPARE(Dialogs->ErrorPlaces.mid(1), (QStringList{"in \"Green\" at C = 50", "in \"Green\" at C = 50"}));
        const QStringList written = QDir(Folder->path()).entryList({"plot*", "failed*"}, QDir::Files);
        QCOMPARE(written, (QStringList{"failed.png", "plot.csv", "plot.pdf", "plot.svg"})); // no temporary file left

        // Cancelled at the size, no picture.
        Dialogs->ExportPaths = {Path("cancelled.png")};
        // No picture size is queued, which the scripted dialogs treat as the user cancelling. The
        // path has been chosen by then, yet no file may appear under it.
        Trigger("Exportplotsize1");
        QCOMPARE(Dialogs->Asked.back(), std::string("picture size 421x136"));
        QVERIFY(!std::filesystem::exists(Path("cancelled.png")));
    }

    void anEmptyEditorLeavesTheAreaAlone()
    {
        Start();
        SetText(DiagonalModel);
        PlotNow();
        const QImage before = Plot();
        QVERIFY(LitPixels(before) > 0);
        SetText({});
        PlotNow();
        // With no equations there is nothing to plot, so the earlier picture stays and the area is
        // not blacked, unlike with a line that does not build.
        QCOMPARE(Plot(), before);
        QCOMPARE(Dialogs->Errors, QStringList());
    }

    void aLineThatDoesNotBuildBlacksTheAreaThenIsReported()
    {
        Start();
        SetText(DiagonalModel);
        PlotNow();
        // Starts at -1, a count no picture can give, so that a hook that was never called cannot
        // pass for a black area.
        int litWhenReported = -1;
        // Runs while the error is being reported, which is the moment that matters: the old plot
        // must be gone before the user reads the message.
        Dialogs->OnError = [&] { litWhenReported = LitPixels(Plot()); };
        SetText({"X: C", "Y: (C", "Red: 255"});
        PlotNow();
        QCOMPARE(Dialogs->Errors, QStringList{"Equations are not valid."});
        QCOMPARE(litWhenReported, 0);
    }

    // A resize shows the kept plot scaled to the area at once, then plots at
    // the new size once the area has settled; that plot's error goes to the
    // status line, as after a change.
    void aResizeShowsTheKeptPlotScaledThenPlotsAtTheNewSize()
    {
        Start();
        SetText(DiagonalModel);
        PlotNow();
        Form->resize(Form->size() + QSize(60, 40));
        // The widget grows from 421 by 136 to 481 by 176, the 60 and 40 pixels added to the
        // window. The kept picture still has the old size at this moment.
        QTRY_COMPARE(PlotArea().size(), QSize(481, 176));
        // Grabs what the widget paints and not the kept picture. Columns 425 to 480, checked next,
        // lie beyond the old width of 421, so light there can only come from scaling.
        const QImage shown = PlotArea().grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(LitPixels(shown.copy(425, 0, 56, 176)) > 0); // the diagonal's end, moved from (420, 0)
        // The kept picture takes the new size later than the widget does, so waiting for this size
        // is what shows that the new plot has been started. WaitForPlot alone could return before
        // that.
        QTRY_COMPARE(Plot().size(), QSize(481, 176));
        WaitForPlot(*Form);
        QCOMPARE(Plot(), ImageOf(TModelFile(DiagonalModel).Plot(481, 176)));

        SetText({"X: C/99*2-1", "Y: C/99*2-1", "Red: 255", "Green: Ln(C-50)"}); // fails half-way
        PlotNow();
        QCOMPARE(Dialogs->Errors, QStringList{"Floating point division by zero."});
        QCOMPARE(Dialogs->ErrorPlaces, QStringList{"in \"Green\" at C = 50"}); // the box says where, below
        QVERIFY(LitPixels(Plot()) > 0); // what was drawn before the error stays
        Form->resize(Form->size() - QSize(60, 40));
        QTRY_COMPARE(Plot().size(), QSize(421, 136));
        WaitForPlot(*Form);
        // The count stays at the one box from the plot the user asked for. A plot that merely
        // follows a resize must not interrupt with another.
        QCOMPARE(Dialogs->Errors.size(), 1);
        // The status line joins message and place into one sentence, so the full stop that ends
        // the message in the box is dropped here.
        QCOMPARE(Form->statusBar()->currentMessage(),
                 QStringLiteral("Floating point division by zero in \"Green\" at C = 50"));
    }

    // While a plot runs, the area shows the kept plot at half its brightness;
    // the run's end shows the new one as it is.
    void theKeptPlotIsDimmedWhileAPlotRuns()
    {
        Start();
        SetText(DiagonalModel);
        PlotNow();
        const QImage kept = Plot();
        // Renders the widget as it appears on screen. Dimming belongs to the painting, so
        // comparing Plot() alone would not notice it.
        const auto shown = [this] { return PlotArea().grab().toImage().convertToFormat(QImage::Format_RGB32); };
        QCOMPARE(shown(), kept);
        QVERIFY(!PlotArea().Stale());

        QVERIFY(StartLongPlot());
        QVERIFY(PlotArea().Stale());
        const QImage dimmed = shown();
        int lit = 0;
        for (int y = 0; y < kept.height(); ++y)
            for (int x = 0; x < kept.width(); ++x) {
                if (kept.pixel(x, y) == qRgb(0, 0, 0))
                    continue;
                ++lit;
                // Halving 255 gives 127 or 128, and doubling that 254 or 256, so a tolerance of 2
                // accepts either way of rounding.
                QVERIFY(qAbs(qRed(dimmed.pixel(x, y)) * 2 - qRed(kept.pixel(x, y))) <= 2);
            }
        // Guards the loop above, which would check nothing if the kept plot were black.
        QVERIFY(lit > 0);
        Form->CancelPlot();
        WaitForPlot(*Form);
        QVERIFY(!PlotArea().Stale());
        // After the cancel the picture is shown at full brightness again, even though the run did
        // not finish.
        QCOMPARE(shown(), Plot());
    }

    void aLongPlotShowsItsProgressAndCancels()
    {
        Start();
        // Shortens the pause before a rebuild from 2000 to 50 milliseconds. The 300 milliseconds
        // waited below are then long enough for a rebuild to have happened if the running plot did
        // not hold it back.
        Memo().SetRefreshDelay(50);
        QVERIFY(StartLongPlot());
        QVERIFY(!Action("New1").isEnabled());
        QVERIFY(!Child<QPushButton>("btGraphic").isEnabled());
        QVERIFY(!Action("Simplifiedmodel1").isEnabled());
        for (const char* name : {"Exportplot1", "Copyplot1"}) // they plot or copy what the run is replacing
            QVERIFY2(!Action(name).isEnabled(), name);
        Dialogs->ExportPaths = {Path("during.png")};
        // Triggering a disabled action does nothing, so the queued path must stay unused and no
        // file may appear.
        Trigger("Exportplot1");
        QVERIFY(!std::filesystem::exists(Path("during.png")));

        // Typing goes on, but the model is not rebuilt under the running plot.
        QTest::keyClick(&Editor(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(&Editor(), Qt::Key_Return);
        // Adds a fourth line that cannot be built. It serves as a probe: the memo's error line
        // stays 0 until a rebuild has looked at the text and becomes 4 as soon as one has.
        QTest::keyClicks(&Editor(), "bad: (");
        QTest::qWait(300);
        QCOMPARE(Memo().ErrorLine(), 0);

        QTRY_VERIFY_WITH_TIMEOUT(ProgressDialog() && ProgressDialog()->isVisible(), 10000);
        auto* points = ProgressDialog()->findChild<QLabel*>(QStringLiteral("Points"));
        // The total is written with the locale's digit grouping, so the expected text is formatted
        // by the same QLocale and not spelled out.
        QTRY_VERIFY(points->text().endsWith(QLocale().toString(50000000) + " points"));
        QVERIFY(ProgressDialog()->findChild<QProgressBar*>()->value() > 0);
        ProgressDialog()->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        WaitForPlot(*Form);

        QCOMPARE(Dialogs->Errors, QStringList());
        QVERIFY(LitPixels(Plot()) > 0); // what was drawn stays
        QVERIFY(Action("New1").isEnabled());
        QVERIFY(Action("Exportplot1").isEnabled());
        QVERIFY(Action("Copyplot1").isEnabled());
        QVERIFY(Child<QPushButton>("btGraphic").isEnabled());
        QVERIFY(!ProgressDialog() || !ProgressDialog()->isVisible());
        // The dialog is hidden at once but may be deleted a little later, so its disappearance is
        // waited for and not checked directly.
        QTRY_VERIFY(!ProgressDialog());
        QTRY_COMPARE(Memo().ErrorLine(), 4); // the held rebuild comes now
        // The cancel ended with the run: the model evaluates as before.
        QCOMPARE(Form->kvMathEvaluator1().Equations().Items(2)->EvaluateReal(), 255.0L);
    }

    void escapeCancelsAPlotBeforeItsProgressShows()
    {
        Start();
        // A key press meant as a shortcut needs an active window. Esc is also the shortcut of the
        // Clear pins item, so this covers that a running plot takes it as a cancel.
        QVERIFY(QTest::qWaitForWindowActive(Form.get()));
        QVERIFY(StartLongPlot());
        QTest::keyClick(Form.get(), Qt::Key_Escape);
        WaitForPlot(*Form);
        QVERIFY(!ProgressDialog());
        QCOMPARE(Dialogs->Errors, QStringList());
        // Fewer points than the full 50 million shows that the run was cut short and did not
        // simply reach its end.
        QVERIFY(Runner().Progress().Done < 50000000);
    }

    void aCancelEndsEvenALongPoint()
    {
        Start();
        // 2^40 additions in the first point alone (Rand, which is 0 here,
        // makes every call compute its value)
        std::vector<std::string> chain = {"e0(u): u+Rand(0)"};
        // Each equation calls the one before it twice, so the work doubles at every step: e1 needs
        // 2 calls of e0, e2 needs 4, and e40 needs 2^40.
        for (int i = 1; i <= 40; ++i) {
            const std::string callee = "e" + std::to_string(i - 1) + "(u)";
            chain.push_back("e" + std::to_string(i) + "(u): " + callee + "+" + callee);
        }
        // The result is multiplied by 0 so that the point has a plain place on the plot. The work
        // of evaluating the chain still has to be done first.
        chain.insert(chain.end(), {"X: e40(C)*0", "Y: 0", "Red: 255"});
        SetText(chain);
        Child<QPushButton>("btGraphic").click();
        QTest::qWait(200);
        QVERIFY(Form->PlotRunning());
        // No point is finished after 200 milliseconds, so the cancel that follows has to be
        // noticed inside the evaluation of a point. Looking for it between points would not be
        // enough.
        QCOMPARE(Runner().Progress().Done, 0);
        Form->CancelPlot();
        QTRY_VERIFY_WITH_TIMEOUT(!Form->PlotRunning(), 5000);
        QCOMPARE(Dialogs->Errors, QStringList()); // "The evaluation was cancelled" is no error of the user's
        // Item 10 is e10, which needs 2^10 = 1024 calls of e0 and so returns quickly. That it
        // evaluates at all shows that the cancel does not outlast the run it was meant for.
        QCOMPARE(Form->kvMathEvaluator1().Equations().Items(10)->EvaluateReal(), 0.0L); // C is 0
    }

    // The close follows the cancelled run, without a nested event loop.
    void closingDuringAPlotCancelsIt()
    {
        Start();
        QVERIFY(StartLongPlot());
        // The long model was never saved, so closing first asks about the changes. Answering No
        // lets the close go on to the running plot.
        Dialogs->SaveChanges = {TAnswer::No};
        QVERIFY(!Form->close());
        // The first close is refused because the run still needs the window. The window then
        // closes by itself once the cancelled run has ended, which is why the test waits and does
        // not call close again.
        QTRY_VERIFY(!Form->isVisible());
        QVERIFY(!Form->PlotRunning());
        QCOMPARE(Dialogs->Errors, QStringList());
    }

    void theEnginesMessageShowsOnTheWindowsThread()
    {
        Start();
        // Written by the other thread and read by this one, hence atomic.
        std::atomic<bool> returned = false;
        std::thread evaluating([&] {
            Form->kvMathEvaluator1().ShowMessage(nullptr, "Incomplete expression");
            returned = true;
        });
        // The message is shown on this thread, so this thread has to process events until the call
        // returns. Joining first would block both threads, each waiting for the other.
        QTRY_VERIFY(returned.load());
        evaluating.join();
        QCOMPARE(Dialogs->Asked, std::vector<std::string>{"message Incomplete expression"});
        QVERIFY(!Dialogs->MessagesOnOtherThreads);

        // The engine's text is 8-bit; the dialogs get it as UTF-8.
        Form->kvMathEvaluator1().ShowMessage(nullptr, "Caf\xe9");
        // The byte E9 is one letter in the engine's 8-bit text and becomes the two bytes C3 A9 in
        // UTF-8.
        QCOMPARE(Dialogs->Asked.back(), std::string("message Caf\xc3\xa9"));
        Dialogs->Asked.clear();

        // A plot thread waiting for the window gives way to a cancel, so a
        // window that waits for the plot to end (closing, say) waits for nothing.
        QVERIFY(StartLongPlot());
        std::thread waiting([&] { Form->kvMathEvaluator1().ShowMessage(nullptr, "late"); });
        // Sleeps without processing events, unlike qWait, so the message is still waiting for this
        // thread when the cancel comes.
        QTest::qSleep(100); // the window busy elsewhere meanwhile
        Form->CancelPlot();
        // No events have been processed since the message was sent, so this join can return only
        // because the cancel released the waiting thread.
        waiting.join();
        WaitForPlot(*Form);
        QCOMPARE(Dialogs->Asked, std::vector<std::string>()); // the abandoned message is not shown late
        QCOMPARE(Dialogs->Errors, QStringList());
    }

    // Show > Line numbers toggles the editor's numbers; Go to line asks for
    // a line, offering the caret's, and a cancel leaves the caret.
    void lineNumbersAndGoToLineFromTheMenu()
    {
        Start();
        SetText({"a: 1", "b: 2", "c: 3", "d: 4", "e: 5"});
        QVERIFY(!Memo().LineNumbers());
        Trigger("Linenumbers1");
        QVERIFY(Memo().LineNumbers());
        QVERIFY(Action("Linenumbers1").isChecked());
        Trigger("Linenumbers1");
        QVERIFY(!Memo().LineNumbers());

        SetCaretLineCol(Editor(), 1, 2);
        Dialogs->LineNumbers = {4};
        Trigger("Gotoline1");
        QCOMPARE(GetCaretLineCol(Editor()), (TLineCol{3, 0}));
        // The single queued answer has been used up, so this question counts as cancelled.
        Trigger("Gotoline1"); // cancelled
        QCOMPARE(GetCaretLineCol(Editor()), (TLineCol{3, 0}));
        QCOMPARE(Dialogs->Asked, (std::vector<std::string>{"line 2 of 5", "line 4 of 5"}));

        const std::unique_ptr<QInputDialog> dialog = CreateGoToLineDialog(nullptr, 2, 5);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Go to line"));
        QCOMPARE(dialog->intValue(), 2);
        QCOMPARE(dialog->intMaximum(), 5);
        QCOMPARE(dialog->intMinimum(), 1);
    }

    // Help > Equation language shows the reference beside the window, not modal.
    void theLanguageReferenceOpens()
    {
        Start();
        Trigger("Equationlanguage1");
        // Found as a child of the main window, which owns it. Being non-modal, it can stay open
        // while the user goes on typing equations.
        auto* reference = Form->findChild<TfmLanguage*>(QStringLiteral("fmLanguage"));
        QVERIFY(reference);
        QVERIFY(reference->isVisible());
        QVERIFY(!reference->isModal());
        QCOMPARE(reference->windowTitle(), QStringLiteral("Equation language"));
        const QString text = reference->Text()->toPlainText();
        for (const char* shown : {"The equation language", "Operators", "ATan(x)", "C_resol", "2^3^2"})
            QVERIFY2(text.contains(QLatin1String(shown)), shown);
        Trigger("Equationlanguage1"); // the same window again
        // One window after two calls: the second shows the existing one again, so repeated use
        // does not pile up windows.
        QCOMPARE(Form->findChildren<TfmLanguage*>().size(), 1);
        QCOMPARE(Dialogs->Errors, QStringList());
    }

    // Enter and the keypad's Enter press the focused button, as Space does.
    void enterPressesAFocusedGraphic_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }

    void enterPressesAFocusedGraphic()
    {
        QFETCH(int, key);
        Start();
        SetText(DiagonalModel);
        // Still black although the text is set: changing the text does not plot by default. The
        // light found after the key press therefore comes from that key.
        QCOMPARE(LitPixels(Plot()), 0);
        QTest::keyClick(&Child<QPushButton>("btGraphic"), Qt::Key(key));
        WaitForPlot(*Form);
        QVERIFY(LitPixels(Plot()) > 0);
    }

    // A long value shows its sign and first digits, and the whole as the tooltip.
    void aLongNumberShowsItsStartAndTheWholeValue()
    {
        TModelFile file(DiagonalModel);
        // Fifteen significant digits, as many as a field shows, so the value passes through the
        // field unchanged and the expected text can be exact.
        file.Document.XAxisStart = -1.23456789012346E17L;
        file.Write(Path("long.mat"));
        Start();
        Open(Path("long.mat"));
        WaitForPlot(*Form);
        for (QLineEdit* field : SettingFields()) {
            // A caret at the start keeps the sign and leading digits in view. Left at the end, a
            // narrow field would show the tail of the number, which says little about its size.
            QCOMPARE(field->cursorPosition(), 0);
            QCOMPARE(field->toolTip(), field->text());
        }
        QCOMPARE(Field("edXStart").text(), QStringLiteral("-1.23456789012346E17"));
        Field("edXStart").setText("-2.5");
        QCOMPARE(Field("edXStart").toolTip(), QStringLiteral("-2.5"));
    }

    // The caption is the window's text alone, with a mark while the text or a
    // field has changes no file holds.
    void theCaptionMarksUnsavedChanges()
    {
        const QString caption = QStringLiteral("kvMathEvaluator demo application");
        Start();
        QCOMPARE(Form->windowTitle(), caption);
        QTest::keyClicks(&Editor(), "Y: 1");
        QCOMPARE(Form->windowTitle(), caption + "*");
        Dialogs->SavePaths = {Path("saved.mat")};
        Trigger("Save1");
        QCOMPARE(Form->windowTitle(), caption);
        // Text that does not convert to a number still counts as a change, so the mark follows
        // what the field shows and not the values in the document.
        Field("edXEnd").setText("abc");
        QCOMPARE(Form->windowTitle(), caption + "*");
        Trigger("Save1"); // fails on the field: still unsaved
        QCOMPARE(Dialogs->Errors.size(), 1);
        QCOMPARE(Form->windowTitle(), caption + "*");
        // The failed save left the changes unsaved, so New asks about them. Once they are given
        // up, the new model starts without the mark.
        Dialogs->SaveChanges = {TAnswer::No};
        Trigger("New1");
        QCOMPARE(Form->windowTitle(), caption);
    }

    // Each file read or written goes to the top of File > Recent files, kept
    // for the next run; one that has gone leaves the list with a message.
    void recentFilesListTheFilesUsedLast()
    {
        for (const char* name : {"a.mat", "b.mat"})
            TModelFile(DiagonalModel).Write(Path(name));
        // Looks the menu up on every call instead of keeping a pointer, because the test starts a
        // second window and the first one's menu is destroyed with it.
        const auto recent = [this] {
            QStringList texts;
            for (QAction* item : Child<QMenu>("Recentfiles1").actions())
                texts << item->text();
            return texts;
        };
        // Builds an entry's text as the menu shows it: a number with its keyboard mnemonic, then
        // the full path, so "&1 " and the path for the newest file.
        const auto item = [](int n, const std::string& path) {
            return QStringLiteral("&%1 %2").arg(n).arg(QString::fromStdString(path));
        };
        Start();
        QCOMPARE(recent(), QStringList());
        QVERIFY(!Child<QMenu>("Recentfiles1").isEnabled());
        Open(Path("a.mat"));
        WaitForPlot(*Form);
        Open(Path("b.mat"));
        WaitForPlot(*Form);
        QCOMPARE(recent(), (QStringList{item(1, Path("b.mat")), item(2, Path("a.mat"))}));
        QVERIFY(Child<QMenu>("Recentfiles1").isEnabled());

        // The settings are cleared once, before the test, so what the first window stored is there
        // for the second.
        Start(); // the next run
        QCOMPARE(recent(), (QStringList{item(1, Path("b.mat")), item(2, Path("a.mat"))}));
        std::filesystem::remove(Path("a.mat"));
        // The second entry is a.mat, which has just been deleted. The missing file is noticed when
        // it is chosen; until then the entry stays in the list, as the check above the deletion
        // shows.
        Child<QMenu>("Recentfiles1").actions()[1]->trigger();
        QCOMPARE(Dialogs->Errors, QStringList{QString::fromStdString(
                                      "The model file \"" + Path("a.mat") +
                                      "\" is no longer there; it is removed from the recent files.")});
        QCOMPARE(recent(), QStringList{item(1, Path("b.mat"))});

        // Makes an unsaved change, so that opening from the recent list has to go through the same
        // question as File > Open.
        QTest::keyClicks(&Editor(), "Y: 1");
        Dialogs->SaveChanges = {TAnswer::No};
        Child<QMenu>("Recentfiles1").actions()[0]->trigger();
        WaitForPlot(*Form);
        QCOMPARE(Label(), QString::fromStdString("Math model - " + Path("b.mat")));
        QCOMPARE(ModelLines(), (QStringList{"X: C", "Y: C", "Red: 255"}));

        Dialogs->SavePaths = {Path("c.mat")};
        Trigger("Saveas1");
        // The new file goes to the top and pushes b.mat down to second place, which shows that a
        // save counts as a use just as an open does.
        QCOMPARE(recent(), (QStringList{item(1, Path("c.mat")), item(2, Path("b.mat"))}));
    }

    // Open, Save as and Export start in the current model's folder.
    void fileChoicesStartInTheModelsFolder()
    {
        std::filesystem::create_directory(Path("sub"));
        TModelFile(DiagonalModel).Write(Path("sub/m.mat"));
        Start();
        Trigger("Open1"); // cancelled
        Open(Path("sub/m.mat"));
        WaitForPlot(*Form);
        Trigger("Saveas1");
        Trigger("Exportplot1");
        Trigger("New1");
        Trigger("Open1");
        // One folder for each of the five file questions. It is empty while no model has a name,
        // that is for both opens at the start and again after New, and the model's folder for the
        // save and the export between them.
        QCOMPARE(Dialogs->Folders, (std::vector<std::string>{"", "", Path("sub"), Path("sub"), ""}));
    }

    void unsavedChangesAreOfferedForSaving()
    {
        TModelFile(DiagonalModel).Write(Path("Default.mat"));
        Start();
        Trigger("New1"); // nothing changed since the load: no question
        QCOMPARE(Dialogs->Asked, std::vector<std::string>());
        QCOMPARE(Label(), QStringLiteral("Math model - (new)"));
        QCOMPARE(FieldTexts(), (QStringList{"0", "99", "100", "-1", "1", "-1", "1"})); // New keeps the fields
        QCOMPARE(LitPixels(Plot()), 0);                                                // not the plot

        QTest::keyClicks(&Editor(), "Y: 1");
        // Cancel abandons the whole command, so the text the user typed must still be there.
        Dialogs->SaveChanges = {TAnswer::Cancel};
        Trigger("New1");
        QCOMPARE(Editor().toPlainText(), QStringLiteral("Y: 1"));

        Dialogs->SaveChanges = {TAnswer::No};
        Trigger("New1");
        QCOMPARE(Editor().toPlainText(), QString());

        Field("edXEnd").setText("2"); // a field counts too
        Dialogs->Asked.clear();
        Dialogs->SaveChanges = {TAnswer::Yes};
        Dialogs->SavePaths = {Path("kept.mat")};
        Dialogs->OpenPaths = {Path("Default.mat")};
        Trigger("Open1");
        WaitForPlot(*Form);
        // The order matters: the changes are saved before the file to open is chosen, so they are
        // on disk by the time another model can replace them.
        QCOMPARE(Dialogs->Asked, (std::vector<std::string>{"save changes", "save", "open"}));
        QVERIFY(std::filesystem::exists(Path("kept.mat")));
        QCOMPARE(Label(), QString::fromStdString("Math model - " + Path("Default.mat")));

        // Yes, then cancelling the save dialog, cancels the command.
        QTest::keyClicks(&Editor(), "Z: 2");
        Dialogs->Asked.clear();
        Dialogs->SaveChanges = {TAnswer::Yes};
        Trigger("New1");
        QCOMPARE(Dialogs->Asked, (std::vector<std::string>{"save changes"})); // saved under its own name
        QCOMPARE(Editor().toPlainText(), QString());

        QTest::keyClicks(&Editor(), "W: 3");
        Dialogs->SaveChanges = {TAnswer::Yes};
        // The earlier New cleared the model's name, so Yes leads to the save dialog. With no path
        // queued that dialog is cancelled, and New must then keep the text, or a user who said Yes
        // would lose it.
        Trigger("New1"); // no name now: the save dialog, cancelled
        QCOMPARE(Editor().toPlainText(), QStringLiteral("W: 3"));

        Dialogs->SaveChanges = {TAnswer::Cancel};
        // A window that stays open returns false from close(), which is how the Cancel answer
        // reaches whoever asked for the close.
        QVERIFY(!Form->close());
        QVERIFY(Form->isVisible());
        Dialogs->SaveChanges = {TAnswer::No};
        QVERIFY(Form->close());
        QCOMPARE(Dialogs->Errors, QStringList());
    }

    void aCharacterTheFileCannotHoldIsRefused()
    {
        Start();
        // The message counts both lines and columns from 1: in the second line the letter stands
        // after Y, the colon, the space, 2 and the asterisk, so at column 6.
        SetText({"X: C", "Y: 2*\u03b1"});
        Dialogs->SavePaths = {Path("greek.mat")};
        Trigger("Save1");
        QCOMPARE(Dialogs->Errors, QStringList{QString::fromUtf8(
                            "Line 2, column 6: the character \"\u03b1\" (U+03B1) cannot be saved in a model file.")});
        QCOMPARE(Dialogs->Asked, std::vector<std::string>()); // refused before asking for a name
        QVERIFY(!std::filesystem::exists(Path("greek.mat")));
        QCOMPARE(Document().FileName(), std::string());
    }

    // New keeps the fields; the plot, the pins and the scrubber's point go
    // with the model.
    void newKeepsTheFieldsAndOpenOfAMissingPathDoesNothing()
    {
        TModelFile(DiagonalModel).Write(Path("Default.mat"));
        Start();
        Field("edYEnd").setText("3");
        // Turns the scrubber on, which puts a point on the plot. Without it the check for no
        // markers below would have nothing to show.
        Trigger("Counterscrubber1");
        Dialogs->SaveChanges = {TAnswer::No};
        Trigger("New1");
        QCOMPARE(Field("edYEnd").text(), QStringLiteral("3"));
        QCOMPARE(LitPixels(Plot()), 0);
        QVERIFY(Child<TPlotArea>("PaintBox1").Markers().empty());
        QCOMPARE(Document().FileName(), std::string());

        SetText({"Y: 5"});
        Dialogs->SaveChanges = {TAnswer::No};
        Dialogs->OpenPaths = {Path("missing.mat")};
        Trigger("Open1");
        // Answering No to saving does not discard the text yet. The model is replaced only when
        // the chosen file exists, so a path that has gone leaves the editor as it was, and here
        // without a message.
        QCOMPARE(Editor().toPlainText(), QStringLiteral("Y: 5"));
        QCOMPARE(Label(), QStringLiteral("Math model - (new)"));
        QCOMPARE(Dialogs->Errors, QStringList());
    }

    void syntaxHighlightSwitchesColouringAndRebuilds()
    {
        Start();
        SetText({"Y: 2*C", "bad: 1+"});
        Child<QCheckBox>("cbSyntax").click();
        QVERIFY(!Memo().PlainText());
        QCOMPARE(Memo().ErrorLine(), 2);
        SetText({"Y: 2*C"});
        Child<QCheckBox>("cbSyntax").click();
        QVERIFY(Memo().PlainText());
        // Going back to plain text rebuilds as well: the corrected text has cleared the error
        // line, where a mere change of colours would have left it at 2.
        QCOMPARE(Memo().ErrorLine(), 0);
    }

    void theViewerAndTheInformationDialogOpen()
    {
        Start();
        SetText({"Y: 2*C"});
        // Rebuilds directly instead of waiting for the memo's delay, so the viewer opens on
        // equations that match the text.
        Memo().Rebuild();
        Action("Simplifiedmodel1").trigger();
        QVERIFY(Child<TfmSimplifiedModel>("fmSimplifiedModel").isVisible());
        QCOMPARE(Child<TfmSimplifiedModel>("fmSimplifiedModel").Evaluator(), &Form->kvMathEvaluator1());
        Child<TfmSimplifiedModel>("fmSimplifiedModel").close();

        bool modal = false;
        // The action opens the dialog modally and does not return until it is closed. The timer is
        // set beforehand and fires inside the dialog's own event loop, where it notes the state
        // and closes the dialog; without it the test would hang.
        QTimer::singleShot(0, [&] {
            modal = Child<TfmInfo>("fmInfo").isVisible() && Child<TfmInfo>("fmInfo").isModal();
            Child<TfmInfo>("fmInfo").reject();
        });
        Action("About1").trigger();
        // Also fails if the timer never ran, since the flag starts as false.
        QVERIFY(modal);
    }
};

} // namespace kv

// Runs the private slots in the order they are declared, with init and cleanup around every test
// and every data row, so no window, folder or setting is carried over from one to the next.
QTEST_MAIN(kv::MainWindowTest)
#include "MainWindowTest.moc"
