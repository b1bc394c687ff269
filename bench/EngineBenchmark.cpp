// The engine side by side with the same arithmetic written by hand in C++ (its
// limit) and, for real-valued cases, with muparser (in double precision).
#include "AllocationCounter.h"

#include "app/document/MathModel.h"
#include "app/document/ModelVariables.h"
#include "app/plot/ImageCanvas.h"
#include "app/plot/PlotProgress.h"
#include "app/plot/Plotter.h"
#include "kvMath/builtins/ComplexMath.h"
#include "kvMath/builtins/Functions.h"
#include "kvMath/builtins/Operators.h"
#include "kvMath/fpu/FloatingPoint.h"
#include "kvMath/kvMath.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr std::size_t InputCount = 1024;

// Inputs swept by every case, prepared once: x and y in (0, 1), and nine more
// values per point for the case that uses nine variables.
struct TInputs {
    std::array<long double, InputCount> X, Y;
    std::array<std::array<long double, 9>, InputCount> V;
    TInputs()
    {
        for (std::size_t i = 0; i < InputCount; ++i) {
            X[i] = (static_cast<long double>(i) + 0.5L) / InputCount;
            Y[i] = std::fmod(X[i] * 7.31L, 1.0L);
            for (int k = 0; k < 9; ++k)
                V[i][static_cast<std::size_t>(k)] = X[i] + k;
        }
    }
};
const TInputs Inputs;

// The host variables of a case, for the engine (bound to this storage), for
// muparser (doubles) and for the hand-written code. Setting a point copies only
// what the case reads.
struct TVariablesStorage {
    long double X = 0, Y = 0;
    long double V[9] = {};
    double Xd = 0, Yd = 0;
    double Vd[9] = {};
    bool Nine = false;
    bool Doubles = false;

    void Set(std::size_t i)
    {
        X = Inputs.X[i];
        Y = Inputs.Y[i];
        if (Nine)
            std::copy(Inputs.V[i].begin(), Inputs.V[i].end(), V);
        if (!Doubles)
            return;
        Xd = static_cast<double>(X);
        Yd = static_cast<double>(Y);
        if (Nine)
            std::copy(V, V + 9, Vd);
    }
};

constexpr TComplex Re(long double v) { return TComplex{v, 0.0L}; }

// The hand-written limit: the engine's formulas, and its fault detection (the
// FPU's flags read once per evaluation).
using TNative = TComplex (*)(const TVariablesStorage&);

TComplex Checked(TComplex v)
{
    Fpu::Settle(v);
    Fpu::Check();
    return v;
}

TComplex NativeLiteral(const TVariablesStorage&) { return Re(1); }

TComplex NativePolynomial(const TVariablesStorage& s)
{
    const TComplex x = Re(s.X);
    const TComplex a = ComplexPower(x, Re(3));
    const TComplex b = ComplexProduct(Re(2), ComplexPower(x, Re(2)));
    return ComplexDifference(ComplexSum(ComplexDifference(a, b), ComplexProduct(Re(3), x)), Re(4));
}

TComplex NativeTypical(const TVariablesStorage& s)
{
    const TComplex c = Re(s.X);
    return ComplexSum(ComplexProduct(FnSin(c), FnCos(ComplexProduct(Re(3), c))), ComplexPower(c, Re(2)));
}

TComplex NativeMixed(const TVariablesStorage& s)
{
    const TComplex x = Re(s.X);
    return ComplexDifference(ComplexSum(ComplexProduct(Re(2), x), FnSin(x)), TComplex{0, 1.5L});
}

TComplex NativeTrigonometric(const TVariablesStorage& s)
{
    const TComplex x = Re(s.X), y = Re(s.Y);
    return ComplexSum(ComplexProduct(FnSin(x), FnCos(y)), ComplexExp(ComplexQuotient(FnNeg(x), Re(2))));
}

TComplex NativeNineVariables(const TVariablesStorage& s)
{
    const long double* v = s.V;
    TComplex r = ComplexProduct(Re(v[0]), Re(v[1]));
    r = ComplexSum(r, ComplexProduct(Re(v[2]), Re(v[3])));
    r = ComplexSum(r, ComplexProduct(Re(v[4]), Re(v[5])));
    r = ComplexSum(r, ComplexProduct(Re(v[6]), Re(v[7])));
    return ComplexSum(r, Re(v[8]));
}

TComplex NativeHelper(TComplex u, TComplex v) { return ComplexDifference(ComplexProduct(u, v), u); }

TComplex NativeCalls(const TVariablesStorage& s)
{
    const TComplex x = Re(s.X);
    return ComplexSum(NativeHelper(x, ComplexSum(x, Re(1))), NativeHelper(x, Re(2)));
}

TComplex NativeCondition(const TVariablesStorage& s)
{
    const TComplex x = Re(s.X), y = Re(s.Y);
    const TComplex c = OpOr(OpAnd(OpGreater(x, Re(0.5L)), OpLess(y, Re(0.3L))), OpLess(x, Re(0.1L)));
    return FnIf(c, ComplexProduct(x, Re(2)), ComplexDifference(y, Re(1)));
}

