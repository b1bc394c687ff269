// Evaluators on different threads at once: each thread's evaluation keeps its
// own state, and Rand stays one process-wide sequence.
#include "ModelFixture.h"
#include "kvMath/builtins/Functions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace kv {

namespace {

// A chain of called equations keeps the other thread inside nested calls most of the time.
void AddCallChain(TModel& m, int length)
{
    m.Add("e0: 1");
    for (int i = 1; i <= length; ++i)
        m.Add("e" + std::to_string(i) + ": e" + std::to_string(i - 1) + "+e0");
}

TEST(Threads, AFaultIsRaisedWhileAnotherThreadEvaluates)
{
    constexpr int Evaluations = 20000;
    std::atomic<bool> done{false};
    std::atomic<int> wrongValues{0};
    std::thread other([&] {
        TModel chain;
        AddCallChain(chain, 30);
        while (!done.load())
            if (chain.Last().EvaluateReal() != 31.0L)
                ++wrongValues;
    });
    TModel m{"f: 1/0"};
    int returned = 0;
    for (int i = 0; i < Evaluations; ++i) {
        try {
            m.Last().Evaluate();
            ++returned;
        } catch (const EInvalidOp&) {
        }
    }
    done = true;
    other.join();
    EXPECT_EQ(returned, 0) << "evaluations that returned a value instead of raising";
    EXPECT_EQ(wrongValues.load(), 0);
}

uint32_t Next(uint32_t state) { return state * 134775813u + 1u; }

// Two threads draw at once; a fault-locating run on one of them replays its own
// draws instead of drawing again or rewinding the sequence under the other.
TEST(Threads, RandIsOneSequenceAndReplayedWhereAFaultIsLocated)
{
    constexpr int Faults = 5000;
    RandomState() = 0;
    std::atomic<bool> started{false}, done{false};
    int draws = 0;
    std::thread drawing([&] {
        TModel m{"r: Rand(65000)"};
        started = true;
        while (!done.load()) {
            m.Last().Evaluate();
            ++draws;
        }
    });
    while (!started.load())
        std::this_thread::yield();
    TModel m{"r: Rand(65000) + Rand(1) + 0/0"}; // two draws, then the fault
    int raised = 0;
    for (int i = 0; i < Faults; ++i) {
        try {
            m.Last().Evaluate();
        } catch (const EInvalidOp&) {
            ++raised;
        }
    }
    done = true;
    drawing.join();
    uint32_t expected = 0;
    for (int i = 0; i < draws + 2 * Faults; ++i)
        expected = Next(expected);
    EXPECT_EQ(RandomState(), expected) << "every draw advanced the state exactly once";
    EXPECT_EQ(raised, Faults);
}

} // namespace

} // namespace kv
