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

namespace kv {

void DrawGraphic(TkvMathEvaluator& evaluator, TMathModel& model, TCanvas& canvas, TPlotProgress* progress,
                 TPointObserver* observer, int32_t threads)
{
    if (evaluator.Equations().Count() == 0)
        return;
    canvas.FillBackground();
    TCurveDrawing drawing(evaluator, model, canvas, observer);
    if (progress)
        progress->Points.store(drawing.Points(), std::memory_order_relaxed);
    if (observer)
        observer->BeginRun(drawing.Points(), canvas.ClientWidth(), canvas.ClientHeight());
    threads = PlotThreads(threads, drawing.Points());
    if (threads > 1 && PlotsOnThreads(evaluator, model)) {
        DrawOnThreads(evaluator, drawing.Curve(), canvas, progress, observer, threads);
        return;
    }
    while (!drawing.Finished()) {
        if (progress && progress->CancelRequested())
            return;
        drawing.DrawNext();
        if (progress)
            progress->Done.store(drawing.Drawn(), std::memory_order_relaxed);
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
