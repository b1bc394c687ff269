// The main window for real work: what it remembers from one run to the next,
// messages that say where, the viewer beside the editor, printing, and the
// readout and fields that show their whole text.
#include "MainWindowFixture.h"

#include "app/gui/ElidedLabel.h"
#include "app/gui/PlotArea.h"
#include "app/gui/TfmSimplifiedModel.h"
#include "kvMath/editor/EquationMemo.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeWidget>

namespace kv {

namespace {

const std::vector<std::string> DiagonalModel = {"X: C/99*2-1", "Y: C/99*2-1", "Red: 255"};

} // namespace

class WorkingWindowTest : public QObject, TWindowUnderTest {
    Q_OBJECT

private:
    QAction& Action(const char* name) const { return Child<QAction>(name); }
    void Trigger(const char* name) const { Action(name).trigger(); }
    QLineEdit& Field(const char* name) const { return Child<QLineEdit>(name); }
    QPlainTextEdit& Editor() const { return *Child<TkvEquationMemo>("kvEquationMemo1").Editor(); }
    QString Status() const { return Form->statusBar()->currentMessage(); }

    // A tool window beside the window as it now stands, at its top: right of
    // it where the screen has room, else left of it, else at the screen's
    // right edge, clear of the window's menus.
    void VerifyBeside(const QWidget& tool) const
    {
        const QRect main = Form->frameGeometry();
        const QRect room = Form->screen()->availableGeometry();
        const QRect placed = tool.frameGeometry();
        QCOMPARE(placed.top(), main.top());
        if (main.right() + placed.width() <= room.right())
            QCOMPARE(placed.left(), main.right() + 1);
        else if (main.left() - placed.width() >= room.left())
            QCOMPARE(placed.right(), main.left() - 1);
        else
            QCOMPARE(placed.right(), room.right());
    }

    // The window closed as the user closes it, with nothing to save.
    void CloseWindow()
    {
        Dialogs->SaveChanges = {TScriptedDialogs::TAnswer::No};
        Form->close();
        QTRY_VERIFY(!Form->isVisible());
        Form.reset();
    }

private slots:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    // Size, splitter and options come back in the next window; a first window
    // has the design's size.
    void theSizeTheSplitterAndTheOptionsAreRemembered()
    {
        ShowWindow();
        QCOMPARE(Form->size(), QSize(435, 492));
        QCOMPARE(Child<TPlotArea>("PaintBox1").size(), TPlotArea::DesignSize);
        const char* options[] = {"Axesandgrid1", "Lockaspect1", "Counterscrubber1", "Plotaftereachchange1",
                                 "Linenumbers1", "Parameters1"};
        for (const char* name : options)
            Trigger(name);
        Child<QCheckBox>("cbSyntax").click();
        Form->resize(700, 600);
        auto& splitter = Child<QSplitter>("Splitter1");
        splitter.setSizes({120, splitter.height() - 120});
        const QList<int> sizes = splitter.sizes();
        CloseWindow();

        ShowWindow();
        QCOMPARE(Form->size(), QSize(700, 600));
        QCOMPARE(Child<QSplitter>("Splitter1").sizes(), sizes);
        for (const char* name : options)
            QVERIFY2(Action(name).isChecked(), name);
        QVERIFY(Child<QCheckBox>("cbSyntax").isChecked());
        QVERIFY(!Child<TkvEquationMemo>("kvEquationMemo1").PlainText());
        QVERIFY(Child<QWidget>("CounterScrubber").isVisible());
        // The parameters' window stands beside the window's remembered size,
        // not the design size it had when the options came back.
        const auto& parameters = Child<QWidget>("ParametersPanel");
        QVERIFY(parameters.isVisible());
        VerifyBeside(parameters);
    }

    void ctrlQQuits()
    {
        ShowWindow();
        QCOMPARE(Action("Quit1").shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QTest::keyClick(Form.get(), Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!Form->isVisible());
    }

    // The system's message first, then the field that holds the text.
    void aFieldThatDoesNotConvertIsNamed_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("place");
        const auto row = [](const char* field, const char* message, const char* place) {
            QTest::newRow(field) << field << message << place;
        };
        row("edCounterStart", "'abc' is not a valid floating point value.", "in the field \"Start\" of Counter (C)");
        row("edCounterEnd", "'abc' is not a valid floating point value.", "in the field \"End\" of Counter (C)");
        row("edCounterResolution", "'abc' is not a valid integer value.", "in the field \"Resolution\" of Counter (C)");
        row("edXStart", "'abc' is not a valid floating point value.", "in the field \"Start\" of Horizontal axis (X)");
        row("edXEnd", "'abc' is not a valid floating point value.", "in the field \"End\" of Horizontal axis (X)");
        row("edYStart", "'abc' is not a valid floating point value.", "in the field \"Start\" of Vertical axis (Y)");
        row("edYEnd", "'abc' is not a valid floating point value.", "in the field \"End\" of Vertical axis (Y)");
    }
    void aFieldThatDoesNotConvertIsNamed()
    {
        QFETCH(QString, field);
        QFETCH(QString, message);
        QFETCH(QString, place);
        ShowWindow();
        SetText(DiagonalModel);
        Field(field.toLatin1().constData()).setText(QStringLiteral("abc"));
        PlotNow();
        QCOMPARE(Dialogs->Errors, QStringList{message});
        QCOMPARE(Dialogs->ErrorPlaces, QStringList{place});
    }

