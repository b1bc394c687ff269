#pragma once

#include <cstdint>

namespace kv {

class TCanvas;
class TCurve;
class TkvMathEvaluator;
class TMathModel;
class TPointObserver;
struct TPlotFaults;
struct TPlotProgress;

// Which of the model's curves a pass of the counter draws, and how many
// points the passes before it drew (where the progress goes on from).
struct TPlotPass {
    int32_t Curve;
    int64_t DoneBefore;
};

// The most threads a plot is given, and how many it takes by default: the
// machine's cores (1 when unknown).
constexpr int32_t MostPlotThreads = 256;
int32_t MachineCores();

// The points a plot gives each of its threads at least: a thread's set-up
// (its start, its twin of the model, its code made, its end) costs 250 to
// 400 µs of CPU time, a few hundred points of a model of a few sines, so a
// plot takes fewer threads than asked when it has fewer points than this for
// each, and one alone below twice this.
constexpr int32_t PointsPerPlotThread = 4000;
// The threads a plot of that many points takes when given threads (at least 1).
int32_t PlotThreads(int32_t threads, int32_t points);

// Whether the model's points may be evaluated on several threads at once and
// come out as one thread computes them: an evaluator bound to the document as
// a TBoundModel is, with nothing of the host's, and no equation that calls
// Rand (whose one sequence would be drawn in another order). Asked of built
// equations.
bool PlotsOnThreads(const TkvMathEvaluator& evaluator, const TMathModel& model);

// One curve's points after the plot's set-up (the equations built, the curves
// set up on the evaluator's document, the canvas cleared, the run's start
// told), evaluated in chunks by threads that each hold a twin of the model,
// and drawn here in counter order: the canvas, the observer, the progress,
// the points left out as faults (with faults), the first error with the
// drawing before it, a cancel and the document's Counter afterwards are those
// of one thread. On a plain image the threads also lay out the pixels of
// their chunks' segments, which this thread lays in, so that the drawing
// takes little of the run.
void DrawOnThreads(const TkvMathEvaluator& evaluator, const TCurve& curve, TPlotPass pass, TCanvas& canvas,
                   TPlotProgress* progress, TPointObserver* observer, int32_t threads, TPlotFaults* faults);

} // namespace kv
