#include "app/plot/CurveDrawing.h"

#include "app/document/MathModel.h"
#include "app/plot/Canvas.h"

TCurveDrawing::TCurveDrawing(TkvMathEvaluator& evaluator, TMathModel& model, TCanvas& canvas)
    : FCanvas(canvas), FCurve(evaluator, model, canvas.ClientWidth(), canvas.ClientHeight()),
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
    if (FDrawn == 0 || colour == 0)
        FCanvas.MoveTo(p.PixelX, p.PixelY);
    else
        FCanvas.LineTo(p.PixelX, p.PixelY);
    FCounter = FCurve.NextCounter(FCounter);
    model.Counter = FCounter;
    ++FDrawn;
}
