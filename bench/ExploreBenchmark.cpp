// What exploring a plot costs: the nearest-point query over a million drawn
// points, the memory a kept point takes (and a decimated run of ten million),
// the plot with and without the store observing it, and a wheel notch's zoom
// to the next picture on the example model.
#include "app/document/BoundModel.h"
#include "app/explore/PlotView.h"
#include "app/explore/PointStore.h"
#include "app/plot/ImageCanvas.h"
#include "app/plot/Plotter.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace kv {

namespace {

constexpr int32_t Width = 640;
constexpr int32_t Height = 480;

// The example model (examples/lissajous.txt) with its axes.
struct TExampleModel : TBoundModel {
    explicit TExampleModel(int32_t points)
    {
        Document.SetDesignDefaults();
        Document.CounterStart = 0;
        Document.CounterEnd = 600;
        Document.SetCounterResolution(points);
        for (const char* line : {"X: 0.9*Cos(C/10)", "Y: 0.9*Sin(C/7)", "Red: 255*Abs(Sin(C/60))", "Green: 128",
                                 "Blue: 255"})
            Evaluator.Equations().Add(line);
    }
};

// Places over the canvas, half of them on drawn points.
std::vector<std::pair<double, double>> QueryPlaces(const TPointStore& store)
{
    std::mt19937 random(20261216);
    std::uniform_real_distribution<double> x(0, Width - 1), y(0, Height - 1);
    std::uniform_int_distribution<std::size_t> drawn(0, store.Size() - 1);
    std::vector<std::pair<double, double>> places;
    for (int i = 0; i < 1024; ++i) {
        if (i % 2 == 0) {
            const TStoredPoint& p = store.Points()[drawn(random)];
            places.emplace_back(p.PixelX + 0.3, p.PixelY - 0.4);
        } else {
            places.emplace_back(x(random), y(random));
        }
    }
    return places;
}

void NearestQuery(benchmark::State& state)
{
    TExampleModel model(1000000);
    TImageCanvas canvas(Width, Height);
    TPointStore store;
    DrawGraphic(model.Evaluator, model.Document, canvas, nullptr, &store);
    store.Finish();
    const auto places = QueryPlaces(store);
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        const auto& [x, y] = places[i++ % places.size()];
        const auto nearest = store.Nearest(x, y, TPointStore::Margin / 2.0);
        found += nearest.has_value();
        benchmark::DoNotOptimize(nearest);
    }
    state.counters["stored"] = static_cast<double>(store.Size());
    state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}

// Bytes the heap holds now.
double HeapBytes() { return static_cast<double>(mallinfo2().uordblks); }

// Bytes per kept point, a million points kept in full: as the store counts
// them, and as the heap grew.
void MemoryPerPoint(benchmark::State& state)
{
    TExampleModel model(1000000);
    TImageCanvas canvas(Width, Height);
    double heap = 0;
    std::size_t stored = 0, counted = 0;
    for (auto _ : state) {
        const double before = HeapBytes();
        TPointStore store;
        DrawGraphic(model.Evaluator, model.Document, canvas, nullptr, &store);
        store.Finish();
        heap = HeapBytes() - before;
        stored = store.Size();
        counted = store.MemoryBytes();
    }
    state.counters["stored"] = static_cast<double>(stored);
    state.counters["bytes_per_point"] = static_cast<double>(counted) / static_cast<double>(stored);
    state.counters["heap_bytes_per_point"] = heap / static_cast<double>(stored);
}

// Ten million points told to the store as a plot of a full-HD area would,
// without evaluating a model: a dense spiral, or a sweep over every pixel
// (its worst case: two points kept for each).
TDrawnPoint SpiralPoint(int32_t n)
{
    const long double c = n * 1e-4L;
    const long double radius = 0.5L + 0.45L * std::sin(c / 7);
    const long double x = radius * std::cos(c), y = radius * std::sin(c);
    const auto column = static_cast<int32_t>(std::lround(960 + 959 * x));
    const auto row = static_cast<int32_t>(std::lround(540 - 539 * y));
    return {n, c, x, y, column, row, 255, n > 1};
}

TDrawnPoint SweepPoint(int32_t n)
{
    const int32_t x = n % 1920, y = (n / 1920) % 1080;
    return {n, n * 1e-4L, x + 0.0L, y + 0.0L, x, y, 255, n > 1};
}

void DecimatedTenMillion(benchmark::State& state, TDrawnPoint (*point)(int32_t))
{
    constexpr int32_t points = 10000000;
    double heap = 0;
    std::size_t stored = 0, counted = 0;
    for (auto _ : state) {
        const double before = HeapBytes();
        TPointStore store;
        store.BeginRun(points, 1920, 1080);
        for (int32_t n = 1; n <= points; ++n)
            store.Point(point(n));
        const double peak = HeapBytes() - before;
        store.Finish();
        heap = std::max(peak, HeapBytes() - before);
        stored = store.Size();
        counted = store.MemoryBytes();
    }
    state.counters["stored"] = static_cast<double>(stored);
    state.counters["megabytes"] = static_cast<double>(counted) / 1e6;
    state.counters["peak_heap_megabytes"] = heap / 1e6;
}

// The plot of the example model, observed by a store or by nothing.
void Draw(benchmark::State& state, bool observed)
{
    TExampleModel model(100000);
    TImageCanvas canvas(Width, Height);
    TPointStore store;
    for (auto _ : state) {
        DrawGraphic(model.Evaluator, model.Document, canvas, nullptr, observed ? &store : nullptr);
        if (observed)
            store.Finish();
    }
}

// A wheel notch about a place off the centre, to the picture and its kept
// points, as the window does it (without the repaint).
void ZoomToPicture(benchmark::State& state)
{
    TExampleModel model(100000);
    const TAreaSize area{421, 136};
    TPlotView view = TPlotView::Of(model.Document);
    for (auto _ : state) {
        view = ZoomedAbout(view, area, 300, 40, 0.8L);
        model.Document.XAxisStart = view.XStart;
        model.Document.XAxisEnd = view.XEnd;
        model.Document.YAxisStart = view.YStart;
        model.Document.YAxisEnd = view.YEnd;
        TImageCanvas canvas(area.Width, area.Height);
        TPointStore store;
        DrawGraphic(model.Evaluator, model.Document, canvas, nullptr, &store);
        store.Finish();
        benchmark::DoNotOptimize(canvas.Pixels());
        if (view.XEnd - view.XStart < 1e-6L) // zoomed far enough: start again
            view = {-1, 1, -1, 1};
    }
}

BENCHMARK(NearestQuery)->Name("explore/nearest_1e6")->Unit(benchmark::kMicrosecond);
BENCHMARK(MemoryPerPoint)->Name("explore/memory_1e6")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(DecimatedTenMillion, spiral, SpiralPoint)
    ->Name("explore/decimated_1e7_spiral")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(DecimatedTenMillion, every_pixel, SweepPoint)
    ->Name("explore/decimated_1e7_every_pixel")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Draw, unobserved, false)->Name("explore/draw_1e5")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Draw, observed, true)->Name("explore/draw_1e5_observed")->Unit(benchmark::kMillisecond);
BENCHMARK(ZoomToPicture)->Name("explore/zoom_to_picture_1e5")->Unit(benchmark::kMillisecond);

} // namespace

} // namespace kv
