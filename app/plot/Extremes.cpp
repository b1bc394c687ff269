#include "app/plot/Extremes.h"

#include "app/document/MathModel.h"
#include "app/plot/Canvas.h"
#include "app/plot/CounterKept.h"
#include "app/plot/Curve.h"
#include "app/plot/PlotError.h"
#include "app/plot/Plotter.h"
#include "kvMath/fpu/FloatingPoint.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv {

namespace {

constexpr TExtremeKind Kinds[] = {TExtremeKind::XSmallest, TExtremeKind::XLargest, TExtremeKind::YSmallest,
                                  TExtremeKind::YLargest};

// The golden section's smaller part, 2 - phi.
constexpr long double Golden = 0.381966011250105151795413165634361882L;
// More than the bracket ever needs to close on 80-bit counters: each step
// keeps 0.618 of it, from a counter step down to one unit in the last place.
constexpr int MostSteps = 400;
// The parts a bracket of two counter steps is sampled in before it is closed on.
constexpr int ScanParts = 64;
// At most the counters a closed bracket still holds.
constexpr int LastCounters = 16;

// What the search makes smallest: the value, or its negative for a largest.
long double Objective(TExtremeKind kind, long double x, long double y)
{
    switch (kind) {
    case TExtremeKind::XSmallest:
        return x;
    case TExtremeKind::XLargest:
        return -x;
    case TExtremeKind::YSmallest:
        return y;
    case TExtremeKind::YLargest:
        return -y;
    }
    return x;
}

// A canvas of that size that keeps nothing: the plot only for its points.
class TNoCanvas : public TCanvas {
public:
    TNoCanvas(int32_t width, int32_t height) : FWidth(width), FHeight(height) {}
    int32_t ClientWidth() const override { return FWidth; }
    int32_t ClientHeight() const override { return FHeight; }
    void FillBackground() override {}
    void SetPenColor(int32_t) override {}
    void MoveTo(int32_t, int32_t) override {}
    void LineTo(int32_t, int32_t) override {}

private:
    int32_t FWidth;
    int32_t FHeight;
};

// One extreme's search on the curve, the best point so far kept in it.
class TSearch {
public:
    TSearch(const TCurve& curve, TExtreme& extreme) : FCurve(curve), FExtreme(extreme)
    {
        FBest = Objective(extreme.Kind, extreme.X, extreme.Y);
    }

    // The extreme in [a, b]: the bracket is first sampled in ScanParts parts,
    // since between two counter steps of a coarse plot the curve may turn more
    // than once and a golden section alone would close on a lesser turn; the
    // golden section then closes on the best sample's neighbourhood.
    void Run(long double a, long double b)
    {
        const long double part = (b - a) / ScanParts;
        int best = 0;
        long double bestValue = std::numeric_limits<long double>::infinity();
        for (int k = 0; k <= ScanParts; ++k) {
            Fpu::ClearIfSet();
            const long double f = At(k == ScanParts ? b : a + k * part);
            if (f < bestValue) {
                bestValue = f;
                best = k;
            }
        }
        Close(best == 0 ? a : a + (best - 1) * part, best >= ScanParts - 1 ? b : a + (best + 1) * part);
    }

private:
    // Golden-section search of [a, b] for the objective's smallest value.
    void Close(long double a, long double b)
    {
        long double x1 = a + Golden * (b - a);
        long double x2 = b - Golden * (b - a);
        Fpu::ClearIfSet();
        long double f1 = At(x1);
        long double f2 = At(x2);
        for (int step = 0; step < MostSteps && a < x1 && x1 < x2 && x2 < b; ++step) {
            if (f1 <= f2) {
                b = x2;
                x2 = x1;
                f2 = f1;
                x1 = a + Golden * (b - a);
                Fpu::ClearIfSet();
                f1 = At(x1);
            } else {
                a = x1;
                x1 = x2;
                f1 = f2;
                x2 = b - Golden * (b - a);
                Fpu::ClearIfSet();
                f2 = At(x2);
            }
        }
        // The section stops where its two inner counters no longer fit apart,
        // a few counters short of the extreme (a minimum at exactly C = 1):
        // those left in the bracket are each asked.
        for (int left = LastCounters; a <= b && left > 0; --left, a = std::nextafter(a, b + 1)) {
            Fpu::ClearIfSet();
            At(a);
        }
    }