    // What draws nothing says why in the status line; what cannot step or
    // scale names the setting after the system's own message.
    void emptyPlotsAndSettingsThatCannotPlotSayWhy()
    {
        ShowWindow();
        PlotNow();
        QCOMPARE(Status(), QStringLiteral("the model is empty: nothing to plot"));
        QCOMPARE(Dialogs->Errors, QStringList());
        SetText(DiagonalModel);
        Field("edCounterResolution").setText(QStringLiteral("0"));
        PlotNow();
        QCOMPARE(Status(), QStringLiteral("resolution below 1: nothing to plot"));
        // The next plot's outcome replaces the hint: an error in a box, or a curve.
        Field("edCounterResolution").setText(QStringLiteral("1"));
        PlotNow();
        QCOMPARE(Status(), QString());
        Field("edCounterResolution").setText(QStringLiteral("0"));
        PlotNow();
        Field("edCounterResolution").setText(QStringLiteral("100"));
        PlotNow();
        QCOMPARE(Status(), QString());
        Field("edYEnd").setText(QStringLiteral("-1"));
        PlotNow();
        QCOMPARE(Dialogs->Errors,
                 (QStringList{"Floating point division by zero.", "Floating point division by zero."}));
        QCOMPARE(Dialogs->ErrorPlaces,
                 (QStringList{"in Resolution 1 (a plot needs 2 points to step from Start to End)",
                              "in the vertical axis (Y), whose Start equals its End"}));
    }

    // A tool window beside the editor that follows each rebuild.
    void theSimplifiedModelFollowsTheEditor()
    {
        ShowWindow();
        SetText({"Y: 2*C"});
        PlotNow();
        Trigger("Simplifiedmodel1");
        auto& viewer = Child<TfmSimplifiedModel>("fmSimplifiedModel");
        QTRY_VERIFY(viewer.isVisible());
        QVERIFY(viewer.windowFlags().testFlag(Qt::Tool));
        VerifyBeside(viewer);
        auto& tree = *viewer.findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
        QCOMPARE(tree.topLevelItem(4)->child(0)->text(0), QStringLiteral("Y: 2*C"));
        SetText({"Y: 3+C"});
        Child<TkvEquationMemo>("kvEquationMemo1").Rebuild();
        QCOMPARE(tree.topLevelItem(4)->child(0)->text(0), QStringLiteral("Y: 3+C"));
        QVERIFY(viewer.isVisible());
    }

    // The parameters' window stands beside the window at the width its
    // sliders give it, not at the width it had before they were made.
    void theParametersWindowStandsBesideAtItsRowsWidth()
    {
        ShowWindow();
        SetText({"k: 3 {1..11}", "p: 0.8", "X: C", "Y: k*C+p"});
        Child<TkvEquationMemo>("kvEquationMemo1").Rebuild();
        Trigger("Parameters1");
        const auto& parameters = Child<QWidget>("ParametersPanel");
        QTRY_VERIFY(parameters.isVisible());
        QCoreApplication::processEvents(); // the layout's posted requests: the window at its final width
        QCOMPARE(parameters.width(), parameters.sizeHint().width());
        VerifyBeside(parameters);
    }

    // Printed and previewed: a page with the plot on it (more on the page
    // than a plot of nothing).
    void printAndPreviewPaintThePlot()
    {
        ShowWindow();
        const auto print = [this](const char* name) {
            const QString pdf = QDir(Folder->path()).filePath(QString::fromLatin1(name));
            Dialogs->Printer = [pdf](QPrinter& printer) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
                return true;
            };
            Trigger("Print1");
            const std::string bytes = ReadBytes(pdf.toStdString());
            if (!bytes.starts_with("%PDF-"))
                throw std::runtime_error("no PDF printed");
            return bytes.size();
        };
        const std::size_t nothing = print("nothing.pdf");
        SetText(DiagonalModel);
        PlotNow();
        QVERIFY(print("printed.pdf") > nothing + 500);
        Trigger("Printpreview1");
        QCOMPARE(Dialogs->Asked, (std::vector<std::string>{"printer", "printer", "print preview"}));
        QCOMPARE(Dialogs->Errors, QStringList());
    }

    // The readout elides what does not fit and keeps the whole as its tooltip;
    // a wide window gives the fields room for 15 significant digits.
    void readoutAndFieldsShowTheirWholeText()
    {
        ShowWindow();
        TElidedLabel label;
        label.show();
        label.resize(60, 20);
        label.SetFullText(QStringLiteral("C = 12.3456789012345 / 45.6789012345678"));
        QVERIFY(label.text().endsWith(QChar(0x2026)));
        QCOMPARE(label.toolTip(), label.FullText());
        label.resize(1000, 20);
        QCOMPARE(label.text(), label.FullText());
        QCOMPARE(label.toolTip(), QString());

        QCOMPARE(Field("edXEnd").width(), 50); // the design
        Form->resize(900, 492);
        const QString digits = QStringLiteral("-0.123456789012345");
        for (const char* name : {"edCounterStart", "edXStart", "edXEnd", "edYEnd"})
            QTRY_VERIFY2(Field(name).width() >= Field(name).fontMetrics().horizontalAdvance(digits) + 8, name);
    }
};

} // namespace kv

QTEST_MAIN(kv::WorkingWindowTest)
#include "WorkingWindowTest.moc"
