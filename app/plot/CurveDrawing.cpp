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
    DrawCurvePoint(FCanvas, FObserver, FDrawn, FCounter, colour, p);
    FCounter = FCurve.NextCounter(FCounter);
    model.Counter = FCounter;
    ++FDrawn;
}

void DrawCurvePoint(TCanvas& canvas, TPointObserver* observer, int32_t drawn, long double counter, uint32_t colour,
                    const TCurvePosition& p)
{
    canvas.ModelPoint(counter, p.X, p.Y, p.Column, p.Row);
    if (PenDown(drawn, colour))
        canvas.LineTo(p.PixelX, p.PixelY);
    else
        canvas.MoveTo(p.PixelX, p.PixelY);
    if (observer)
        TellDrawnPoint(*observer, drawn, counter, colour, p);
}

void TellDrawnPoint(TPointObserver& observer, int32_t drawn, long double counter, uint32_t colour,
                    const TCurvePosition& p)
{
    observer.Point(
        {drawn + 1, counter, p.X, p.Y, p.PixelX, p.PixelY, static_cast<int32_t>(colour), PenDown(drawn, colour)});
}

} // namespace kv
