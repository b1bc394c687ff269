#pragma once

#include "app/plot/PointObserver.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class TkvMathEvaluator;
class TMathModel;
struct TPlotFaults;
struct TPlotProgress;

// Which extreme of a curve, in the order they are listed.
enum class TExtremeKind : uint8_t { XSmallest, XLargest, YSmallest, YLargest };

// One extreme of a curve: the curve (its number, 0 for the main one, and its
// name, empty for the main one), which extreme, and the point where the
// curve reaches it: the counter, X and Y there.
struct TExtreme {
    int32_t Curve = 0;
    std::string CurveName;
    TExtremeKind Kind = TExtremeKind::XSmallest;
    long double Counter = 0;
    long double X = 0;
    long double Y = 0;

    // X or Y, as the kind says.
    long double Value() const;
};

// The equation an extreme is of and which one: "X smallest", "Y.b largest".
std::string ExtremeName(const TExtreme& extreme);

// Watches a plot for its points' extremes: for each curve that draws a point,
// the smallest and largest X and Y, each at the first point (in counter
// order) that reaches it. Points left out as faults are none of its points.
class TExtremeSampler : public TPointObserver {
public:
    void BeginRun(int64_t points, int32_t width, int32_t height) override;
    void BeginCurve(int32_t number, const std::string& name) override;
    void Point(const TDrawnPoint& point) override;

    // Four for each curve with points, in curve order, each curve's in the
    // order of TExtremeKind.
    const std::vector<TExtreme>& Samples() const { return FSamples; }

private:
    std::string FCurveName;
    std::vector<TExtreme> FSamples;
};

// The sampled extremes refined to the precision the curve allows: each
// searched for between the counter's steps beside its sample (within the
// counter's range from Start to End) by golden-section search on the counter,
// the bracket narrowed until no 80-bit counter lies inside it; a point found
// replaces the sample only where it is strictly more extreme, and points that
// fault are never taken. The value is then exact to the last bits; the
// counter, where the curve is flat at its extreme, to about the square root
// of the precision (nine to ten digits). The model is evaluated at the
// document's settings on a plot of that size, as the plot evaluates it; its
// set-up errors are raised. The document's Counter is left as it was.
std::vector<TExtreme> RefineExtremes(TkvMathEvaluator& evaluator, TMathModel& model, int32_t width, int32_t height,
                                     const std::vector<TExtreme>& samples);

// The extremes of every curve of the model as a plot of that size draws it,
// on so many threads, with its progress and carrying on past faults as
// DrawGraphic does: the plot's points sampled, then refined. A cancelled run
// gives what its points so far give.
std::vector<TExtreme> FindExtremes(TkvMathEvaluator& evaluator, TMathModel& model, int32_t width, int32_t height,
                                   TPlotProgress* progress = nullptr, int32_t threads = 1,
                                   TPlotFaults* faults = nullptr);

} // namespace kv
