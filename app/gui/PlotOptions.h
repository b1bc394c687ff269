#pragma once

#include "app/plot/PlotFaults.h"

#include <cstdint>

namespace kv {

class TImageCanvas;
class TkvMathEvaluator;
class TMathModel;
class TPointObserver;
struct TPlotProgress;

// How the window draws its plots, as its View menu sets it; both off by
// default, when a plot is the plotter's as kvmath draws it.
struct TPlotOptions {
    // A point whose evaluation faults is left out and the plot goes on.
    bool CarryOnPastFaults = false;
    // The segments painted anti-aliased instead of by the pixel rule.
    bool SmoothLines = false;
};

// Draws the model on the picture as DrawGraphic does, with what the options
// ask: the same segments painted smooth by Qt's painter (TSmoothCanvas), the
// run carried on past faults. The points left out are returned.
TPlotFaults DrawPicture(TkvMathEvaluator& evaluator, TMathModel& model, TImageCanvas& picture,
                        const TPlotOptions& options, TPlotProgress* progress = nullptr,
                        TPointObserver* observer = nullptr, int32_t threads = 1);

} // namespace kv
