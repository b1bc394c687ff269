#include "app/plot/Plotter.h"

#include "app/document/MathModel.h"
#include "app/plot/Canvas.h"
#include "app/plot/PlotError.h"
#include "app/plot/PlotProgress.h"
#include "app/plot/PointObserver.h"
#include "kvMath/core/NumberText.h"
#include "kvMath/evaluator/Evaluator.h"
#include "kvMath/fpu/FloatingPoint.h"

namespace kv {

namespace {

// Runs one step of a point; an error it raises leaves with the point's place.
template <class TStep>
auto AtPoint(const TMathModel& model, const TEquation* equation, TStep step)
{
    try {
        return step();
    } catch (const EPlotError&) {
        throw;
    } catch (const std::exception& e) {
        throw EPlotError(e.what(), PlotPlace(equation ? equation->Name() : std::string(), model.Counter));
    }
}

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
    int32_t rounded;
    if (!Fpu::RoundToInt32(v, rounded)) {
        Fpu::Clear();
        throw EInvalidOp();
    }
    return rounded;
}

// An equation's rounded value scaled into its colour byte, with 32-bit wrap-around.
uint32_t ColourPart(const TMathModel& model, TEquation* equation, uint32_t scale)
{
    if (!equation)
        return 0u;
    return AtPoint(model, equation, [&] { return static_cast<uint32_t>(RoundChecked(equation->EvaluateReal())) * scale; });
}

// Where a point falls on the canvas. The arithmetic is left unchecked and its
// flags are read once; only after a fault is it done again checking each
// operation, so that the first one raises.
struct TPixelMap {
    long double XStart, XScale, YEnd, YScale;

    void Map(long double x, long double y, int32_t& px, int32_t& py) const
    {
        const long double fx = (x - XStart) * XScale;
        const long double fy = (YEnd - y) * YScale;
        Fpu::Settle(fx);
        Fpu::Settle(fy);
        if (Fpu::Pending()) {
            Fpu::Clear();
            px = RoundChecked(Checked(Checked(x - XStart) * XScale));
            py = RoundChecked(Checked(Checked(YEnd - y) * YScale));
            return;
        }
        px = RoundChecked(fx);
        py = RoundChecked(fy);
    }
};

} // namespace

void DrawGraphic(TkvMathEvaluator& evaluator, TMathModel& model, TCanvas& canvas, TPlotProgress* progress,
                 TPointObserver* observer)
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
    const TPixelMap pixels{model.XAxisStart, xScale, model.YAxisEnd, yScale};
    if (progress)
        progress->Points.store(points, std::memory_order_relaxed);
    if (observer)
        observer->BeginRun(points, canvas.ClientWidth(), canvas.ClientHeight());
    for (int32_t point = 1; point <= points; ++point) {
        if (progress && progress->CancelRequested())
            return;
        const uint32_t colour =
            ColourPart(model, red, 1u) + ColourPart(model, green, 256u) + ColourPart(model, blue, 65536u);
        canvas.SetPenColor(static_cast<int32_t>(colour));
        const long double vx = AtPoint(model, x, [x] { return x->EvaluateReal(); });
        const long double vy = AtPoint(model, y, [y] { return y->EvaluateReal(); });
        int32_t px, py;
        AtPoint(model, nullptr, [&] { pixels.Map(vx, vy, px, py); });
        canvas.ModelPoint(model.Counter, vx, vy);
        const bool penDown = point != 1 && colour != 0;
        if (penDown)
            canvas.LineTo(px, py);
        else
            canvas.MoveTo(px, py);
        if (observer)
            observer->Point({point, model.Counter, vx, vy, px, py, static_cast<int32_t>(colour), penDown});
        model.Counter = AtPoint(model, nullptr, [&] { return Checked(model.Counter + step); });
        if (progress)
            progress->Done.store(point, std::memory_order_relaxed);
    }
}

std::string PlotPlace(const std::string& equation, long double counter)
{
    const std::string at = "at C = " + FormatGeneral(counter);
    return equation.empty() ? at : "in \"" + equation + "\" " + at;
}

} // namespace kv
