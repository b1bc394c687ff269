// The engine side by side with the same arithmetic written by hand in C++ (its
// limit) and with its peers: muparser (double precision, real-valued cases)
// and muparserx (complex values in double precision).
#include "AllocationCounter.h"
#include "EngineCases.h"

#include "app/document/MathModel.h"
#include "app/document/BoundModel.h"
#include "app/plot/ImageCanvas.h"
#include "app/plot/PlotProgress.h"
#include "app/plot/Plotter.h"
#include "kvMath/builtins/ComplexMath.h"
#include "kvMath/builtins/Functions.h"
#include "kvMath/builtins/RealForms.h"
#include "kvMath/evaluator/EvaluatorContext.h"
#include "kvMath/fpu/FloatingPoint.h"
#include "kvMath/kvMath.h"

#include <benchmark/benchmark.h>
#include <muParser.h>
#include <muparserx/mpParser.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace kv {

namespace {

using bench::ChainLength;
using bench::InputCount;
using bench::TEngine;

// The host variables of a case, for the engine (bound to this storage), for
// muparser (doubles), muparserx (its values) and for the hand-written code.
// Setting a point copies only what the case reads.
struct TVariablesStorage : bench::TEngineVariables {
    double Xd = 0, Yd = 0;
    double Vd[9] = {};
    mup::Value Xx, Yx;
    mup::Value Vx[9];
    enum { Extended, Doubles, MuparserxValues } Kind = Extended;

