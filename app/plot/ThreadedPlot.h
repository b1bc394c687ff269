#pragma once

#include <cstdint>

namespace kv {

class TCanvas;
class TkvMathEvaluator;
class TMathModel;
class TPointObserver;
struct TPlotProgress;

// The most threads a plot is given, and how many it takes by default: the
// machine's cores (1 when unknown).
constexpr int32_t MostPlotThreads = 256;
int32_t MachineCores();

// Whether the model's points may be evaluated on several threads at once and
// come out as one thread computes them: an evaluator bound to the document as
// a TBoundModel is, with nothing of the host's, and no equation that calls
// Rand (whose one sequence would be drawn in another order). Asked of built
// equations.
bool PlotsOnThreads(const TkvMathEvaluator& evaluator, const TMathModel& model);

// The plot's points after its set-up (the equations built, the canvas
// cleared, the run's start told), evaluated in chunks by threads that each
// hold a twin of the model, and drawn here in counter order: the canvas, the
// observer, the progress, the first error with the drawing before it, a
// cancel and the document's Counter afterwards are those of one thread.
void DrawOnThreads(const TkvMathEvaluator& evaluator, TMathModel& model, TCanvas& canvas, TPlotProgress* progress,
                   TPointObserver* observer, int32_t threads);

} // namespace kv
