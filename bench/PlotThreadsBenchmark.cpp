// The plot on threads: DrawGraphic of the four-equation model into an image
// canvas on 1, 2, 4, 8 threads and every core, wall-clock time and the CPU
// time of the whole process (every thread's), with a cancellation hook as the
// window and kvmath run it. Every count must draw the image of one thread.
// Then plots of a few points per thread on 2, 4 and every core (8 at least),
// past the plotter's rule of points per thread, against one thread: what a
// thread's set-up costs, which the rule keeps small.
#include "PlotModel.h"

#include "app/plot/CurveDrawing.h"
#include "app/plot/ImageCanvas.h"
#include "app/plot/PlotProgress.h"
#include "app/plot/Plotter.h"
#include "app/plot/ThreadedPlot.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace kv {

namespace {

constexpr int32_t Points = 10000000;
constexpr int32_t Width = 640;
constexpr int32_t Height = 480;

// The model with the hook the hosts give it: the plot's progress asked.
struct TWatchedPlot : TPlotModel {
    explicit TWatchedPlot(int32_t points) : TPlotModel(points)
    {
        Evaluator.OnCancelQuery = [this] { return Progress.CancelRequested(); };
    }
    TPlotProgress Progress;
};

const std::vector<uint32_t>& OneThreadImage()
{
    static const std::vector<uint32_t> pixels = [] {
        TWatchedPlot plot(Points);
        TImageCanvas canvas(Width, Height);
        DrawGraphic(plot.Evaluator, plot.Document, canvas, &plot.Progress, nullptr, 1);
        return std::vector<uint32_t>(canvas.Pixels(), canvas.Pixels() + Width * Height);
    }();
    return pixels;
}

void PlotOnThreads(benchmark::State& state)
{
    const auto threads = static_cast<int32_t>(state.range(0));
    TWatchedPlot plot(Points);
    TImageCanvas canvas(Width, Height);
    for (auto _ : state)
        DrawGraphic(plot.Evaluator, plot.Document, canvas, &plot.Progress, nullptr, threads);
    const std::vector<uint32_t>& one = OneThreadImage();
    if (!std::equal(one.begin(), one.end(), canvas.Pixels()))
        state.SkipWithError("the threads drew another image than one thread");
    state.counters["points"] = Points;
}

void ThreadCounts(benchmark::internal::Benchmark* b)
{
    for (const int32_t threads : {1, 2, 4, 8})
        b->Arg(threads);
    if (MachineCores() > 8)
        b->Arg(MachineCores());
}

// A plot drawn as DrawGraphic draws it, but on the threads whatever its size.
void ForcedThreads(benchmark::State& state)
{
    const auto points = static_cast<int32_t>(state.range(0));
    const auto threads = static_cast<int32_t>(state.range(1));
    TWatchedPlot plot(points);
    TImageCanvas canvas(Width, Height);
    for (auto _ : state) {
        canvas.FillBackground();
        const TCurve curve(plot.Evaluator, plot.Document, Width, Height);
        TCurveDrawing drawing(curve, 0, canvas);
        if (threads > 1) {
            DrawOnThreads(plot.Evaluator, curve, {0, 0}, canvas, &plot.Progress, nullptr, threads, nullptr);
            continue;
        }
        while (!drawing.Finished())
            drawing.DrawNext();
    }
    state.counters["points"] = points;
}

// Each thread count given 500 to 10,000 points per thread (the rule's among them), and one thread the same points.
void PointsPerThread(benchmark::internal::Benchmark* b)
{
    std::set<std::pair<int32_t, int32_t>> runs;
    for (const int32_t perThread : {500, 1000, PointsPerPlotThread, 10000}) {
        for (const int32_t threads : {2, 4, std::max(MachineCores(), 8)}) {
            runs.insert({perThread * threads, 1});
            runs.insert({perThread * threads, threads});
        }
    }
    for (const auto& [points, threads] : runs)
        b->Args({points, threads});
}

BENCHMARK(PlotOnThreads)
    ->Name("plot/threads")
    ->Apply(ThreadCounts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(ForcedThreads)
    ->Name("plot/forced_threads")
    ->Apply(PointsPerThread)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

} // namespace

} // namespace kv
