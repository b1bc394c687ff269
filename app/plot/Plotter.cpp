#include "app/plot/Plotter.h"

#include "app/document/MathModel.h"
#include "app/plot/Canvas.h"
#include "kvMath/evaluator/Evaluator.h"
#include "kvMath/fpu/FloatingPoint.h"

#include <cmath>

namespace {

// The plotter's own arithmetic follows the engine's convention: a fault of the
// operation that produced v ends the run.
long double Checked(long double v)
{
    Fpu::Settle(v);
    Fpu::Check();
    return v;
}

// Nearest integer, ties to even, into the signed 32-bit range.
int32_t RoundChecked(long double v)
{
    const long double r = std::nearbyint(v);
    if (!Fpu::FitsInt32(r))
        throw EInvalidOp();
    return static_cast<int32_t>(r);
}

// An equation's rounded value scaled into its colour byte, with 32-bit wrap-around.
uint32_t ColourPart(TEquation* equation, uint32_t scale)
{
    return equation ? static_cast<uint32_t>(RoundChecked(equation->EvaluateReal())) * scale : 0u;
}

} // namespace

void DrawGraphic(TkvMathEvaluator& evaluator, TMathModel& model, TCanvas& canvas)
{
    TEquations& equations = evaluator.Equations();
    if (equations.Count() == 0)
        return;
    canvas.FillBackground();
    for (int i = 0; i < equations.Count(); ++i) {
        if (!equations.Items(i)->Build())
            throw Exception("Equations are not valid");
    }
    TEquation* x = equations.Items(equations.IndexOf("X"));
    TEquation* y = equations.Items(equations.IndexOf("Y"));
    TEquation* red = equations.Items(equations.IndexOf("Red"));
    TEquation* green = equations.Items(equations.IndexOf("Green"));
    TEquation* blue = equations.Items(equations.IndexOf("Blue"));
    if (!x)
        throw Exception("\"X\" function not defined");
    if (!y)
        throw Exception("\"Y\" function not defined");
    if (!red && !green && !blue)
        throw Exception("\"RED\",\"GREEN\" and \"BLUE\" not defined");

    Fpu::ClearIfSet();
    const int32_t points = model.CounterResolution();
    const long double step = Checked((model.CounterEnd - model.CounterStart) / (points - 1.0L));
    model.Counter = model.CounterStart;
    const long double xScale = Checked((canvas.ClientWidth() - 1.0L) / Checked(model.XAxisEnd - model.XAxisStart));
    const long double yScale = Checked((canvas.ClientHeight() - 1.0L) / Checked(model.YAxisEnd - model.YAxisStart));
    for (int32_t point = 1; point <= points; ++point) {
        const uint32_t colour = ColourPart(red, 1u) + ColourPart(green, 256u) + ColourPart(blue, 65536u);
        canvas.SetPenColor(static_cast<int32_t>(colour));
        const long double vx = x->EvaluateReal();
        const long double vy = y->EvaluateReal();
        const int32_t px = RoundChecked(Checked(Checked(vx - model.XAxisStart) * xScale));
        const int32_t py = RoundChecked(Checked(Checked(model.YAxisEnd - vy) * yScale));
        if (point == 1 || colour == 0)
            canvas.MoveTo(px, py);
        else
            canvas.LineTo(px, py);
        model.Counter = Checked(model.Counter + step);
    }
}
