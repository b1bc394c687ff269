#pragma once

#include <cstdint>
#include <string>

namespace kv {

class TCanvas;
class TkvMathEvaluator;
class TMathModel;
class TPointObserver;
struct TPlotFaults;
struct TPlotProgress;

// Draws the model's curves: the counter C runs from CounterStart to CounterEnd in
// CounterResolution points; at each point the equations X and Y give the
// position and Red, Green and Blue the colour of the segment that ends there.
// The main curve is drawn first, then each further curve (X.name, Y.name,
// Red.name, ...) in the order its X line stands, each with the counter run
// from its start again, by the same rules (see FindCurves).
// Failures raise errors (Exception and its descendants) with the messages the
// error box shows, fixed texts of the system; what was drawn before stays drawn.
// With a progress, the run counts its points there and, when asked to cancel,
// stops before the next point without an error, keeping what it drew.
// With an observer, each point is told to it as it is drawn.
// With more than one thread, the points are evaluated on that many threads
// and drawn on this one, with the same outcome, when the model allows it
// (see PlotsOnThreads), as many as its points keep busy (see PlotThreads);
// otherwise, and with 1, on this thread alone.
// With faults, the run carries on past a point whose evaluation raises an
// error: the point is left out, the pen lifts, and the first such error and
// how many points raised one are kept there (see TCurveDrawing).
void DrawGraphic(TkvMathEvaluator& evaluator, TMathModel& model, TCanvas& canvas, TPlotProgress* progress = nullptr,
                 TPointObserver* observer = nullptr, int32_t threads = 1, TPlotFaults* faults = nullptr);

// Why a plot of the model draws nothing though it raises no error, as a hint
// for the user ("resolution below 1: nothing to plot"); empty when it draws.
std::string NothingToPlot(const TkvMathEvaluator& evaluator, const TMathModel& model);

} // namespace kv
