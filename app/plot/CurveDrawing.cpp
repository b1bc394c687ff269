#include "app/plot/CurveDrawing.h"

#include "app/document/MathModel.h"
#include "app/plot/Canvas.h"
#include "app/plot/PointObserver.h"

namespace kv {

TCurveDrawing::TCurveDrawing(TkvMathEvaluator& evaluator, TMathModel& model, TCanvas& canvas,
                             TPointObserver* observer)
    : FCanvas(canvas), FObserver(observer), FCurve(evaluator, model, canvas.ClientWidth(), canvas.ClientHeight()),
      FPoints(model.CounterResolution()), FCounter(model.CounterStart)
{
}

void TCurveDrawing::DrawNext()
{
    TMathModel& model = FCurve.Model();
    model.Counter = FCounter;
    const uint32_t colour = FCurve.Colour();
    FCanvas.SetPenColor(static_cast<int32_t>(colour));
    const TCurvePosition p = FCurve.Position();
    FCanvas.ModelPoint(FCounter, p.X, p.Y);
    const bool penDown = FDrawn != 0 && colour != 0;
    if (penDown)
        FCanvas.LineTo(p.PixelX, p.PixelY);
    else
        FCanvas.MoveTo(p.PixelX, p.PixelY);
    if (FObserver)
        FObserver->Point({FDrawn + 1, FCounter, p.X, p.Y, p.PixelX, p.PixelY, static_cast<int32_t>(colour), penDown});
    FCounter = FCurve.NextCounter(FCounter);
    model.Counter = FCounter;
    ++FDrawn;
}

} // namespace kv
