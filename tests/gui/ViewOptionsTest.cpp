// The View menu's options, driven through their actions and widgets: the
// counter scrubber (marking the point at a step, its readout, play and pause,
// its errors in the status bar) and plotting after each change (once per
// change, cancelling a running plot). Off, neither changes the window.
#include "MainWindowFixture.h"

#include "app/gui/CounterScrubber.h"
#include "app/gui/MainWindow.h"
#include "app/gui/PlotArea.h"
#include "app/gui/PlotRunner.h"
#include "kvMath/editor/EquationMemo.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace kv {

namespace {

// From (0, 0) at step 0 down to the right: the step k at (k/100, -k/100).
const std::vector<std::string> SlopeModel = {"X: C/100", "Y: -C/100", "Red: 255"};
// The Y equation fails at C = 50 only.
const std::vector<std::string> PoleModel = {"X: C/100", "Y: 1/(C-50)", "Red: 255"};
// A plot that runs for minutes unless cancelled.
const std::vector<std::string> LongModel = {"X: Sin(C)", "Y: Cos(C)", "Red: 255"};
constexpr const char* LongResolution = "50000000";

const QRgb White = qRgb(255, 255, 255);
const QRgb Red = qRgb(255, 0, 0);

} // namespace

class ViewOptionsTest : public QObject, TWindowUnderTest {
    Q_OBJECT

private:
    QAction& Action(const char* name) const { return Child<QAction>(name); }
    TPlotArea& PlotArea() const { return Child<TPlotArea>("PaintBox1"); }
    TCounterScrubber& Scrubber() const { return Child<TCounterScrubber>("CounterScrubber"); }
    QSlider& Slider() const { return Child<QSlider>("CounterSlider"); }
    QPushButton& PlayButton() const { return Child<QPushButton>("CounterPlay"); }
    QString Readout() const { return Child<QLabel>("CounterReadout").text(); }
    QLineEdit& Field(const char* name) const { return Child<QLineEdit>(name); }
    TPlotRunner& Runner() const { return *Form->findChild<TPlotRunner*>(); }
    QStatusBar* StatusBar() const { return Form->findChild<QStatusBar*>(); }
    QString Status() const { return StatusBar() ? StatusBar()->currentMessage() : QString(); }
    QImage Shown() const { return PlotArea().grab().toImage().convertToFormat(QImage::Format_RGB32); }

    void SetText(const std::vector<std::string>& lines)
    {
        QStringList text;
        for (const std::string& line : lines)
            text << QString::fromStdString(line);
        Child<TkvEquationMemo>("kvEquationMemo1").Editor()->setPlainText(text.join('\n'));
    }

    void PlotNow(const std::vector<std::string>& lines)
    {
        SetText(lines);
        Child<QPushButton>("btGraphic").click();
        WaitForPlot(*Form);
    }

    void ShowScrubber()
    {
        Action("Counterscrubber1").trigger();
        QVERIFY(Scrubber().isVisible());
    }

    // Play at the pace of the sweep offered with this text.
    void PlayIn(const char* sweep)
    {
        auto& sweeps = Child<QComboBox>("CounterSweep");
        sweeps.setCurrentIndex(sweeps.findText(QString::fromLatin1(sweep)));
        QCOMPARE(sweeps.currentText(), QString::fromLatin1(sweep));
        PlayButton().click();
    }

private slots:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    // Off by default; on, the scrubber shows under the plot area and the window
    // grows by it, the plot area keeping its size; off again, as before. The
    // status bar, where the readout and the automatic plots report, is always there.
    void theOptionsAreOffAndTheWindowKeepsItsPlotArea()
    {
        ShowWindow();
        QVERIFY(!Action("Counterscrubber1").isChecked());
        QVERIFY(!Action("Plotaftereachchange1").isChecked());
        QVERIFY(Scrubber().isHidden());
        QVERIFY(StatusBar() && StatusBar()->isVisible());
        const QSize window = Form->size();
        QCOMPARE(PlotArea().size(), TPlotArea::DesignSize);

        ShowScrubber();
        QCOMPARE(PlotArea().size(), TPlotArea::DesignSize);
        QVERIFY(Form->height() > window.height());
        Action("Plotaftereachchange1").trigger();
        Action("Counterscrubber1").trigger();
        QVERIFY(Scrubber().isHidden());
        QCOMPARE(Form->size(), window);
        Action("Plotaftereachchange1").trigger();
        QVERIFY(StatusBar()->isVisible());
        QCOMPARE(PlotArea().size(), TPlotArea::DesignSize);
        QCOMPARE(Form->size(), window);
        QCOMPARE(Dialogs->Errors, QStringList());
    }

