// The engine's evaluation cases and the compile of a typical equation through
// the public API alone, built twice: against the static archive
// (library_bench_static) and against the shared library
// (library_bench_shared), for the two side by side in one run.
#include "EngineCases.h"

#include <benchmark/benchmark.h>

namespace kv::bench {

namespace {

// Evaluates once per iteration over the sweep of inputs; an arithmetic fault
// counts as a value.
void Evaluate(benchmark::State& state, const TEngineCase& c)
{
    TEngineVariables s;
    s.Nine = c.Nine;
    TEngine engine(c, s);
    std::size_t i = 0;
    long double sink = 0;
    for (auto _ : state) {
        s.Set(i++ % InputCount);
        try {
            sink += engine.Equation->Evaluate().Real;
        } catch (const EMathError&) {
            sink += 1;
        }
    }
    benchmark::DoNotOptimize(sink);
}

// A build links the equation; its first evaluation generates its code.
void Compile(benchmark::State& state)
{
    TkvMathEvaluator evaluator;
    long double c = 0;
    evaluator.Variables().Add("C", &c, nullptr);
    TEquation* equation = evaluator.Equations().Add("Y: Sin(C)*Cos(3*C)+C^2");
    for (auto _ : state) {
        benchmark::DoNotOptimize(equation->Build());
        benchmark::DoNotOptimize(equation->EvaluateReal());
    }
}

void Register()
{
    for (const TEngineCase& c : EngineCases())
        benchmark::RegisterBenchmark((std::string("engine/") + c.Name).c_str(), Evaluate, c);
    benchmark::RegisterBenchmark("compile/engine", Compile);
}

} // namespace

} // namespace kv::bench

int main(int argc, char** argv)
{
    kv::bench::Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
