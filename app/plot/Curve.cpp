#include "app/plot/Curve.h"

#include "app/document/MathModel.h"
#include "app/plot/PlotError.h"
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

// Runs a step of the set-up; a fault it raises leaves with the cause as its place.
template <class TStep>
long double InSetUp(const std::string& place, TStep step)
{
    try {
        return step();
    } catch (const EMathError& e) {
        throw EPlotError(e.what(), place);
    }
}

std::string StepPlace(const TMathModel& model)
{
    if (model.CounterResolution() == 1)
        return "in Resolution 1 (a plot needs 2 points to step from Start to End)";
    return "in the counter's step from Start to End";
}

std::string ScalePlace(const std::string& axis, long double start, long double end, int32_t pixels)
{
    if (start == end)
        return "in the " + axis + ", whose Start equals its End";
    if (pixels == 1)
        return "in the " + axis + " of a plot 1 pixel across";
    return "in the scale of the " + axis;
}

} // namespace

TCurve::TCurve(TkvMathEvaluator& evaluator, TMathModel& model, int32_t width, int32_t height) : FModel(model)
{
    TEquations& equations = evaluator.Equations();
    for (int i = 0; i < equations.Count(); ++i) {
        if (!equations.Items(i)->Build())
            throw Exception("Equations are not valid");
    }
    FX = equations.Items(equations.IndexOf("X"));
    FY = equations.Items(equations.IndexOf("Y"));
    FRed = equations.Items(equations.IndexOf("Red"));
    FGreen = equations.Items(equations.IndexOf("Green"));
    FBlue = equations.Items(equations.IndexOf("Blue"));
    if (!FX)
        throw Exception("\"X\" function not defined");
    if (!FY)
        throw Exception("\"Y\" function not defined");
    if (!FRed && !FGreen && !FBlue)
        throw Exception("\"RED\",\"GREEN\" and \"BLUE\" not defined");

    Fpu::ClearIfSet();
    FStep = InSetUp(StepPlace(model), [&] {
        return Checked((model.CounterEnd - model.CounterStart) / (model.CounterResolution() - 1.0L));
    });
    model.Counter = model.CounterStart;
    FXStart = model.XAxisStart;
    FXScale = InSetUp(ScalePlace("horizontal axis (X)", model.XAxisStart, model.XAxisEnd, width), [&] {
        return Checked((width - 1.0L) / Checked(model.XAxisEnd - model.XAxisStart));
    });
    FYEnd = model.YAxisEnd;
    FYScale = InSetUp(ScalePlace("vertical axis (Y)", model.YAxisStart, model.YAxisEnd, height), [&] {
        return Checked((height - 1.0L) / Checked(model.YAxisEnd - model.YAxisStart));
    });
}

uint32_t TCurve::Colour() const
{
    return ColourPart(FModel, FRed, 1u) + ColourPart(FModel, FGreen, 256u) + ColourPart(FModel, FBlue, 65536u);
}

// The pixel arithmetic is left unchecked and its flags are read once; only
// after a fault is it done again checking each operation, so that the first
// one raises.
TCurvePosition TCurve::Position() const
{
    TCurvePosition p;
    p.X = AtPoint(FModel, FX, [this] { return FX->EvaluateReal(); });
    p.Y = AtPoint(FModel, FY, [this] { return FY->EvaluateReal(); });
    AtPoint(FModel, nullptr, [&] {
        const long double fx = (p.X - FXStart) * FXScale;
        const long double fy = (FYEnd - p.Y) * FYScale;
        Fpu::Settle(fx);
        Fpu::Settle(fy);
        if (Fpu::Pending()) {
            Fpu::Clear();
            p.Column = Checked(Checked(p.X - FXStart) * FXScale);
            p.PixelX = RoundChecked(p.Column);
            p.Row = Checked(Checked(FYEnd - p.Y) * FYScale);
            p.PixelY = RoundChecked(p.Row);
            return;
        }
        p.Column = fx;
        p.Row = fy;
        p.PixelX = RoundChecked(fx);
        p.PixelY = RoundChecked(fy);
    });
    return p;
}

long double TCurve::NextCounter(long double counter) const
{
    return AtPoint(FModel, nullptr, [&] { return Checked(counter + FStep); });
}

} // namespace kv
