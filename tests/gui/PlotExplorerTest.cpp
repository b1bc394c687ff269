// Exploring the plot through the mouse over the plot area and the View menu:
// the readout, pins, zoom and pan written into the axis fields, the view
// history, the axes and grid, the aspect lock, and plots at device pixels.
#include "MainWindowFixture.h"
#include "app/gui/ElidedLabel.h"

#include "app/gui/MainWindow.h"
#include "app/gui/PlotArea.h"
#include "app/gui/SettingsPanel.h"
#include "kvMath/editor/EquationMemo.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace kv {

namespace {

const std::vector<std::string> DiagonalModel = {"X: C", "Y: C", "Red: 255"};
// X folds the counter back: C = -0.5 and C = 0.5 draw the same point.
const std::vector<std::string> FoldedModel = {"X: Abs(C)", "Y: 0", "Red: 255", "Green: 128"};

} // namespace

class PlotExplorerTest : public QObject, TWindowUnderTest {
    Q_OBJECT

private:
    // The window with the model plotted at the given settings texts (the
    // design's where none are given).
    void Start(const std::vector<std::string>& model, const QStringList& counter = {})
    {
        ShowWindow();
        QStringList text;
        for (const std::string& line : model)
            text << QString::fromStdString(line);
        Child<TkvEquationMemo>("kvEquationMemo1").Editor()->setPlainText(text.join('\n'));
        const char* counterFields[] = {"edCounterStart", "edCounterEnd", "edCounterResolution"};
        for (int i = 0; i < counter.size(); ++i)
            Field(counterFields[i]).setText(counter[i]);
        PlotNow();
    }

    QAction& Action(const char* name) const { return Child<QAction>(name); }
    void Trigger(const char* name) const
    {
        Action(name).trigger();
        WaitForPlot(*Form);
    }
    TPlotArea& Area() const { return Child<TPlotArea>("PaintBox1"); }
    QLineEdit& Field(const char* name) const { return Child<QLineEdit>(name); }
    QStringList AxisFields() const
    {
        QStringList texts;
        for (const char* name : {"edXStart", "edXEnd", "edYStart", "edYEnd"})
            texts << Field(name).text();
        return texts;
    }
    QString Readout() const { return Child<TElidedLabel>("Readout").FullText(); }
    QImage Plot() const { return Area().PlotImage(); }
    // What the area shows: the plot and whatever lies over it.
    QImage Shown() const { return Area().grab().toImage().convertToFormat(QImage::Format_RGB32); }

    void PlotNow()
    {
        Child<QPushButton>("btGraphic").click();
        WaitForPlot(*Form);
    }

    void Mouse(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::NoButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, Area().mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(&Area(), &event);
    }
    void Hover(QPointF at) { Mouse(QEvent::MouseMove, at); }
    void Click(QPointF at)
    {
        Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton);
    }
    // Pressed at one place, moved in two steps, released at the other.
    void DragWith(Qt::MouseButton button, QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonPress, from, button, modifiers);
        Mouse(QEvent::MouseMove, (from + to) / 2, button, modifiers);
        Mouse(QEvent::MouseMove, to, button, modifiers);
        Mouse(QEvent::MouseButtonRelease, to, button, modifiers);
        WaitForPlot(*Form);
    }
    void Wheel(QPointF at, int turn)
    {
        QWheelEvent event(at, Area().mapToGlobal(at), QPoint(), QPoint(0, turn), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&Area(), &event);
        WaitForPlot(*Form);
    }

    // The plot of the diagonal model with the given axes, as the plotter draws it.
    static QImage DiagonalPlot(long double xStart, long double xEnd, long double yStart, long double yEnd,
                               int32_t width = 421, int32_t height = 136)
    {
        TModelFile file(DiagonalModel);
        file.Document.XAxisStart = xStart;
        file.Document.XAxisEnd = xEnd;
        file.Document.YAxisStart = yStart;
        file.Document.YAxisEnd = yEnd;
        return ImageOf(file.Plot(width, height));
    }

