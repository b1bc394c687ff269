// A parameter's slider driving the plot at 100,000 points, as the window runs
// it: each move writes the line's number, and the curve is plotted again on
// every core and shown. Frames per second are the moves whose plot was shown;
// the window's thread is busy only for its part of each (the edit, the
// rebuild, the start of the plot, the picture shown), measured from the event
// loop's wakes to its sleeps: the rest of the frame it waits for the plot and
// stays alive. With smooth lines (1) and without (0).
#include "app/gui/MainWindow.h"
#include "app/gui/ParametersPanel.h"
#include "kvMath/editor/EquationMemo.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace kv {

namespace {

constexpr int Points = 100000;

// The window's thread's busy spans: from each wake of the event loop to its next sleep.
class TBusyClock {
public:
    TBusyClock()
    {
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] { FSpan.start(); });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { Slept(); });
    }
    void Reset()
    {
        Busy = 0;
        Longest = 0;
    }
    void Slept()
    {
        if (!FSpan.isValid())
            return;
        const qint64 span = FSpan.nsecsElapsed();
        Busy += span;
        Longest = std::max(Longest, span);
        FSpan.invalidate();
    }
    qint64 Busy = 0;
    qint64 Longest = 0;

private:
    QElapsedTimer FSpan;
};

void WaitForPlot(TForm1& form)
{
    QCoreApplication::processEvents();
    while (form.PlotRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
}

void SliderDrag(benchmark::State& state)
{
    TForm1 form;
    form.show();
    auto* editor = form.findChild<TkvEquationMemo*>(QStringLiteral("kvEquationMemo1"));
    editor->Editor()->setPlainText(QStringLiteral("a: 0.5 {0..1}\nX: a*Cos(C/100)+0.3*Sin(C/7)\n"
                                                  "Y: Sin(C/130)*Cos(a*C/50)\nRed: 255*Abs(Sin(C/900))\nGreen: 128\n"
                                                  "Blue: 255"));
    form.findChild<QLineEdit*>(QStringLiteral("edCounterEnd"))->setText(QString::number(Points - 1));
    form.findChild<QLineEdit*>(QStringLiteral("edCounterResolution"))->setText(QString::number(Points));
    if (state.range(0))
        form.findChild<QAction*>(QStringLiteral("Smoothlines1"))->trigger();
    form.findChild<QPushButton*>(QStringLiteral("btGraphic"))->click();
    WaitForPlot(form);
    form.findChild<QAction*>(QStringLiteral("Parameters1"))->trigger();
    QSlider& slider = form.findChild<TParametersPanel*>(QStringLiteral("ParametersPanel"))->Slider(0);
    TBusyClock clock;
    qint64 busy = 0, longest = 0;
    int step = 1;
    for (auto _ : state) {
        if (slider.value() == slider.maximum() || slider.value() == slider.minimum())
            step = -step;
        clock.Reset();
        slider.triggerAction(step > 0 ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub);
        WaitForPlot(form);
        clock.Slept();
        busy += clock.Busy;
        longest = std::max(longest, clock.Longest);
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["window_busy_ms_per_frame"] = static_cast<double>(busy) / frames / 1e6;
    state.counters["longest_busy_ms"] = static_cast<double>(longest) / 1e6;
    state.counters["points"] = Points;
}

} // namespace

BENCHMARK(SliderDrag)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace kv

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
