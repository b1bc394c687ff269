// The plot on one thread and on two: DrawGraphic over ten million points of
// the four-equation model into an image canvas, wall-clock time, the threads
// free to take every core. Both must draw the same image.
#include "PlotModel.h"

#include "app/plot/ImageCanvas.h"
#include "app/plot/Plotter.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace kv {

namespace {

constexpr int32_t Points = 10000000;
constexpr int32_t Width = 640;
constexpr int32_t Height = 480;

TImageCanvas Plotted(int32_t threads)
{
    TPlotModel plot(Points);
    TImageCanvas canvas(Width, Height);
    DrawGraphic(plot.Evaluator, plot.Document, canvas, nullptr, nullptr, threads);
    return canvas;
}

void PlotOnThreads(benchmark::State& state)
{
    const auto threads = static_cast<int32_t>(state.range(0));
    TPlotModel plot(Points);
    TImageCanvas canvas(Width, Height);
    for (auto _ : state)
        DrawGraphic(plot.Evaluator, plot.Document, canvas, nullptr, nullptr, threads);
    if (threads > 1) {
        const TImageCanvas one = Plotted(1);
        if (!std::equal(one.Pixels(), one.Pixels() + Width * Height, canvas.Pixels()))
            state.SkipWithError("the threads drew another image than one thread");
    }
    state.counters["points"] = Points;
}

BENCHMARK(PlotOnThreads)->Name("plot/threads")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

} // namespace kv