    // The keys move the slider a step, or to either end; each step marks its
    // point with a ring around the curve's own pixel and shows its values.
    void scrubbingMarksThePointAndShowsItsValues()
    {
        ShowWindow();
        PlotNow(SlopeModel);
        const QImage plot = PlotArea().PlotImage();
        ShowScrubber();
        QCOMPARE(Slider().minimum(), 0);
        QCOMPARE(Slider().maximum(), 99);

        struct TCase {
            Qt::Key Key;
            int Step;
            const char* Readout;
            QPoint Pixel;
        };
        const TCase cases[] = {
            {Qt::Key_Home, 0, "C = 0   colour 255, 0, 0\nX = 0   Y = 0", {210, 68}},
            {Qt::Key_Right, 1, "C = 1   colour 255, 0, 0\nX = 0.01   Y = -0.01", {212, 68}},
            {Qt::Key_End, 99, "C = 99   colour 255, 0, 0\nX = 0.99   Y = -0.99", {418, 134}},
            {Qt::Key_Left, 98, "C = 98   colour 255, 0, 0\nX = 0.98   Y = -0.98", {416, 134}},
            {Qt::Key_Home, 0, "C = 0   colour 255, 0, 0\nX = 0   Y = 0", {210, 68}},
        };
        for (const TCase& c : cases) {
            QTest::keyClick(&Slider(), c.Key);
            QCOMPARE(Slider().value(), c.Step);
            QCOMPARE(Readout(), QString::fromLatin1(c.Readout));
            QCOMPARE(PlotArea().Markers(), std::vector<QPoint>{c.Pixel});
            const QImage shown = Shown();
            QCOMPARE(shown.pixel(c.Pixel - QPoint(5, 0)), White); // the ring
            QCOMPARE(shown.pixel(c.Pixel - QPoint(0, 5)), White);
            QCOMPARE(shown.pixel(c.Pixel), plot.pixel(c.Pixel)); // the curve's pixel inside it
        }
        QCOMPARE(plot.pixel(210, 68), Red);
        QCOMPARE(Status(), QString());

        // A new plot with other settings: the slider spans its steps.
        Field("edCounterResolution").setText(QStringLiteral("11"));
        Field("edCounterEnd").setText(QStringLiteral("10"));
        Child<QPushButton>("btGraphic").click();
        WaitForPlot(*Form);
        QCOMPARE(Slider().maximum(), 10);
        QTest::keyClick(&Slider(), Qt::Key_End);
        QCOMPARE(Readout(), QStringLiteral("C = 10   colour 255, 0, 0\nX = 0.1   Y = -0.1"));

        // Hidden, the scrubber leaves the plot unmarked.
        Action("Counterscrubber1").trigger();
        QVERIFY(PlotArea().Markers().empty());
        QCOMPARE(Shown(), PlotArea().PlotImage());
        QCOMPARE(Dialogs->Errors, QStringList());
    }

    // Play draws the curve from Start up to the slider's step and ends at End
    // with the plot's own picture.
    void playDrawsTheCurveUpToTheEnd()
    {
        ShowWindow();
        PlotNow(SlopeModel);
        const QImage plot = PlotArea().PlotImage();
        const int plotLit = LitPixels(plot);
        ShowScrubber();
        PlayIn("1 s");
        QVERIFY(Scrubber().Playing());
        QCOMPARE(PlayButton().text(), QStringLiteral("Pause"));
        QVERIFY(QTest::qWaitFor([this] { return Slider().value() > 0 && Slider().value() < 99; }, 5000));
        const int lit = LitPixels(Shown());
        QVERIFY2(lit > 0 && lit < plotLit, qPrintable(QString::number(lit)));

        QVERIFY(QTest::qWaitFor([this] { return !Scrubber().Playing(); }, 5000));
        QCOMPARE(Slider().value(), 99);
        QCOMPARE(PlayButton().text(), QStringLiteral("Play"));
        QCOMPARE(Readout(), QStringLiteral("C = 99   colour 255, 0, 0\nX = 0.99   Y = -0.99"));
        PlotArea().SetMarkers({});
        QCOMPARE(Shown(), plot);

        // Played again from the end, it starts from Start.
        PlayButton().click();
        QVERIFY(QTest::qWaitFor([this] { return Slider().value() < 50; }, 1000));
        Scrubber().Stop();
        QCOMPARE(Dialogs->Errors, QStringList());
    }

