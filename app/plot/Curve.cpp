#include "app/plot/Curve.h"

#include "app/document/MathModel.h"
#include "app/plot/PlotError.h"
#include "kvMath/evaluator/Evaluator.h"
#include "kvMath/core/Names.h"
#include "kvMath/fpu/FloatingPoint.h"

#include <algorithm>
#include <optional>
#include <string_view>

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

// The first equation of a name, or null.
TEquation* Named(TEquations& equations, const std::string& name) { return equations.Items(equations.IndexOf(name)); }

// The part of a name after "Part.", or none when it is no name of a further curve.
std::optional<std::string> FurtherCurveName(const std::string& name, std::string_view part)
{
    if (name.size() <= part.size() + 1 || name[part.size()] != '.' || !SameText(name.substr(0, part.size()), part))
        return std::nullopt;
    return name.substr(part.size() + 1);
}

// The curve's five equations, or the error of the first one missing; the
// messages for the main curve are the system's fixed texts.
TCurveEquations CurveNamed(TEquations& equations, const std::string& name)
{
    const std::string suffix = name.empty() ? "" : "." + name;
    TCurveEquations curve{name,
                          Named(equations, "X" + suffix),
                          Named(equations, "Y" + suffix),
                          Named(equations, "Red" + suffix),
                          Named(equations, "Green" + suffix),
                          Named(equations, "Blue" + suffix)};
    if (!curve.X)
        throw Exception("\"X" + suffix + "\" function not defined");
    if (!curve.Y)
        throw Exception("\"Y" + suffix + "\" function not defined");
    if (!curve.Red && !curve.Green && !curve.Blue)
        throw Exception("\"RED" + suffix + "\",\"GREEN" + suffix + "\" and \"BLUE" + suffix + "\" not defined");
    return curve;
}

constexpr std::string_view CurveParts[] = {"X", "Y", "Red", "Green", "Blue"};

} // namespace

std::vector<TCurveEquations> FindCurves(TEquations& equations)
{
    std::vector<TCurveEquations> curves = {CurveNamed(equations, "")};
    // The further curves by their X lines; a Y or colour line of a curve
    // without one names the X line it lacks.
    std::vector<std::string> names;
    for (int i = 0; i < equations.Count(); ++i) {
        const std::string& name = equations.Items(i)->Name();
        for (const std::string_view part : CurveParts) {
            const std::optional<std::string> curve = FurtherCurveName(name, part);
            const auto known = [&](const std::string& n) { return SameText(n, *curve); };
            if (!curve || std::any_of(names.begin(), names.end(), known))
                continue;
            if (part != "X" && !Named(equations, "X." + *curve))
                throw Exception("\"X." + *curve + "\" function not defined");
            if (part == "X")
                names.push_back(*curve);
        }
    }
    for (const std::string& name : names)
        curves.push_back(CurveNamed(equations, name));
    return curves;
}

TCurve::TCurve(TkvMathEvaluator& evaluator, TMathModel& model, int32_t width, int32_t height) : FModel(model)
{
    TEquations& equations = evaluator.Equations();
    for (int i = 0; i < equations.Count(); ++i) {
        if (!equations.Items(i)->Build())
            throw Exception("Equations are not valid");
    }
    FCurves = FindCurves(equations);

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

uint32_t TCurve::Colour(int32_t curve) const
{
    const TCurveEquations& c = FCurves[static_cast<std::size_t>(curve)];
    return ColourPart(FModel, c.Red, 1u) + ColourPart(FModel, c.Green, 256u) + ColourPart(FModel, c.Blue, 65536u);
}

// The pixel arithmetic is left unchecked and its flags are read once; only
// after a fault is it done again checking each operation, so that the first
// one raises.
TCurvePosition TCurve::Position(int32_t curve) const
{
    const TCurveEquations& c = FCurves[static_cast<std::size_t>(curve)];
    TCurvePosition p;
    p.X = AtPoint(FModel, c.X, [&c] { return c.X->EvaluateReal(); });
    p.Y = AtPoint(FModel, c.Y, [&c] { return c.Y->EvaluateReal(); });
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
