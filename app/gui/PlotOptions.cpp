/*
 * Turns the plot options into one plotter call: smoothing chooses the canvas the segments go to,
 * carrying on chooses whether faults are gathered.
 */
#include "app/gui/PlotOptions.h"

#include "app/gui/SmoothCanvas.h"
#include "app/plot/ImageCanvas.h"
#include "app/plot/Plotter.h"

namespace kv {

TPlotFaults DrawPicture(TkvMathEvaluator& evaluator, TMathModel& model, TImageCanvas& picture,
                        const TPlotOptions& options, TPlotProgress* progress, TPointObserver* observer,
                        int32_t threads)
{
    TPlotFaults faults;
    // With the option off the plotter gets a null pointer, and the returned faults stay as
    // constructed.
    TPlotFaults* carryOn = options.CarryOnPastFaults ? &faults : nullptr;
    if (!options.SmoothLines) {
        DrawGraphic(evaluator, model, picture, progress, observer, threads, carryOn);
        return faults;
    }
    TSmoothCanvas smooth(picture);
    DrawGraphic(evaluator, model, smooth, progress, observer, threads, carryOn);
    return faults;
}

} // namespace kv
