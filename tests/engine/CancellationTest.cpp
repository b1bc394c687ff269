// The host's cancellation hook ends a long evaluation: one whose lines double
// the work at each step, and one long list.
#include "ModelFixture.h"
#include "kvMath/vm/GeneratedCode.h"
#include "kvMath/vm/Linker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <string>
#include <thread>

namespace kv {

namespace {

const char* const Cancelled = "The evaluation was cancelled";

// e0(u): u+Rand(0), e1(u): e0(u)+e0(u), ... e40(u): e39(u)+e39(u), and e:
// e40(1): 2^40 additions, hours of work (Rand, which is 0 here, makes every
// call compute its value).
TEquation& AddDoublingChain(TModel& m)
{
    m.Add("e0(u): u+Rand(0)");
    for (int i = 1; i <= 40; ++i) {
        const std::string callee = "e" + std::to_string(i - 1) + "(u)";
        m.Add("e" + std::to_string(i) + "(u): " + callee + "+" + callee);
    }
    return m.Add("e: e40(1)");
}

TEST(Cancellation, EndsADoublingChainAtACallBoundary)
{
    TModel m;
    TEquation& chain = AddDoublingChain(m);
    int asked = 0;
    bool busy = false;
    m.Evaluator.OnCancelQuery = [&] {
        busy = m.Evaluator.Evaluating();
        return ++asked == 1000;
    };
    EXPECT_EQ(ErrorOf(chain), Cancelled);
    EXPECT_EQ(asked, 1000);
    EXPECT_TRUE(busy);
    EXPECT_FALSE(m.Evaluator.Evaluating());
    // Nothing is left marked running.
    m.Evaluator.OnCancelQuery = nullptr;
    const TComplex one[] = {{1, 0}};
    EXPECT_EQ(m.Evaluator.Equations().Items(10)->Evaluate(one).Real, 1024.0L);
}

TEST(Cancellation, IsAskedInsideALongList)
{
    TModel m;
    std::string text = "a: x";
    for (std::size_t i = 0; i < 3 * Linker::PollInterval; ++i)
        text += "+x";
    TEquation& eq = m.Add(text);
    m.X = 1;
    int asked = 0;
    m.Evaluator.OnCancelQuery = [&] {
        ++asked;
        return false;
    };
    EXPECT_EQ(eq.EvaluateReal(), 3.0L * Linker::PollInterval + 1);
    EXPECT_EQ(asked, 3) << "once as it starts, then every PollInterval steps";
    asked = 0;
    m.Evaluator.OnCancelQuery = [&] { return ++asked == 2; };
    EXPECT_EQ(ErrorOf(eq), Cancelled);
}

// Machine code that computes the equations it calls in place asks once, as it
// starts (the interpreter asks as each equation starts); where the code leaves
// the real numbers, the complex programs take a run of their own, whose calls
// compute their values afresh.
TEST(Cancellation, IsAskedOnceByCodeThatComputesCallsInPlace)
{
    TModel m{"e0: x", "e1: e0*2", "a: e1+e1", "s: Sqrt(e1) * 1"};
    TEquation& a = *m.Evaluator.Equations().Items(2);
    m.X = 3;
    Warm(a);
    int asked = 0;
    m.Evaluator.OnCancelQuery = [&] {
        ++asked;
        return false;
    };
    EXPECT_EQ(a.EvaluateReal(), 12.0L);
    EXPECT_EQ(asked, CanGenerateCode() ? 1 : 2);
    m.Evaluator.OnCancelQuery = [] { return true; };
    EXPECT_EQ(ErrorOf(a), Cancelled);

    TEquation& s = m.Last();
    for (const long double x : {-2.0L, -2.0L, -8.0L}) {
        m.X = x;
        asked = 0;
        m.Evaluator.OnCancelQuery = [&] {
            ++asked;
            return false;
        };
        EXPECT_EQ(s.Evaluate().Imag, std::sqrt(-2 * x)) << "x = " << double(x);
        // s starts once and e1 in its complex program (e0 is inlined); the
        // interpreter's real program starts e1 too, before it leaves the real
        // numbers, where the code computes it in place.
        EXPECT_EQ(asked, CanGenerateCode() ? 2 : 3);
    }
}

// A fault flagged before the cancellation does not bring a second run.
TEST(Cancellation, WinsOverAFaultFlaggedBefore)
{
    TModel m;
    AddDoublingChain(m);
    TEquation& faulty = m.Add("f: 1/0 + e40(1)");
    int asked = 0;
    m.Evaluator.OnCancelQuery = [&] { return ++asked == 100; };
    EXPECT_EQ(ErrorOf(faulty), Cancelled);
    EXPECT_EQ(asked, 100);
    m.Evaluator.OnCancelQuery = nullptr;
    EXPECT_EQ(m.Add("g: 2").EvaluateReal(), 2.0L) << "the flags are clear again";
}

// What a window does for a long plot: the evaluation runs on a worker thread
// and the window's thread sets the flag the hook reads.
TEST(Cancellation, FromAnotherThread)
{
    std::atomic<bool> cancel{false};
    std::atomic<bool> started{false};
    std::string error;
    std::thread worker([&] {
        TModel m;
        TEquation& chain = AddDoublingChain(m);
        m.Evaluator.OnCancelQuery = [&] {
            started = true;
            return cancel.load(std::memory_order_relaxed);
        };
        error = ErrorOf(chain);
    });
    while (!started.load())
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto asked = std::chrono::steady_clock::now();
    cancel = true;
    worker.join();
    EXPECT_EQ(error, Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(10));
}

// A hook may evaluate an equation of the model to decide (a limit the user
// set, say): that evaluation is not asked again.
TEST(Cancellation, HookMayEvaluateTheModel)
{
    for (const char* limit : {"limit: 0", "limit: 1"}) {
        SCOPED_TRACE(limit);
        TModel m;
        TEquation& stop = m.Add(limit);
        TEquation& a = m.Add("a: x/2");
        int asked = 0;
        m.Evaluator.OnCancelQuery = [&] {
            ++asked;
            return stop.EvaluateReal() != 0;
        };
        m.X = 3;
        if (limit[7] == '1') {
            EXPECT_EQ(ErrorOf(a), Cancelled);
        } else {
            EXPECT_EQ(a.EvaluateReal(), 1.5L);
        }
        EXPECT_EQ(asked, 1) << "the hook's own evaluation is not asked";
    }
}

} // namespace

} // namespace kv
