/*
 * Runs a plot: clears the canvas, announces the run, then draws curve after curve, each either on
 * several threads or point by point here. Both ways report to the same progress, observer and
 * fault record. The remaining functions word why nothing is drawn and where an error arose.
 */
#include "app/plot/Plotter.h"

#include "app/document/MathModel.h"
#include "app/plot/Canvas.h"
#include "app/plot/CurveDrawing.h"
#include "app/plot/PlotError.h"
#include "app/plot/PlotProgress.h"
#include "app/plot/PointObserver.h"
#include "app/plot/ThreadedPlot.h"
#include "kvMath/core/NumberText.h"
#include "kvMath/evaluator/Evaluator.h"

#include <algorithm>

namespace kv {

void DrawGraphic(TkvMathEvaluator& evaluator, TMathModel& model, TCanvas& canvas, TPlotProgress* progress,
                 TPointObserver* observer, int32_t threads, TPlotFaults* faults)
{
    // Returns before the background is filled, so an empty model leaves the canvas as it was.
    if (evaluator.Equations().Count() == 0)
        return;
    canvas.FillBackground();
    const TCurve curve(evaluator, model, canvas.ClientWidth(), canvas.ClientHeight());
    // A negative resolution counts as no points; the curves are still announced.
    const int32_t points = std::max(model.CounterResolution(), 0);
    const int64_t all = int64_t{points} * curve.Curves();
    if (progress)
        progress->Points.store(all, std::memory_order_relaxed);
    if (observer)
        observer->BeginRun(all, canvas.ClientWidth(), canvas.ClientHeight());
    threads = PlotThreads(threads, points);
    const bool onThreads = threads > 1 && PlotsOnThreads(evaluator, model);
    for (int32_t number = 0; number < curve.Curves(); ++number) {
        if (progress && progress->CancelRequested())
            return;
        canvas.BeginCurve(number, curve.Name(number));
        if (observer)
            observer->BeginCurve(number, curve.Name(number));
        // Done counts across the whole run: with 100 points a curve, curve 2 starts from 200.
        const TPlotPass pass{number, int64_t{points} * number};
        if (onThreads) {
            // A cancelled threaded curve returns like a finished one; the check at the top of the
            // loop then stops the run before another curve begins.
            DrawOnThreads(evaluator, curve, pass, canvas, progress, observer, threads, faults);
            continue;
        }
        TCurveDrawing drawing(curve, number, canvas, observer, faults);
        while (!drawing.Finished()) {
            if (progress && progress->CancelRequested())
                return;
            drawing.DrawNext();
            if (progress)
                progress->Done.store(pass.DoneBefore + drawing.Drawn(), std::memory_order_relaxed);
        }
    }
}

std::string NothingToPlot(const TkvMathEvaluator& evaluator, const TMathModel& model)
{
    if (evaluator.Equations().Count() == 0)
        return "the model is empty: nothing to plot";
    if (model.CounterResolution() < 1)
        return "resolution below 1: nothing to plot";
    return {};
}

std::string PlotPlace(const std::string& equation, long double counter)
{
    const std::string at = "at C = " + FormatGeneral(counter);
    return equation.empty() ? at : "in \"" + equation + "\" " + at;
}

} // namespace kv
