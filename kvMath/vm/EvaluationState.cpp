#include "kvMath/vm/EvaluationState.h"

#include <atomic>

namespace kv {

namespace {

// Numbers of runs: each thread takes a block at a time, so that numbering a
// run costs no locked instruction.
std::atomic<uint64_t> RunBlocks{0};
constexpr uint64_t RunBlock = 1u << 20;

} // namespace

uint64_t NextRun()
{
    thread_local uint64_t next = 0, end = 0;
    if (next == end) {
        next = RunBlocks.fetch_add(1, std::memory_order_relaxed) * RunBlock + 1; // 0 is no run
        end = next + RunBlock - 1;
    }
    return next++;
}

void Abandon()
{
    EvaluationState.Abandoned = true;
    uint32_t next = Generations.fetch_add(1, std::memory_order_relaxed) + 1;
    while (next == 0) // 0 marks a program that is not running
        next = Generations.fetch_add(1, std::memory_order_relaxed) + 1;
}

void Ended()
{
    Fpu::ClearIfSet();
    EvaluationState.Abandoned = false;
}

} // namespace kv