private slots:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    // Over the curve the readout adds the nearest drawn point, with one
    // counter for each pass through its pixel; off the curve, only the place.
    void readoutShowsThePlaceAndTheNearestDrawnPoint()
    {
        Start(FoldedModel, {"-1", "1", "21"});
        const QString place = QStringLiteral("X = 0.5  Y = -0.01");
        Hover({315, 68});
        QCOMPARE(Readout(), place + "    C = -0.5 / 0.5  X = 0.5  Y = 0  colour 255 128 0");
        QVERIFY(Child<QLabel>("ReadoutColour").isVisible());
        Hover({318, 70}); // 3.6 pixels away
        QVERIFY(Readout().endsWith("C = -0.5 / 0.5  X = 0.5  Y = 0  colour 255 128 0"));
        Hover({315, 20});
        QCOMPARE(Readout(), QStringLiteral("X = 0.5  Y = 0.7"));
        QVERIFY(!Child<QLabel>("ReadoutColour").isVisible());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&Area(), &leave);
        QCOMPARE(Readout(), QString());
        QCOMPARE(Dialogs->Errors, QStringList());
    }

    // With no option on and the mouse away, the area shows the plot's pixels
    // alone; pins lie over it until cleared.
    void clicksPinReadoutsUntilCleared()
    {
        Start(FoldedModel, {"-1", "1", "21"});
        QCOMPARE(Shown(), Plot());
        QVERIFY(!Action("Clearpins1").isEnabled());
        Click({315, 68});
        Click({100, 30}); // off the curve: the place is pinned
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&Area(), &leave);
        QVERIFY(Action("Clearpins1").isEnabled());
        const QImage pinned = Shown();
        QVERIFY(pinned != Plot());
        QCOMPARE(QColor(pinned.pixel(318, 68)).red(), 255); // the ring's right edge, in the pins' yellow
        QVERIFY(QColor(pinned.pixel(318, 68)).green() > 200);
        Trigger("Clearpins1");
        QCOMPARE(Shown(), Plot());
        QVERIFY(!Action("Clearpins1").isEnabled());
    }

    void wheelZoomsAboutTheMouseIntoTheFields()
    {
        Start(DiagonalModel);
        Dialogs->SavePaths = {Path("zoomed.mat")};
        Trigger("Save1");
        QVERIFY(!Form->windowTitle().endsWith('*'));
        QVERIFY(!Action("Back1").isEnabled());
        Wheel({210, 67.5}, 120);
        QCOMPARE(AxisFields(), (QStringList{"-0.8", "0.8", "-0.8", "0.8"}));
        QVERIFY(Form->windowTitle().endsWith('*')); // an unsaved change, which Save stores
        QCOMPARE(static_cast<double>(Form->MathModel().XAxisEnd), 0.8);
        Trigger("Save1");
        TModelFile saved({});
        TStringList lines;
        saved.Document.Model = &lines;
        saved.Document.ReadFromFile(Path("zoomed.mat"));
        QCOMPARE(static_cast<double>(saved.Document.XAxisStart), -0.8);
        QCOMPARE(static_cast<double>(saved.Document.YAxisEnd), 0.8);
        QCOMPARE(Plot(), DiagonalPlot(-0.8L, 0.8L, -0.8L, 0.8L));
        QVERIFY(Action("Back1").isEnabled());
        Wheel({0, 0}, -120); // out about the top left corner
        QCOMPARE(AxisFields(), (QStringList{"-0.8", "1.2", "-1.2", "0.8"}));
        // Far in, the zoom stops before the curve's far points leave the
        // plotter's pixel range (X reaches 99 here).
        for (int notch = 0; notch < 100; ++notch)
            Wheel({210, 67.5}, 120);
        const QStringList deepest = AxisFields();
        Wheel({210, 67.5}, 120);
        QCOMPARE(AxisFields(), deepest);
        QVERIFY(Form->MathModel().XAxisEnd - Form->MathModel().XAxisStart < 1e-4L);
        QCOMPARE(Dialogs->Errors, QStringList());
    }

    // While the drag lasts the kept plot moves with the mouse and nothing is
    // plotted; the release plots the moved view.
    void dragPansThePlot()
    {
        Start(DiagonalModel);
        const QImage before = Plot();
        Mouse(QEvent::MouseButtonPress, {100, 50}, Qt::LeftButton);
        Mouse(QEvent::MouseMove, {200, 50}, Qt::LeftButton);
        Mouse(QEvent::MouseMove, {310, 70}, Qt::LeftButton);
        QVERIFY(!Form->PlotRunning());
        QCOMPARE(AxisFields(), (QStringList{"-1", "1", "-1", "1"}));
        const QImage preview = Shown();
        for (int x = 0; x < 200; ++x)
            for (int y = 0; y < 100; ++y)
                QCOMPARE(preview.pixel(x + 210, y + 20), before.pixel(x, y));
        Mouse(QEvent::MouseButtonRelease, {310, 70}, Qt::LeftButton);
        WaitForPlot(*Form);
        // 210 pixels are one unit across; 20 are 20 / 67.5 up.
        QCOMPARE(AxisFields(), (QStringList{"-2", "0", "-0.703703703703704", "1.2962962962963"}));
        QCOMPARE(Shown(), Plot());
    }

    // A box drawn with the right button, or with Ctrl and the left, zooms to
    // it; a box of a pixel or two is a slip and does nothing.
    void boxZoomsToIt()
    {
        Start(DiagonalModel);
        DragWith(Qt::RightButton, {0, 0}, {210, 67.5});
        QCOMPARE(AxisFields(), (QStringList{"-1", "0", "0", "1"}));
        DragWith(Qt::LeftButton, {420, 135}, {210, 67.5}, Qt::ControlModifier);
        QCOMPARE(AxisFields(), (QStringList{"-0.5", "0", "0", "0.5"}));
        DragWith(Qt::RightButton, {100, 100}, {102, 120});
        QCOMPARE(AxisFields(), (QStringList{"-0.5", "0", "0", "0.5"}));
        QCOMPARE(Plot(), DiagonalPlot(-0.5L, 0, 0, 0.5L));
    }

    // A view that cannot be plotted leaves the plot shown as it is.
    void aViewThatDoesNotPlotLeavesThePlotUnmoved()
    {
        Start(DiagonalModel);
        Field("edCounterResolution").setText("many");
        Wheel({100, 30}, 240);
        QCOMPARE(Dialogs->Errors, QStringList{"'many' is not a valid integer value."});
        QCOMPARE(Shown(), Plot());
        Field("edCounterResolution").setText("100");
        Wheel({210, 67.5}, 120); // from the view shown, not the one that failed
        QCOMPARE(AxisFields(), (QStringList{"-0.8", "0.8", "-0.8", "0.8"}));
    }

    // Every plotted view enters the history, typed ones too; a new view after
    // a step back forgets the views ahead.
    void historyWalksBackAndForward()
    {
        Start(DiagonalModel);
        Field("edXEnd").setText("2");
        PlotNow();
        Wheel({210, 67.5}, 120);
        const QStringList zoomed = AxisFields();
        Trigger("Back1");
        QCOMPARE(AxisFields(), (QStringList{"-1", "2", "-1", "1"}));
        Trigger("Back1");
        QCOMPARE(AxisFields(), (QStringList{"-1", "1", "-1", "1"}));
        QCOMPARE(Plot(), DiagonalPlot(-1, 1, -1, 1));
        QVERIFY(!Action("Back1").isEnabled());
        Trigger("Forward1");
        Trigger("Forward1");
        QCOMPARE(AxisFields(), zoomed);
        QVERIFY(!Action("Forward1").isEnabled());
        Trigger("Back1");
        Field("edYEnd").setText("3");
        PlotNow();
        QVERIFY(!Action("Forward1").isEnabled());
        QCOMPARE(Action("Back1").shortcut(), QKeySequence(Qt::ALT | Qt::Key_Left));
        QCOMPARE(Action("Forward1").shortcut(), QKeySequence(Qt::ALT | Qt::Key_Right));
    }

    // Reading another model forgets the views and pins of the one before.
    void readingAModelStartsAfresh()
    {
        Start(FoldedModel, {"-1", "1", "21"});
        Dialogs->SavePaths = {Path("folded.mat")};
        Action("Save1").trigger();
        Wheel({210, 67.5}, 120);
        Click({315, 68});
        QVERIFY(Action("Back1").isEnabled());
        QVERIFY(Action("Clearpins1").isEnabled());
        Dialogs->OpenPaths = {Path("folded.mat")};
        Dialogs->SaveChanges = {TFormDialogs::TAnswer::No}; // the zoom is not saved
        Trigger("Open1");
        QCOMPARE(AxisFields(), (QStringList{"-1", "1", "-1", "1"}));
        QVERIFY(!Action("Back1").isEnabled());
        QVERIFY(!Action("Clearpins1").isEnabled());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&Area(), &leave);
        QCOMPARE(Shown(), Plot());
    }

    void fitFramesTheDrawnPoints()
    {
        Start({"X: 3*C", "Y: C-5", "Red: 255"}, {"0", "1", "11"});
        Trigger("Fittocurve1");
        QCOMPARE(AxisFields(), (QStringList{"0", "3", "-5", "-4"}));
    }

    // Locked, a model unit spans as many pixels across as up: the design's
    // area is wider than high, so X widens; later view changes keep it.
    void aspectLockWidensTheNarrowerRange()
    {
        Start(DiagonalModel);
        Trigger("Lockaspect1");
        QCOMPARE(AxisFields(), (QStringList{"-3.11111111111111", "3.11111111111111", "-1", "1"}));
        DragWith(Qt::RightButton, {0, 0}, {420, 30});
        const long double width = Form->MathModel().XAxisEnd - Form->MathModel().XAxisStart;
        const long double height = Form->MathModel().YAxisEnd - Form->MathModel().YAxisStart;
        QCOMPARE(static_cast<double>(width / height), 420 / 135.0);
    }

    // The grid's lines at nice steps (0.5 for -1 to 1 on the design's area);
    // an export shows them too, a vector file with its labels as text.
    void axesAndGridLieOverThePlotAndGoIntoAPicture()
    {
        Start(DiagonalModel);
        QVERIFY(!Action("Axesandgrid1").isChecked());
        Trigger("Axesandgrid1");
        const QImage shown = Shown();
        QCOMPARE(shown.pixel(105, 40), qRgb(40, 40, 40));  // the grid at X = -0.5
        QCOMPARE(shown.pixel(210, 40), qRgb(110, 110, 110)); // the axis X = 0
        QCOMPARE(shown.pixel(150, 40), qRgb(0, 0, 0));
        Dialogs->ExportPaths = {Path("axes.png"), Path("axes.svg")};
        Trigger("Exportplot1");
        const QImage exported = QImage(QString::fromStdString(Path("axes.png"))).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(exported.size(), QSize(421, 136));
        QCOMPARE(exported.pixel(105, 40), qRgb(40, 40, 40));
        QCOMPARE(exported.pixel(150, 40), qRgb(0, 0, 0));
        Trigger("Exportplot1");
        const std::string svg = ReadBytes(Path("axes.svg"));
        QVERIFY(svg.find(">-0.5</text>") != std::string::npos);
        QVERIFY(svg.find("stroke-opacity") != std::string::npos);
        Trigger("Axesandgrid1");
        QCOMPARE(Shown(), Plot());
    }

    // A view change while a plot runs cancels it and plots the new view.
    void viewChangeCancelsARunningPlot()
    {
        Start(DiagonalModel);
        Field("edCounterResolution").setText("50000000");
        Child<QPushButton>("btGraphic").click();
        QVERIFY(Form->PlotRunning());
        QWheelEvent event({210, 67.5}, Area().mapToGlobal(QPointF(210, 67.5)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&Area(), &event);
        QCOMPARE(AxisFields(), (QStringList{"-0.8", "0.8", "-0.8", "0.8"}));
        QTRY_COMPARE(static_cast<double>(Form->MathModel().XAxisEnd), 0.8);
        QVERIFY(Form->PlotRunning());
        Form->CancelPlot();
        WaitForPlot(*Form);
        QCOMPARE(Dialogs->Errors, QStringList());
    }

    // On a screen scaled by 2 the plot has twice the pixels each way, and so
    // has an export at the area's size, which holds what the area shows.
    // Skipped at scale 1.
    void drawsAtDevicePixels()
    {
        Start(DiagonalModel);
        if (Area().devicePixelRatioF() != 2)
            QSKIP("needs QT_SCALE_FACTOR=2");
        QCOMPARE(Area().size(), QSize(421, 136));
        QCOMPARE(Plot(), DiagonalPlot(-1, 1, -1, 1, 842, 272));
        Dialogs->ExportPaths = {Path("plot.png")};
        Trigger("Exportplot1");
        QCOMPARE(QImage(QString::fromStdString(Path("plot.png"))).convertToFormat(QImage::Format_RGB32),
                 DiagonalPlot(-1, 1, -1, 1, 842, 272));
        // The canvas's (420, 135), a pixel from where C = 0 is drawn; the
        // place to the finer pixels' resolution.
        Hover({210, 67.5});
        QCOMPARE(Readout(), QStringLiteral("X = -0.001  Y = 0.004    C = 0  X = 0  Y = 0  colour 255 0 0"));
        Wheel({210.25, 67.75}, 120); // the canvas's centre
        QCOMPARE(AxisFields(), (QStringList{"-0.8", "0.8", "-0.8", "0.8"}));
    }
};

} // namespace kv

QTEST_MAIN(kv::PlotExplorerTest)
#include "PlotExplorerTest.moc"
