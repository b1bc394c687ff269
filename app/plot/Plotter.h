#pragma once

namespace kv {

class TCanvas;
class TkvMathEvaluator;
class TMathModel;
class TPointObserver;
struct TPlotProgress;

// Draws the model's curve: the counter C runs from CounterStart to CounterEnd in
// CounterResolution points; at each point the equations X and Y give the
// position and Red, Green and Blue the colour of the segment that ends there.
// Failures raise errors (Exception and its descendants) with the messages the
// error box shows, fixed texts of the system; what was drawn before stays drawn.
// With a progress, the run counts its points there and, when asked to cancel,
// stops before the next point without an error, keeping what it drew.
// With an observer, each point is told to it as it is drawn.
void DrawGraphic(TkvMathEvaluator& evaluator, TMathModel& model, TCanvas& canvas, TPlotProgress* progress = nullptr,
                 TPointObserver* observer = nullptr);

} // namespace kv