    // Pause keeps the step and the curve drawn so far; Play goes on from
    // there; a key on the slider pauses too.
    // The play draws at the kept plot's pixels: on a scaled screen
    // (ViewOptionsScaledTest) the device's, so the curve fills the area.
    void playDrawsAtTheKeptPlotsPixels()
    {
        ShowWindow();
        PlotNow(SlopeModel);
        ShowScrubber();
        PlayIn("5 s");
        QVERIFY(QTest::qWaitFor([this] { return Slider().value() >= 10; }, 5000));
        PlayButton().click();
        QVERIFY(!Scrubber().Playing());
        QCOMPARE(PlotArea().CurveSize(), PlotArea().PlotImage().size());
        QCOMPARE(Dialogs->Errors, QStringList());
    }

    void pauseKeepsThePosition()
    {
        ShowWindow();
        PlotNow(SlopeModel);
        ShowScrubber();
        PlayIn("5 s");
        QVERIFY(QTest::qWaitFor([this] { return Slider().value() >= 10; }, 5000));
        PlayButton().click();
        QVERIFY(!Scrubber().Playing());
        const int paused = Slider().value();
        QVERIFY(paused < 99);
        const QImage shown = Shown();
        QTest::qWait(300);
        QCOMPARE(Slider().value(), paused);
        QCOMPARE(Shown(), shown);
        QCOMPARE(PlayButton().text(), QStringLiteral("Play"));

        PlayButton().click();
        QVERIFY(QTest::qWaitFor([&] { return Slider().value() > paused; }, 5000));
        QTest::keyClick(&Slider(), Qt::Key_Left);
        QVERIFY(!Scrubber().Playing());
        const int stepped = Slider().value();
        QTest::qWait(200);
        QCOMPARE(Slider().value(), stepped);
        QVERIFY(stepped >= paused);

        // A plot ends the play and shows the whole curve again.
        Child<QPushButton>("btGraphic").click();
        WaitForPlot(*Form);
        QCOMPARE(Slider().value(), stepped);
        PlotArea().SetMarkers({});
        QCOMPARE(Shown(), PlotArea().PlotImage());
        QCOMPARE(Dialogs->Errors, QStringList());
    }

    // The scrubbed point's error goes to the status bar, never to a box; the
    // next good step clears it. A play stops at such a point the same way.
    void anErroringStepShowsItsMessageInTheStatusBar()
    {
        ShowWindow();
        PlotNow(PoleModel);
        QCOMPARE(Dialogs->Errors, QStringList{"Invalid floating point operation."}); // the plot command's own
        Dialogs->Errors.clear();
        ShowScrubber();
        const QString error = QStringLiteral("Invalid floating point operation in \"Y\" at C = 50");

        Slider().setValue(50);
        QCOMPARE(Status(), error);
        QCOMPARE(Readout(), QString());
        QVERIFY(PlotArea().Markers().empty());
        QTest::keyClick(&Slider(), Qt::Key_Right);
        QCOMPARE(Status(), QString());
        QCOMPARE(Readout(), QStringLiteral("C = 51   colour 255, 0, 0\nX = 0.51   Y = 1"));

        QTest::keyClick(&Slider(), Qt::Key_Home);
        PlayIn("1 s");
        QVERIFY(QTest::qWaitFor([this] { return !Scrubber().Playing(); }, 5000));
        QCOMPARE(Status(), error);
        QCOMPARE(Slider().value(), 49);
        QCOMPARE(Dialogs->Errors, QStringList());
    }

