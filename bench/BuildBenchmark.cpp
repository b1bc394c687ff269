// Building a whole model as the editor does after a pause in typing
// (RebuildEquations: the list replaced, every line built in order), for three
// shapes of model at 1,000, 2,000 and 4,000 lines: a chain where each line
// calls the one before it, a fan-in where every line calls the first, and
// independent lines. The time per line should not depend on the size or shape.
#include "app/document/BoundModel.h"
#include "kvMath/core/Strings.h"
#include "kvMath/model/Rebuild.h"

#include <benchmark/benchmark.h>

#include <string>

namespace kv {

namespace {

enum class TShape { Chain, FanIn, Independent };

TStringList Model(TShape shape, int lines)
{
    TStringList model;
    model.Add("a1: Sin(C*2)*0.001");
    for (int i = 2; i <= lines; ++i) {
        const std::string callee = shape == TShape::Chain ? "a" + std::to_string(i - 1) : "a1";
        const std::string term = shape == TShape::Independent ? "C" : callee;
        model.Add("a" + std::to_string(i) + ": " + term + "*0.999+Sin(C*2)*0.001");
    }
    return model;
}

void Rebuild(benchmark::State& state, TShape shape)
{
    const int lines = static_cast<int>(state.range(0));
    TBoundModel bound;
    TStringList model = Model(shape, lines);
    for (auto _ : state)
        RebuildEquations(bound.Evaluator, model);
    state.counters["per_line"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK_CAPTURE(Rebuild, chain, TShape::Chain)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Rebuild, fan_in, TShape::FanIn)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Rebuild, independent, TShape::Independent)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond);

} // namespace kv