TComplex NativeFault(const TVariablesStorage& s)
{
    const TComplex x = Re(s.X);
    return ComplexQuotient(ComplexDifference(x, x), Re(0));
}

struct TCase {
    const char* Name;
    bool Nine; // reads the nine variables v1 .. v9
    std::vector<const char*> Model; // the last line is the one evaluated
    TNative Native;
    const char* Muparser; // nullptr where the case is not real-valued
    bool Faults;
};

const TCase Cases[] = {
    {"literal", false, {"k: 1"}, NativeLiteral, "1", false}, // the fixed cost of an evaluation
    {"polynomial", false, {"p: x^3-2*x^2+3*x-4"}, NativePolynomial, "x^3-2*x^2+3*x-4", false},
    {"typical_model", false, {"Y: Sin(x)*Cos(3*x)+x^2"}, NativeTypical, "sin(x)*cos(3*x)+x^2", false},
    {"mixed_complex", false, {"z: 2*x+Sin(x)-1.5j"}, NativeMixed, nullptr, false},
    {"trigonometric", false, {"t: Sin(x)*Cos(y)+Exp(-x/2)"}, NativeTrigonometric, "sin(x)*cos(y)+exp(-x/2)", false},
    {"nine_variables", true, {"s: v1*v2+v3*v4+v5*v6+v7*v8+v9"}, NativeNineVariables, "v1*v2+v3*v4+v5*v6+v7*v8+v9", false},
    {"equation_calls", false, {"f(u;v): u*v-u", "g: f(x;x+1)+f(x;2)"}, NativeCalls, "f(x,x+1)+f(x,2)", false},
    {"if_and_or", false, {"w: If(x>0.5 and y<0.3 or x<0.1; x*2; y-1)"}, NativeCondition,
     "(x>0.5 && y<0.3 || x<0.1) ? x*2 : y-1", false},
    {"fault_0_div_0", false, {"q: (x-x)/0"}, NativeFault, nullptr, true},
};

// An evaluator with the case's variables bound and its model built.
struct TEngine {
    TkvMathEvaluator Evaluator;
    TEquation* Equation = nullptr;

    TEngine(const TCase& c, TVariablesStorage& s)
    {
        Evaluator.Variables().Add("x", &s.X, nullptr);
        Evaluator.Variables().Add("y", &s.Y, nullptr);
        for (int k = 0; k < 9; ++k)
            Evaluator.Variables().Add("v" + std::to_string(k + 1), &s.V[k], nullptr);
        for (const char* line : c.Model) {
            Equation = Evaluator.Equations().Add(line);
            if (!Equation->Build())
                throw std::runtime_error(std::string(line) + ": " + Equation->Message());
        }
    }
};

void ReportAllocations(benchmark::State& state, std::size_t before)
{
    const std::size_t allocations = AllocationCount() - before;
    state.counters["allocations"] = static_cast<double>(allocations);
}

// Evaluates once per iteration over the sweep of inputs; an arithmetic fault
// counts as a value.
template <class TEvaluate>
void Sweep(benchmark::State& state, TVariablesStorage& s, TEvaluate evaluate)
{
    std::size_t i = 0;
    long double sink = 0;
    for (auto _ : state) {
        s.Set(i++ % InputCount);
        try {
            sink += evaluate();
        } catch (const EMathError&) {
            Fpu::Clear();
            sink += 1;
        }
    }
    benchmark::DoNotOptimize(sink);
}

void EngineCase(benchmark::State& state, const TCase& c)
{
    TVariablesStorage s;
    s.Nine = c.Nine;
    TEngine engine(c, s);
    const std::size_t before = AllocationCount();
    Sweep(state, s, [&] { return engine.Equation->Evaluate().Real; });
    ReportAllocations(state, before);
}

void NativeCase(benchmark::State& state, const TCase& c)
{
    TVariablesStorage s;
    s.Nine = c.Nine;
    Sweep(state, s, [&] { return Checked(c.Native(s)).Real; });
}

// The same arithmetic without reading the FPU's flags: what fault detection costs.
void NativeUncheckedCase(benchmark::State& state, const TCase& c)
{
    TVariablesStorage s;
    s.Nine = c.Nine;
    Sweep(state, s, [&] {
        const TComplex v = c.Native(s);
        Fpu::Settle(v);
        return v.Real;
    });
}

void DefineMuparser(mu::Parser& parser, TVariablesStorage& s, const char* expression)
{
    parser.DefineVar("x", &s.Xd);
    parser.DefineVar("y", &s.Yd);
    for (int k = 0; k < 9; ++k)
        parser.DefineVar("v" + std::to_string(k + 1), &s.Vd[k]);
    parser.DefineFun("f", [](double u, double v) { return u * v - u; });
    parser.SetExpr(expression);
}