    // The objective at counter c, infinite where the point faults; the best kept.
    long double At(long double c)
    {
        TMathModel& model = FCurve.Model();
        model.Counter = c;
        TCurvePosition p;
        try {
            p = FCurve.Position(FExtreme.Curve);
        } catch (const EPlotError&) {
            return std::numeric_limits<long double>::infinity();
        }
        const long double f = Objective(FExtreme.Kind, p.X, p.Y);
        if (f < FBest) {
            FBest = f;
            FExtreme.Counter = c;
            FExtreme.X = p.X;
            FExtreme.Y = p.Y;
        }
        return f;
    }

    const TCurve& FCurve;
    TExtreme& FExtreme;
    long double FBest;
};

} // namespace

long double TExtreme::Value() const
{
    return Kind == TExtremeKind::XSmallest || Kind == TExtremeKind::XLargest ? X : Y;
}

std::string ExtremeName(const TExtreme& extreme)
{
    const bool x = extreme.Kind == TExtremeKind::XSmallest || extreme.Kind == TExtremeKind::XLargest;
    const bool smallest = extreme.Kind == TExtremeKind::XSmallest || extreme.Kind == TExtremeKind::YSmallest;
    return std::string(x ? "X" : "Y") + (extreme.CurveName.empty() ? "" : "." + extreme.CurveName) +
           (smallest ? " smallest" : " largest");
}

void TExtremeSampler::BeginRun(int64_t, int32_t, int32_t)
{
    FCurveName.clear();
    FSamples.clear();
}

void TExtremeSampler::BeginCurve(int32_t, const std::string& name) { FCurveName = name; }

void TExtremeSampler::Point(const TDrawnPoint& point)
{
    if (FSamples.empty() || FSamples.back().Curve != point.Curve) {
        for (const TExtremeKind kind : Kinds)
            FSamples.push_back({point.Curve, FCurveName, kind, point.Counter, point.X, point.Y});
        return;
    }
    for (auto extreme = FSamples.end() - 4; extreme != FSamples.end(); ++extreme) {
        if (Objective(extreme->Kind, point.X, point.Y) < Objective(extreme->Kind, extreme->X, extreme->Y)) {
            extreme->Counter = point.Counter;
            extreme->X = point.X;
            extreme->Y = point.Y;
        }
    }
}

std::vector<TExtreme> RefineExtremes(TkvMathEvaluator& evaluator, TMathModel& model, int32_t width, int32_t height,
                                     const std::vector<TExtreme>& samples)
{
    const TCounterKept kept(model);
    const TCurve curve(evaluator, model, width, height);
    const long double low = std::min(model.CounterStart, model.CounterEnd);
    const long double high = std::max(model.CounterStart, model.CounterEnd);
    const long double step = std::fabs(curve.Step());
    std::vector<TExtreme> extremes = samples;
    for (TExtreme& extreme : extremes) {
        const long double a = std::max(low, extreme.Counter - step);
        const long double b = std::min(high, extreme.Counter + step);
        TSearch(curve, extreme).Run(a, b);
    }
    Fpu::ClearIfSet();
    return extremes;
}

std::vector<TExtreme> FindExtremes(TkvMathEvaluator& evaluator, TMathModel& model, int32_t width, int32_t height,
                                   TPlotProgress* progress, int32_t threads, TPlotFaults* faults)
{
    TNoCanvas canvas(width, height);
    TExtremeSampler sampler;
    DrawGraphic(evaluator, model, canvas, progress, &sampler, threads, faults);
    return RefineExtremes(evaluator, model, width, height, sampler.Samples());
}

} // namespace kv
