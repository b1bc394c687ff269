// The window's commands about curves, driven through its actions: several
// curves plotted as kvmath plots them, named by the readout, the pins and the
// scrubber; the sliders of View > Parameters; Curve > Extremes; and the
// options Carry on past faults and Smooth lines.
#include "MainWindowFixture.h"

#include "app/gui/CounterScrubber.h"
#include "app/gui/ElidedLabel.h"
#include "app/gui/ParametersPanel.h"
#include "app/gui/PlotArea.h"
#include "app/gui/PlotExplorer.h"
#include "app/gui/TfmExtremes.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTextBlock>
#include <QTreeWidget>
#include <QtTest>

#include <cmath>

namespace kv {

namespace {

// A circle of curve b about the main curve's wave, each in its own colour.
const std::vector<std::string> TwoCurves = {"X: C/50-1",        "Y: 0.5*Sin(C/8)",  "Red: 255",
                                            "X.b: 0.8*Cos(C/9)", "Y.b: 0.8*Sin(C/9)", "Green.b: 255",
                                            "Blue.b: 255"};
const QRgb Red = qRgb(255, 0, 0);
const QRgb Cyan = qRgb(0, 255, 255);

int PixelsOf(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour;
    return count;
}

// Pixels that are neither black nor the pure colour: the blending of smooth lines.
int BlendedPixels(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != colour && image.pixel(x, y) != qRgb(0, 0, 0);
    return count;
}

} // namespace

class CurveCommandsTest : public QObject, TWindowUnderTest {
    Q_OBJECT

private:
    // The window started on the model as Default.mat with counter 0 to end in
    // so many points.
    void Start(const std::vector<std::string>& model, long double end, int32_t points)
    {
        TModelFile file(model);
        file.Document.CounterEnd = end;
        file.Document.SetCounterResolution(points);
        file.Write(Path("Default.mat"));
        ShowWindow();
    }
    // The plot of a model at the window's settings, as kvmath plots it.
    QImage Expected(const std::vector<std::string>& model, long double end, int32_t points) const
    {
        TModelFile file(model);
        file.Document.CounterEnd = end;
        file.Document.SetCounterResolution(points);
        return ImageOf(file.Plot());
    }
    void Trigger(const char* name)
    {
        Child<QAction>(name).trigger();
        Settle();
    }
    void Settle() { WaitForQueuedPlot(*Form); }
    TPlotArea& Area() const { return Child<TPlotArea>("PaintBox1"); }
    QImage Plot() const { return Area().PlotImage().convertToFormat(QImage::Format_RGB32); }
    QString Line(int number) const
    {
        return Child<TkvEquationMemo>("kvEquationMemo1").Editor()->document()->findBlockByNumber(number).text();
    }
    void Hover(QPointF at)
    {
        QMouseEvent event(QEvent::MouseMove, at, Area().mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&Area(), &event);
    }

private slots:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    // The start-up plot of a model with two curves is kvmath's, pixel for
    // pixel: each curve's colour where it runs.
    void twoCurvesPlotAsKvmathPlotsThem()
    {
        Start(TwoCurves, 100, 400);
        const QImage expected = Expected(TwoCurves, 100, 400);
        QCOMPARE(Plot(), expected);
        QVERIFY(PixelsOf(Plot(), Red) > 300);
        QVERIFY(PixelsOf(Plot(), Cyan) > 300);
        QVERIFY(Dialogs->Errors.isEmpty());
        // A curve that lacks its Y is an error naming it.
        SetText({"X: C", "Y: C", "Red: 1", "X.b: 0", "Green.b: 1"});
        PlotNow();
        QCOMPARE(Dialogs->Errors, QStringList{"\"Y.b\" function not defined."});
    }

