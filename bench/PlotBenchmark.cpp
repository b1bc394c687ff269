// The plot end to end: DrawGraphic over a million points of a four-equation
// model into an image canvas, against the same computation written by hand
// (the same 80-bit formulas, rounding and pixel rules, the FPU's flags read
// once per point). Both must draw the same image.
#include "AllocationCounter.h"

#include "PlotModel.h"

#include "app/document/MathModel.h"
#include "app/plot/ImageCanvas.h"
#include "app/plot/Plotter.h"
#include "kvMath/builtins/ComplexMath.h"
#include "kvMath/builtins/RealForms.h"
#include "kvMath/fpu/FloatingPoint.h"
#include "kvMath/kvMath.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace kv {

namespace {

constexpr int32_t Points = 1000000;
constexpr int32_t Width = 640;
constexpr int32_t Height = 480;

// The model as a programmer would write it, with the engine's formulas: a
// quotient of real values is (0 + a·b)/(b·b), |v| the root of v·v.
void HandWritten(const TMathModel& m, TImageCanvas& canvas)
{
    canvas.FillBackground();
    Fpu::ClearIfSet();
    const int32_t points = m.CounterResolution();
    const long double step = (m.CounterEnd - m.CounterStart) / (points - 1.0L);
    const long double xScale = (canvas.ClientWidth() - 1.0L) / (m.XAxisEnd - m.XAxisStart);
    const long double yScale = (canvas.ClientHeight() - 1.0L) / (m.YAxisEnd - m.YAxisStart);
    Fpu::Check();
    long double c = m.CounterStart;
    for (int32_t point = 1; point <= points; ++point) {
        const long double red = 127 + 127 * RealSin(RealQuotient(c, 50));
        const long double green = 255 * RealAbs(RealCos(RealQuotient(c, 80)));
        const long double x = RealSin(c * 3) * RealCos(RealQuotient(c, 7)) * 0.9L;
        const long double y = RealQuotient(RealCos(c * 2), 1.5L + RealSin(RealQuotient(c, 5))) * 0.8L;
        int32_t r = 0, g = 0, px = 0, py = 0;
        const bool fit = Fpu::RoundToInt32(red, r) & Fpu::RoundToInt32(green, g) &
                         Fpu::RoundToInt32((x - m.XAxisStart) * xScale, px) &
                         Fpu::RoundToInt32((m.YAxisEnd - y) * yScale, py);
        if (!fit || Fpu::Pending())
            Fpu::Throw(Fpu::Pending());
        const uint32_t colour = static_cast<uint32_t>(r) + static_cast<uint32_t>(g) * 256u;
        canvas.SetPenColor(static_cast<int32_t>(colour));
        if (point == 1 || colour == 0)
            canvas.MoveTo(px, py);
        else
            canvas.LineTo(px, py);
        c = c + step;
    }
}

bool SameImage(const TImageCanvas& a, const TImageCanvas& b)
{
    return std::equal(a.Pixels(), a.Pixels() + Width * Height, b.Pixels());
}

void PlotDrawGraphic(benchmark::State& state)
{
    TPlotModel plot(Points);
    TImageCanvas canvas(Width, Height);
    for (auto _ : state)
        DrawGraphic(plot.Evaluator, plot.Document, canvas);
    TImageCanvas expected(Width, Height);
    HandWritten(plot.Document, expected);
    if (!SameImage(canvas, expected))
        state.SkipWithError("DrawGraphic and the hand-written loop drew different images");
    state.counters["points"] = Points;
}

void PlotHandWritten(benchmark::State& state)
{
    TPlotModel plot(Points);
    TImageCanvas canvas(Width, Height);
    for (auto _ : state)
        HandWritten(plot.Document, canvas);
    state.counters["points"] = Points;
}

BENCHMARK(PlotDrawGraphic)->Name("plot/draw_graphic")->Unit(benchmark::kMillisecond);
BENCHMARK(PlotHandWritten)->Name("plot/hand_written")->Unit(benchmark::kMillisecond);

} // namespace

} // namespace kv