void MuparserCase(benchmark::State& state, const TCase& c)
{
    TVariablesStorage s;
    s.Nine = c.Nine;
    s.Doubles = true;
    mu::Parser parser;
    DefineMuparser(parser, s, c.Muparser);
    Sweep(state, s, [&] { return static_cast<long double>(parser.Eval()); });
}

const char* const TypicalEquation = "Y: Sin(C)*Cos(3*C)+C^2";

void EngineCompile(benchmark::State& state)
{
    TkvMathEvaluator evaluator;
    long double c = 0;
    evaluator.Variables().Add("C", &c, nullptr);
    TEquation* equation = evaluator.Equations().Add(TypicalEquation);
    for (auto _ : state)
        benchmark::DoNotOptimize(equation->Build());
}

void MuparserCompile(benchmark::State& state)
{
    double c = 0;
    for (auto _ : state) {
        mu::Parser parser;
        parser.DefineVar("C", &c);
        parser.SetExpr("sin(C)*cos(3*C)+C^2");
        benchmark::DoNotOptimize(parser.Eval());
    }
}

// The plotter's pattern: five equations per counter value, through EvaluateReal.
const std::vector<std::string> PlotModel = {"X: 0.9*Cos(C/10)", "Y: 0.9*Sin(C/7)", "Red: 255*Abs(Sin(C/60))",
                                            "Green: 128", "Blue: 255"};

struct TPlot {
    TMathModel Document;
    TStringList Lines{PlotModel};
    TkvMathEvaluator Evaluator;
    TEquation* Equations[5];
    TPlot()
    {
        BindModelVariables(Evaluator, Document);
        for (int k = 0; k < 5; ++k) {
            Equations[k] = Evaluator.Equations().Add(PlotModel[static_cast<std::size_t>(k)]);
            Equations[k]->Build();
        }
    }
    long double Point(long double counter)
    {
        Document.Counter = counter;
        long double sum = 0;
        for (TEquation* e : Equations)
            sum += e->EvaluateReal();
        return sum;
    }
};

constexpr int SweepPoints = 1000000;

void PlotSweep(benchmark::State& state)
{
    TPlot plot;
    long double sink = 0;
    const std::size_t before = AllocationCount();
    for (auto _ : state) {
        for (int p = 0; p < SweepPoints; ++p)
            sink += plot.Point(p * 0.001L);
    }
    ReportAllocations(state, before);
    state.counters["points"] = SweepPoints;
    benchmark::DoNotOptimize(sink);
}

void PlotSinglePoint(benchmark::State& state)
{
    TPlot plot;
    long double sink = 0;
    int p = 0;
    for (auto _ : state)
        sink += plot.Point((p++ % SweepPoints) * 0.001L);
    benchmark::DoNotOptimize(sink);
}

constexpr int DrawPoints = 100000;

// The whole plot onto the image canvas, as kvmath draws it; with a progress,
// as the window's plot thread draws it (it counts every point and looks
// whether to stop).
void PlotDraw(benchmark::State& state, bool withProgress)
{
    TPlot plot;
    plot.Document.SetDesignDefaults();
    plot.Document.CounterEnd = 600;
    plot.Document.SetCounterResolution(DrawPoints);
    TImageCanvas canvas(421, 136);
    TPlotProgress progress;
    for (auto _ : state)
        DrawGraphic(plot.Evaluator, plot.Document, canvas, withProgress ? &progress : nullptr);
    state.counters["points"] = DrawPoints;
    benchmark::DoNotOptimize(canvas.Pixel(210, 68));
}

// Instructions of a case's evaluated equation, for the overhead per instruction.
int InstructionCount(const TCase& c)
{
    TVariablesStorage s;
    TEngine engine(c, s);
    int count = 0;
    for (int k = 0; k < engine.Evaluator.Equations().Count(); ++k)
        for (const TInstruction* n = engine.Evaluator.Equations().Items(k)->First(); n; n = n->Next)
            ++count;
    return count;
}

void Register()
{
    for (const TCase& c : Cases) {
        const std::string name = c.Name;
        benchmark::RegisterBenchmark(("engine/" + name).c_str(), EngineCase, c)
            ->Name("engine/" + name + "/instructions:" + std::to_string(InstructionCount(c)));
        benchmark::RegisterBenchmark(("native/" + name).c_str(), NativeCase, c);
        if (!c.Faults)
            benchmark::RegisterBenchmark(("native_unchecked/" + name).c_str(), NativeUncheckedCase, c);
        if (c.Muparser)
            benchmark::RegisterBenchmark(("muparser/" + name).c_str(), MuparserCase, c);
    }
    benchmark::RegisterBenchmark("compile/engine", EngineCompile);
    benchmark::RegisterBenchmark("compile/muparser", MuparserCompile);
    benchmark::RegisterBenchmark("plot/sweep", PlotSweep)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("plot/single_point", PlotSinglePoint);
    benchmark::RegisterBenchmark("plot/draw", PlotDraw, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("plot/draw_with_progress", PlotDraw, true)->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
