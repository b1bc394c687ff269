// What a large model costs to build and evaluate: the heap it holds at its
// peak and the time, per byte of the model's text and per line, for a long
// line (1+1+...+1), many short lines, and a chain of lines each calling the
// one before it (past the nesting limit of calls, each evaluation fails at
// once). The tool's way in (the file read, split, kept as lines, rebuilt) is
// measured besides the engine alone. Memory is counted from operator new
// (HeapPeak.h), above what the program held before the model.
#include "HeapPeak.h"
#include "kvMath/core/Strings.h"
#include "kvMath/kvMath.h"
#include "kvMath/model/Rebuild.h"
#include "tools/kvmath/LocaleText.h"
#include "tools/kvmath/Session.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace kv {

namespace {

enum class TShape { LongLine, ShortLines, Chain };

// A model of about size bytes (LongLine) or of that many lines.
std::string ModelText(TShape shape, long size)
{
    std::string text;
    switch (shape) {
    case TShape::LongLine:
        text = "v: 1";
        text.reserve(static_cast<std::size_t>(size) + 2);
        while (static_cast<long>(text.size()) + 2 <= size)
            text += "+1";
        text += '\n';
        break;
    case TShape::ShortLines:
        for (long i = 0; i < size; ++i)
            text += "v" + std::to_string(i) + ": " + std::to_string(i) + "+1\n";
        break;
    case TShape::Chain:
        text = "v0: 1\n";
        for (long i = 1; i < size; ++i)
            text += "v" + std::to_string(i) + ": v" + std::to_string(i - 1) + "+1\n";
        break;
    }
    return text;
}

void Report(benchmark::State& state, const std::string& text, long lines, std::size_t peak)
{
    const double bytes = static_cast<double>(text.size());
    state.counters["heap_per_byte"] = static_cast<double>(peak) / bytes;
    state.counters["heap_per_line"] = static_cast<double>(peak) / static_cast<double>(lines);
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["per_line"] = benchmark::Counter(static_cast<double>(lines),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

long Lines(TShape shape, long size) { return shape == TShape::LongLine ? 1 : size; }

// The engine alone: the lines rebuilt into a fresh evaluator, every line
// evaluated once, an error aside.
void Engine(benchmark::State& state, TShape shape)
{
    const std::string text = ModelText(shape, state.range(0));
    const TStringList lines(SplitLines(text));
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        ResetHeapPeak();
        {
            TkvMathEvaluator evaluator;
            RebuildEquations(evaluator, lines);
            for (int32_t i = 0; i < evaluator.Equations().Count(); ++i) {
                try {
                    benchmark::DoNotOptimize(evaluator.Equations().Items(i)->Evaluate());
                } catch (const Exception&) {
                }
            }
        }
        peak = HeapPeak() - before;
    }
    Report(state, text, Lines(shape, state.range(0)), peak);
}

// The tool's way: the file read and split into lines, kept, rebuilt.
void Tool(benchmark::State& state, TShape shape)
{
    const std::string text = ModelText(shape, state.range(0));
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("model_memory_bench." + std::to_string(::getpid()) + ".txt");
    std::ofstream(file, std::ios::binary) << text;
    const TLocaleText locale(true);
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        ResetHeapPeak();
        {
            TSession session(locale);
            session.Load(file.string());
            session.Rebuild();
        }
        peak = HeapPeak() - before;
    }
    std::filesystem::remove(file);
    Report(state, text, Lines(shape, state.range(0)), peak);
}

} // namespace

BENCHMARK_CAPTURE(Engine, long_line, TShape::LongLine)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Engine, short_lines, TShape::ShortLines)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Engine, chain, TShape::Chain)->Arg(4'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Tool, long_line, TShape::LongLine)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Tool, short_lines, TShape::ShortLines)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace kv

BENCHMARK_MAIN();