    void readoutPinsAndScrubberNameEachCurve()
    {
        Start(TwoCurves, 100, 400);
        // Curve b's first point: X = 0.8, Y = 0 falls on pixel (378, 68).
        Hover({378, 68});
        const QString readout = Child<TElidedLabel>("Readout").FullText();
        QVERIFY2(readout.contains("b: C = 0"), qPrintable(readout));
        QVERIFY(!Child<TPlotExplorer>("PlotExplorer").Overlaid());
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(378, 68), Area().mapToGlobal(QPointF(378, 68)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(378, 68), Area().mapToGlobal(QPointF(378, 68)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&Area(), &press);
        QApplication::sendEvent(&Area(), &release);
        QVERIFY(Child<TPlotExplorer>("PlotExplorer").Overlaid()); // pinned
        // The scrubber marks the point of each curve at its step, on the
        // area as it is once the bar shows (plotted again if it shrank).
        Trigger("Counterscrubber1");
        QTest::qWait(400);
        Settle();
        const int middle = int(std::nearbyint((Plot().height() - 1) / 2.0));
        QCOMPARE(Area().Markers().size(), std::size_t(2));
        QCOMPARE(Area().Markers()[1], QPoint(378, middle));
        QVERIFY(Child<QLabel>("CounterReadout").text().contains("\nb: X = 0.8   Y = 0   colour 0, 255, 255"));
        // A play draws every curve up to its step.
        Child<QComboBox>("CounterSweep").setCurrentText(QStringLiteral("1 s"));
        Child<QPushButton>("CounterPlay").click();
        auto& scrubber = Child<TCounterScrubber>("CounterScrubber");
        QVERIFY(QTest::qWaitFor([&] { return !scrubber.Playing(); }, 5000));
        QVERIFY(!Area().Stale());
        Area().SetMarkers({});
        const QImage played = Area().grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY2(PixelsOf(played, Red) > 300, qPrintable(QString::number(PixelsOf(played, Red))));
        QVERIFY(PixelsOf(played, Cyan) > 300);
    }

    // A slider for each line of one number: a move writes the line's number
    // and plots at once; a drag is one step of Undo; moves faster than the
    // plots show the last.
    void slidersWriteTheNumberAndPlotAtOnce()
    {
        const std::vector<std::string> model = {"a: 0.5 {0..1}", "X: a*Cos(C/10)", "Y: a*Sin(C/10)", "Red: 255",
                                                "b: 3"};
        Start(model, 62, 2000);
        Trigger("Parameters1");
        auto& panel = Child<TParametersPanel>("ParametersPanel");
        QVERIFY(panel.isVisible());
        QCOMPARE(panel.Parameters().size(), std::size_t(3)); // a, Red and b
        QCOMPARE(panel.Parameters()[1].Name, "Red");
        QSlider& a = panel.Slider(0);
        QCOMPARE(a.value(), 500);
        QCOMPARE(panel.Slider(2).value(), 500); // b about its value, from 0 to 6

        a.triggerAction(QAbstractSlider::SliderPageStepAdd);
        Settle();
        QCOMPARE(Line(0), QStringLiteral("a: 0.55 {0..1}"));
        std::vector<std::string> moved = model;
        moved[0] = "a: 0.55 {0..1}";
        QCOMPARE(Plot(), Expected(moved, 62, 2000));
        QVERIFY(Form->windowTitle().endsWith('*')); // unsaved

        a.setSliderDown(true);
        for (const int position : {600, 650, 700, 800})
            a.setValue(position);
        a.setSliderDown(false);
        Settle();
        QCOMPARE(Line(0), QStringLiteral("a: 0.8 {0..1}"));
        moved[0] = "a: 0.8 {0..1}";
        QCOMPARE(Plot(), Expected(moved, 62, 2000));
        QCOMPARE(a.value(), 800); // the rebuild left the slider where it was

        QPlainTextEdit& editor = *Child<TkvEquationMemo>("kvEquationMemo1").Editor();
        editor.undo();
        QCOMPARE(Line(0), QStringLiteral("a: 0.55 {0..1}"));
        editor.undo();
        QCOMPARE(Line(0), QStringLiteral("a: 0.5 {0..1}"));

        // The default range stays while the slider drives its value.
        QSlider& b = panel.Slider(2);
        b.triggerAction(QAbstractSlider::SliderToMaximum);
        Settle();
        QCOMPARE(Line(4), QStringLiteral("b: 6"));
        QCOMPARE(b.value(), 1000);
    }

    // Extremes plots the model, then pins and lists each extreme, refined
    // between the steps to its closed form.
    void extremesArePinnedAndListed()
    {
        const std::vector<std::string> model = {"X: Sin(C)", "Y: (C-1)^2/40", "Red: 255"};
        Start(model, 6.28L, 9);
        QVERIFY(!Child<TPlotExplorer>("PlotExplorer").Overlaid());
        Trigger("Extremes1");
        auto& list = Form->findChild<TfmExtremes*>("fmExtremes")->List();
        QVERIFY(list.isVisible());
        QCOMPARE(list.topLevelItemCount(), 4);
        QCOMPARE(list.topLevelItem(1)->text(0), QStringLiteral("X largest"));
        QCOMPARE(list.topLevelItem(1)->text(1), QStringLiteral("1"));
        QVERIFY2(list.topLevelItem(1)->text(2).startsWith("1.570796326"), qPrintable(list.topLevelItem(1)->text(2)));
        QCOMPARE(list.topLevelItem(2)->text(0), QStringLiteral("Y smallest"));
        QCOMPARE(list.topLevelItem(2)->text(1), QStringLiteral("0"));
        QVERIFY(Child<TPlotExplorer>("PlotExplorer").Overlaid()); // pinned
        QVERIFY(Dialogs->Errors.isEmpty());
    }

    // The option lifts the pen at a point that faults and goes on; the status
    // line says how many points faulted and where the first did.
    void carryingOnPastFaultsDrawsBothHalvesAndReports()
    {
        const std::vector<std::string> model = {"X: C/50-1", "Y: Ln(C-50)/5", "Red: 255"};
        Start(model, 100, 101);
        QCOMPARE(Dialogs->Errors, QStringList{"Floating point division by zero."});
        QCOMPARE(Dialogs->ErrorPlaces, QStringList{"in \"Y\" at C = 50"});
        Trigger("Carryonpastfaults1");
        QCOMPARE(Dialogs->Errors.size(), 1);
        QCOMPARE(Form->statusBar()->currentMessage(),
                 QStringLiteral("1 point faulted and was left out; the first: Floating point division by zero in "
                                "\"Y\" at C = 50"));
        const QImage plot = Plot();
        QVERIFY(PixelsOf(plot.copy(0, 0, 205, 136), Red) > 100);
        QVERIFY(PixelsOf(plot.copy(215, 0, 206, 136), Red) > 100);
    }

    // Off, the plot is kvmath's; on, the same segments painted smooth, and so
    // the copy and the pictures exported.
    void smoothLinesPaintTheScreenCopyAndPictures()
    {
        const std::vector<std::string> model = {"X: 0.9*Cos(C/10)", "Y: 0.9*Sin(C/7)", "Red: 255"};
        Start(model, 600, 1200);
        const QImage aliased = Expected(model, 600, 1200);
        QCOMPARE(Plot(), aliased);
        QCOMPARE(BlendedPixels(Plot(), Red), 0);
        Trigger("Smoothlines1");
        const QImage smooth = Plot();
        QVERIFY(smooth != aliased);
        QVERIFY(BlendedPixels(smooth, Red) > 1000);
        Child<QAction>("Copyplot1").trigger();
        QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), smooth);
        Dialogs->ExportPaths = {Path("shown.png"), Path("large.png")};
        Dialogs->PictureSizes = {TFormDialogs::TPictureSize{842, 272}};
        Trigger("Exportplot1");
        QCOMPARE(QImage(QString::fromStdString(Path("shown.png"))).convertToFormat(QImage::Format_RGB32), smooth);
        Trigger("Exportplotsize1");
        const QImage large(QString::fromStdString(Path("large.png")));
        QCOMPARE(large.size(), QSize(842, 272));
        QVERIFY(BlendedPixels(large.convertToFormat(QImage::Format_RGB32), Red) > 2000);
        Trigger("Smoothlines1");
        QCOMPARE(Plot(), aliased);
    }
};

} // namespace kv

QTEST_MAIN(kv::CurveCommandsTest)
#include "CurveCommandsTest.moc"