    void Set(std::size_t i)
    {
        TEngineVariables::Set(i);
        if (Kind == Extended)
            return;
        Xd = static_cast<double>(X);
        Yd = static_cast<double>(Y);
        if (Nine)
            std::copy(V, V + 9, Vd);
        if (Kind == Doubles)
            return;
        Xx = Xd;
        Yx = Yd;
        if (Nine)
            std::copy(Vd, Vd + 9, Vx);
    }
};

// The hand-written limit: what a programmer writes for the case in 80-bit
// arithmetic, with the engine's formulas where they differ from the obvious
// ones (a quotient of real values is (0 + a·b)/(b·b), a power to an integer
// square-and-multiply), so that it gives the engine's values bit for bit
// (checked before the cases run); and the engine's fault detection, the FPU's
// flags read once per evaluation. Real-valued cases compute on real values;
// the complex case with the complex primitives.
using TNative = long double (*)(const TVariablesStorage&);

long double Checked(long double v)
{
    Fpu::Settle(v);
    Fpu::Check();
    return v;
}

long double NativeLiteral(const TVariablesStorage&) { return 1; }

long double NativePolynomial(const TVariablesStorage& s)
{
    const long double x = s.X;
    return x * (x * x) - 2 * (x * x) + 3 * x - 4;
}

long double NativeTypical(const TVariablesStorage& s)
{
    const long double x = s.X;
    return RealSin(x) * RealCos(3 * x) + x * x;
}

long double NativeMixed(const TVariablesStorage& s)
{
    const TComplex x{s.X, 0};
    return ComplexDifference(ComplexSum(ComplexProduct(TComplex{2, 0}, x), FnSin(x)), TComplex{0, 1.5L}).Real;
}

long double NativeComplexTrigonometric(const TVariablesStorage& s)
{
    const TComplex x{s.X, 0}, y{s.Y, 0}, i{0, 1};
    return ComplexProduct(FnSin(ComplexSum(x, ComplexProduct(y, i))), ComplexExp(ComplexProduct(FnNeg(x), i))).Real;
}

long double NativeTrigonometric(const TVariablesStorage& s)
{
    return RealSin(s.X) * RealCos(s.Y) + std::exp(RealQuotient(-s.X, 2));
}

long double NativeNineVariables(const TVariablesStorage& s)
{
    const long double* v = s.V;
    return v[0] * v[1] + v[2] * v[3] + v[4] * v[5] + v[6] * v[7] + v[8];
}

long double NativeHelper(long double u, long double v) { return u * v - u; }

long double NativeCalls(const TVariablesStorage& s) { return NativeHelper(s.X, s.X + 1) + NativeHelper(s.X, 2); }

long double NativeCondition(const TVariablesStorage& s)
{
    const long double x = s.X, y = s.Y;
    return (x > 0.5L && y < 0.3L) || x < 0.1L ? x * 2 : y - 1;
}

long double NativeFault(const TVariablesStorage& s) { return RealQuotient(s.X - s.X, 0); }

// e0: x, e1: e0+e0, ... e40: e39+e39, each line computed once.
long double NativeChain(const TVariablesStorage& s)
{
    long double e = s.X;
    for (int i = 0; i < ChainLength; ++i)
        e = e + e;
    return e;
}

// The evaluator's paths without generated code: the interpreter's figures.
constexpr uint8_t Interpreted = AllEvaluationPaths & ~epGeneratedCode;

// A case of the engine's (EngineCases.h) with its peers: the same arithmetic
// by hand, muparser's and muparserx's expressions.
struct TCase {
    const bench::TEngineCase& Engine;
    TNative Native;
    const char* Muparser;  // nullptr where the case is not real-valued
    const char* Muparserx; // nullptr where the case has no muparserx expression
};

const TCase Cases[] = {
    {bench::EngineCase("literal"), NativeLiteral, "1", "1"},
    {bench::EngineCase("polynomial"), NativePolynomial, "x^3-2*x^2+3*x-4", "x^3-2*x^2+3*x-4"},
    {bench::EngineCase("typical_model"), NativeTypical, "sin(x)*cos(3*x)+x^2", "sin(x)*cos(3*x)+x^2"},
    {bench::EngineCase("mixed_complex"), NativeMixed, nullptr, "2*x+sin(x)-1.5i"},
    {bench::EngineCase("complex_trigonometric"), NativeComplexTrigonometric, nullptr, "sin(x+y*i)*exp(-x*i)"},
    {bench::EngineCase("trigonometric"), NativeTrigonometric, "sin(x)*cos(y)+exp(-x/2)", "sin(x)*cos(y)+exp(-x/2)"},
    {bench::EngineCase("nine_variables"), NativeNineVariables, "v1*v2+v3*v4+v5*v6+v7*v8+v9",
     "v1*v2+v3*v4+v5*v6+v7*v8+v9"},
    {bench::EngineCase("equation_calls"), NativeCalls, "f(x,x+1)+f(x,2)", "f(x,x+1)+f(x,2)"},
    {bench::EngineCase("if_and_or"), NativeCondition, "(x>0.5 && y<0.3 || x<0.1) ? x*2 : y-1",
     "(x>0.5 && y<0.3 || x<0.1) ? x*2 : y-1"},
    {bench::EngineCase("call_chain"), NativeChain, nullptr, nullptr},
    {bench::EngineCase("fault_0_div_0"), NativeFault, nullptr, nullptr},
};

// Allocations through operator new, and every block taken from the heap
// (those, and the C++ runtime's: a thrown exception's object).
struct TAllocationsBefore {
    std::size_t News = AllocationCount();
    std::size_t Blocks = HeapBlockCount();
};

void ReportAllocations(benchmark::State& state, const TAllocationsBefore& before)
{
    const auto news = static_cast<double>(AllocationCount() - before.News);
    const auto blocks = static_cast<double>(HeapBlockCount() - before.Blocks); // before the counters take any
    state.counters["allocations"] = news;
    state.counters["heap_blocks"] = blocks;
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

// paths: the evaluator's; without generated code, the interpreter runs the
// real programs too.
void EngineCase(benchmark::State& state, const TCase& c, uint8_t paths)
{
    TVariablesStorage s;
    s.Nine = c.Engine.Nine;
    TEngine engine(c.Engine, s);
    SetEvaluationPaths(engine.Evaluator, paths);
    try {
        engine.Equation->Evaluate(); // links again for the paths before allocations are counted
    } catch (const EMathError&) {
    }
    const TAllocationsBefore before;
    Sweep(state, s, [&] { return engine.Equation->Evaluate().Real; });
    ReportAllocations(state, before);
}

void NativeCase(benchmark::State& state, const TCase& c)
{
    TVariablesStorage s;
    s.Nine = c.Engine.Nine;
    Sweep(state, s, [&] { return Checked(c.Native(s)); });
}

// The same arithmetic without reading the FPU's flags: what fault detection costs.
void NativeUncheckedCase(benchmark::State& state, const TCase& c)
{
    TVariablesStorage s;
    s.Nine = c.Engine.Nine;
    Sweep(state, s, [&] {
        const long double v = c.Native(s);
        Fpu::Settle(v);
        return v;
    });
}

// The hand-written code must compute what the engine does: the same bits
// over the whole sweep.
void CheckNativeMatches(const TCase& c)
{
    if (c.Engine.Faults)
        return;
    TVariablesStorage s;
    s.Nine = c.Engine.Nine;
    TEngine engine(c.Engine, s);
    for (std::size_t i = 0; i < InputCount; ++i) {
        s.Set(i);
        const long double native = c.Native(s), value = engine.Equation->Evaluate().Real;
        if (std::memcmp(&native, &value, 10) != 0) {
            std::fprintf(stderr, "%s: the hand-written code differs from the engine at point %zu\n", c.Engine.Name, i);
            std::exit(1);
        }
    }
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
    s.Nine = c.Engine.Nine;
    s.Kind = TVariablesStorage::Doubles;
    mu::Parser parser;
    DefineMuparser(parser, s, c.Muparser);
    Sweep(state, s, [&] { return static_cast<long double>(parser.Eval()); });
}

// The helper f(u, v) = u·v − u of the calls case, for muparserx.
class TMuparserxHelper : public mup::ICallback {
public:
    TMuparserxHelper() : ICallback(mup::cmFUNC, "f", 2) {}
    void Eval(mup::ptr_val_type& result, const mup::ptr_val_type* args, int) override
    {
        const mup::cmplx_type u = args[0]->GetComplex(), v = args[1]->GetComplex();
        *result = u * v - u;
    }
    const mup::char_type* GetDesc() const override { return "f(u, v)"; }
    mup::IToken* Clone() const override { return new TMuparserxHelper(*this); }
};

void MuparserxCase(benchmark::State& state, const TCase& c)
{
    TVariablesStorage s;
    s.Nine = c.Engine.Nine;
    s.Kind = TVariablesStorage::MuparserxValues;
    mup::ParserX parser(mup::pckALL_COMPLEX);
    parser.DefineVar("x", mup::Variable(&s.Xx));
    parser.DefineVar("y", mup::Variable(&s.Yx));
    for (int k = 0; k < 9; ++k)
        parser.DefineVar("v" + std::to_string(k + 1), mup::Variable(&s.Vx[k]));
    parser.DefineFun(new TMuparserxHelper);
    parser.SetExpr(c.Muparserx);
    Sweep(state, s, [&] { return static_cast<long double>(parser.Eval().GetComplex().real()); });
}

// The tree of calls with arguments (EngineCases.h), each level computed once:
// its time per evaluation.
void CallTree(benchmark::State& state)
{
    TVariablesStorage s;
    TkvMathEvaluator evaluator;
    evaluator.Variables().Add("x", &s.X, nullptr);
    TEquation* tree = nullptr;
    for (const char* line : bench::CallTreeModel()) {
        tree = evaluator.Equations().Add(line);
        if (!tree->Build())
            throw std::runtime_error(std::string(line) + ": " + tree->Message());
    }
    Sweep(state, s, [&] { return tree->Evaluate().Real; });
}

TComplex HostTwice(TComplex z) { return Complex(2 * z.Real, 2 * z.Imag); }

// A routine of the host's in each of its forms: a pointer, or a callable that
// carries state (here, its count of calls).
void HostRoutineCase(benchmark::State& state, bool callable)
{
    TVariablesStorage s;
    TkvMathEvaluator evaluator;
    evaluator.Variables().Add("x", &s.X, nullptr);
    long calls = 0;
    if (callable)
        evaluator.Functions().Add("H", 1, [&calls](std::span<const TComplex> args) {
            ++calls;
            return HostTwice(args[0]);
        });
    else
        evaluator.Functions().Add("H", 1, HostTwice);
    TEquation* equation = evaluator.Equations().Add("h: H(x)*3+1");
    if (!equation->Build())
        throw std::runtime_error(equation->Message());
    equation->Evaluate();
    const TAllocationsBefore before;
    Sweep(state, s, [&] { return equation->Evaluate().Real; });
    ReportAllocations(state, before);
    benchmark::DoNotOptimize(calls);
}

const char* const TypicalEquation = "Y: Sin(C)*Cos(3*C)+C^2";

// A build links the equation; its first evaluation generates its code where
// its paths take it (as muparser's first Eval is counted).
void EngineCompile(benchmark::State& state, uint8_t paths)
{
    TkvMathEvaluator evaluator;
    SetEvaluationPaths(evaluator, paths);
    long double c = 0;
    evaluator.Variables().Add("C", &c, nullptr);
    TEquation* equation = evaluator.Equations().Add(TypicalEquation);
    for (auto _ : state) {
        benchmark::DoNotOptimize(equation->Build());
        benchmark::DoNotOptimize(equation->EvaluateReal());
    }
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

struct TPlot : TBoundModel {
    TStringList Lines{PlotModel};
    TEquation* Equations[5];
    TPlot()
    {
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
    const TAllocationsBefore before;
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
    TEngine engine(c.Engine, s);
    int count = 0;
    for (int k = 0; k < engine.Evaluator.Equations().Count(); ++k)
        for (const TInstruction* n = engine.Evaluator.Equations().Items(k)->First(); n; n = n->Next)
            ++count;
    return count;
}

void Register()
{
    for (const TCase& c : Cases) {
        CheckNativeMatches(c);
        const std::string name = c.Engine.Name;
        benchmark::RegisterBenchmark(("engine/" + name).c_str(), EngineCase, c, AllEvaluationPaths)
            ->Name("engine/" + name + "/instructions:" + std::to_string(InstructionCount(c)));
        benchmark::RegisterBenchmark(("interpreter/" + name).c_str(), EngineCase, c, Interpreted);
        benchmark::RegisterBenchmark(("native/" + name).c_str(), NativeCase, c);
        if (!c.Engine.Faults)
            benchmark::RegisterBenchmark(("native_unchecked/" + name).c_str(), NativeUncheckedCase, c);
        if (c.Muparser)
            benchmark::RegisterBenchmark(("muparser/" + name).c_str(), MuparserCase, c);
        if (c.Muparserx)
            benchmark::RegisterBenchmark(("muparserx/" + name).c_str(), MuparserxCase, c);
    }
    benchmark::RegisterBenchmark("tree/engine", CallTree)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("host/pointer", HostRoutineCase, false);
    benchmark::RegisterBenchmark("host/routine", HostRoutineCase, true);
    benchmark::RegisterBenchmark("compile/engine", EngineCompile, AllEvaluationPaths);
    benchmark::RegisterBenchmark("compile/interpreter", EngineCompile, Interpreted);
    benchmark::RegisterBenchmark("compile/muparser", MuparserCompile);
    benchmark::RegisterBenchmark("plot/sweep", PlotSweep)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("plot/single_point", PlotSinglePoint);
    benchmark::RegisterBenchmark("plot/draw", PlotDraw, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("plot/draw_with_progress", PlotDraw, true)->Unit(benchmark::kMillisecond);
}

} // namespace

} // namespace kv

int main(int argc, char** argv)
{
    kv::Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