    // Each change of a field, and each rebuild after typing, plots once;
    // their errors go to the status bar.
    void plotAfterChangePlotsOncePerChange()
    {
        ShowWindow();
        Child<TkvEquationMemo>("kvEquationMemo1").SetRefreshDelay(50);
        PlotNow(SlopeModel);
        QSignalSpy plots(&Runner(), &TPlotRunner::Finished);

        Field("edXEnd").setText(QStringLiteral("2")); // off: nothing plots
        QTest::qWait(200);
        QCOMPARE(plots.count(), 0);

        Action("Plotaftereachchange1").trigger();
        Field("edXEnd").setText(QStringLiteral("3"));
        QVERIFY(plots.wait(5000));
        QTest::qWait(200);
        QCOMPARE(plots.count(), 1);
        QCOMPARE(Form->MathModel().XAxisEnd, 3.0L);
        TModelFile file(SlopeModel);
        file.Document.XAxisEnd = 3;
        QCOMPARE(PlotArea().PlotImage(), ImageOf(file.Plot()));

        // A rebuild after typing.
        SetText({"X: C/100", "Y: C/100", "Red: 255"});
        QVERIFY(plots.wait(5000));
        QTest::qWait(200);
        QCOMPARE(plots.count(), 2);
        QCOMPARE(Status(), QString());

        // Graphic pressed before the text's own rebuild: that plot shows the
        // change, no second one follows.
        SetText({"X: C/100", "Y: C/50", "Red: 255"});
        Child<QPushButton>("btGraphic").click();
        QVERIFY(plots.wait(5000));
        QTest::qWait(300);
        QCOMPARE(plots.count(), 3);

        // A model half written, a field half typed: told in the status bar.
        SetText({"X: C/100", "Red: 255"});
        QVERIFY(plots.wait(5000));
        QCOMPARE(Status(), QStringLiteral("\"Y\" function not defined"));
        Field("edXEnd").setText(QStringLiteral("3e"));
        QTRY_COMPARE(Status(),
                     QStringLiteral("'3e' is not a valid floating point value in the field \"End\" of Horizontal axis (X)"));
        QTest::qWait(200);
        QCOMPARE(plots.count(), 4);
        // A rebuild that fails plots nothing.
        SetText({"X: C/100", "Y: (", "Red: 255"});
        QTRY_VERIFY(Child<TkvEquationMemo>("kvEquationMemo1").ErrorLine() == 2);
        QTest::qWait(200);
        QCOMPARE(plots.count(), 4);
        QCOMPARE(Dialogs->Errors, QStringList());

        // The Graphic button still reports in a box.
        Field("edXEnd").setText(QStringLiteral("1"));
        QVERIFY(plots.wait(5000));
        SetText({"X: C/100", "Red: 255"});
        Child<QPushButton>("btGraphic").click();
        WaitForPlot(*Form);
        QCOMPARE(Dialogs->Errors, QStringList{"\"Y\" function not defined."});
        Dialogs->Errors.clear();

        // The plot's own edits of the fields plot nothing more: a view made
        // 1:1 from the fields, a view asked for by the wheel.
        SetText(SlopeModel);
        QVERIFY(plots.wait(5000));
        Action("Lockaspect1").trigger();
        QVERIFY(plots.wait(5000));
        QTest::qWait(300);
        const int before = int(plots.count());
        Field("edYEnd").setText(QStringLiteral("2"));
        QVERIFY(plots.wait(5000));
        QTest::qWait(300);
        QCOMPARE(int(plots.count()), before + 1);
        QWheelEvent wheel({100, 40}, PlotArea().mapToGlobal(QPointF(100, 40)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&PlotArea(), &wheel);
        QVERIFY(plots.wait(5000));
        QTest::qWait(300);
        QCOMPARE(int(plots.count()), before + 2);
        QCOMPARE(Dialogs->Errors, QStringList());
    }

    // A change during a long plot cancels it; the new plot follows.
    void plotAfterChangeCancelsARunningPlot()
    {
        ShowWindow();
        SetText(LongModel);
        Field("edCounterResolution").setText(QString::fromLatin1(LongResolution));
        Child<QPushButton>("btGraphic").click();
        QVERIFY(Form->PlotRunning());
        QVERIFY(QTest::qWaitFor([this] { return Runner().Progress().Done > 0; }));
        QSignalSpy plots(&Runner(), &TPlotRunner::Finished);

        Action("Plotaftereachchange1").trigger();
        Field("edCounterResolution").setText(QStringLiteral("100"));
        QVERIFY(QTest::qWaitFor([this, &plots] { return plots.count() == 2 && !Form->PlotRunning(); }, 10000));
        QCOMPARE(Runner().Progress().Done, 100);
        TModelFile file(LongModel);
        QCOMPARE(PlotArea().PlotImage(), ImageOf(file.Plot()));
        QCOMPARE(Dialogs->Errors, QStringList());
    }
};

} // namespace kv

QTEST_MAIN(kv::ViewOptionsTest)
#include "ViewOptionsTest.moc"
