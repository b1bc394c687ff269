/*
 * Draws a curve point by point: each step evaluates colour and position at the drawing's own
 * counter, hands them to the canvas and observer, then advances the counter. Pen state carries
 * over between steps. Drawings that share a canvas call TakePen before their turn.
 */
#include "app/plot/CurveDrawing.h"

#include "app/document/MathModel.h"
#include "app/plot/Canvas.h"
#include "app/plot/PlotError.h"
#include "app/plot/PlotFaults.h"
#include "app/plot/PointObserver.h"

namespace kv {

TCurveDrawing::TCurveDrawing(const TCurve& curve, int32_t number, TCanvas& canvas, TPointObserver* observer,
                             TPlotFaults* faults)
    : FCurve(curve), FNumber(number), FCanvas(canvas), FObserver(observer), FFaults(faults),
      FPoints(curve.Model().CounterResolution()), FCounter(curve.Model().CounterStart)
{
}

void TCurveDrawing::DrawNext()
{
    TMathModel& model = FCurve.Model();
    model.Counter = FCounter;
    try {
        const uint32_t colour = FCurve.Colour(FNumber);
        FCanvas.SetPenColor(static_cast<int32_t>(colour));
        const TCurvePosition p = FCurve.Position(FNumber);
        // Points left out count too: if point 3 faults, number 2 is followed by 4.
        DrawCurvePoint(FCanvas, FObserver, FNumber, FDrawn + 1, PenDown(FPenLifted, colour), FCounter, colour, p);
        // Cleared even where colour 0 only moved the pen, so the next coloured point draws from
        // here.
        FPenLifted = false;
        FPenX = p.PixelX;
        FPenY = p.PixelY;
    } catch (const EPlotError& e) {
        if (!FFaults)
            throw;
        FFaults->Note(e);
        FPenLifted = true;
    }
    // Outside the try, so a fault here leaves DrawNext even with FFaults set. From 0 to 1 in 5
    // points the step is 0.25 and Counter ends at 1.25.
    FCounter = FCurve.NextCounter(FCounter);
    model.Counter = FCounter;
    ++FDrawn;
}

void TCurveDrawing::TakePen()
{
    // A lifted pen needs no place, since the next point only moves it.
    if (!FPenLifted)
        FCanvas.MoveTo(FPenX, FPenY);
}

void DrawCurvePoint(TCanvas& canvas, TPointObserver* observer, int32_t curve, int32_t number, bool penDown,
                    long double counter, uint32_t colour, const TCurvePosition& p)
{
    canvas.ModelPoint(counter, p.X, p.Y, p.Column, p.Row);
    if (penDown)
        canvas.LineTo(p.PixelX, p.PixelY);
    else
        canvas.MoveTo(p.PixelX, p.PixelY);
    if (observer)
        TellDrawnPoint(*observer, curve, number, penDown, counter, colour, p);
}

void TellDrawnPoint(TPointObserver& observer, int32_t curve, int32_t number, bool penDown, long double counter,
                    uint32_t colour, const TCurvePosition& p)
{
    observer.Point({number, counter, p.X, p.Y, p.PixelX, p.PixelY, static_cast<int32_t>(colour), penDown, curve});
}

} // namespace kv
