// A call of an equation without parameters whose value cannot change within
// one run (no Rand, no routine of the host's, no failed equation, however
// deep) is computed once per run and reused: one run, never the next, nor the
// run that locates a fault, nor an evaluation nested in it.
#include "ModelFixture.h"
#include "kvMath/builtins/Random.h"
#include "kvMath/vm/Listing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kv {

namespace {

// e0: x, e1: e0+e0, ... e40: e39+e39: 2^40 additions if each call computed.
TEquation& AddDoublingChain(TModel& m)
{
    m.Add("e0: x");
    for (int i = 1; i <= 40; ++i)
        m.Add("e" + std::to_string(i) + ": e" + std::to_string(i - 1) + "+e" + std::to_string(i - 1));
    return m.Last();
}

TEST(CachedCall, ADoublingChainTakesOneEvaluationPerLine)
{
    TModel m;
    TEquation& chain = AddDoublingChain(m);
    int started = 0;
    m.Evaluator.OnCancelQuery = [&] { return ++started < 0; };
    m.X = 1;
    EXPECT_EQ(chain.EvaluateReal(), std::ldexp(1.0L, 40));
    EXPECT_EQ(started, 40) << "e40 down to e1 (which holds e0 inlined), each started once";
    // The next evaluation computes afresh.
    m.X = 3;
    EXPECT_EQ(chain.EvaluateReal(), 3 * std::ldexp(1.0L, 40));
}

TEST(CachedCall, FailedCalleeShowsItsMessageAtEveryCall)
{
    TModel m{"bad: 1", "b: bad*1", "a: b + b + 2"};
    m.Evaluator.SetOpenComment(' ');
    m.Evaluator.Equations().Items(0)->Build();
    EXPECT_EQ(m.Last().EvaluateReal(), 2.0L);
    EXPECT_EQ(m.Shown, "Incomplete equation|Incomplete equation|");
}

TEST(CachedCall, RandIsDrawnAtEveryCall)
{
    RandomState() = 0;
    TModel m{"r: Rand(65000)", "s: r*1", "a: s - s"};
    EXPECT_NEAR(m.Last().EvaluateReal(), -2039.0L, 1e-12L);
    EXPECT_EQ(RandomState(), 134775814u) << "two draws";
}

int HostCalls = 0;

TComplex CountingHost(TComplex z)
{
    ++HostCalls;
    return z;
}

// Whether a helper may be cached is decided for each callee in full, however
// often the equations it reaches were already looked at in the same link: the
// third call of s must not reuse the second's value.
TEST(CachedCall, EveryCallOfAnImpureHelperRunsIt)
{
    struct {
        const char* helper;
        int draws, hostCalls;
        const char* shown;
    } cases[] = {
        {"h: Rand(65000)", 3, 0, ""},
        {"h: H(1)", 0, 3, ""},
        {"h: 1", 0, 0, "Incomplete equation|Incomplete equation|Incomplete equation|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.helper);
        TModel m;
        m.Evaluator.Functions().Add("H", 1, CountingHost);
        TEquation& h = m.Add(c.helper);
        m.Add("s: h*1");
        TEquation& t = m.Add("t: s + s + s");
        if (c.shown[0]) {
            m.Evaluator.SetOpenComment(' '); // "h: 1" is then an open comment: it fails
            h.Build();
        }
        RandomState() = 0;
        HostCalls = 0;
        t.Evaluate();
        uint32_t draws = 0;
        for (int i = 0; i < c.draws; ++i)
            draws = draws * 134775813u + 1; // the generator's step, from 0
        EXPECT_EQ(RandomState(), draws);
        EXPECT_EQ(HostCalls, c.hostCalls);
        EXPECT_EQ(m.Shown, c.shown);
    }
}

// The linker keeps what each equation reaches from one link to the next: a
// change after the callers were linked that makes a helper impure makes them
// impure too, however it comes (a rebuild, a removal that moves another
// function into a place, a cycle whose other member draws).
TEST(CachedCall, CallersSeeAHelperBecomeImpure)
{
    const auto failHelper = [](TModel& m) {
        m.Evaluator.SetOpenComment(' '); // "h: 1" is then an open comment: it fails
        m.Evaluator.Equations().Items(0)->Build();
    };
    const auto moveRandIntoOdd = [](TModel& m) {
        TFunctions& functions = m.Evaluator.Functions();
        delete functions.Items(functions.IndexOf("Int")); // Rand moves into Odd's place
    };
    const auto closeACycle = [](TModel& m) {
        TEquations& equations = m.Evaluator.Equations();
        delete equations.Items(0); // "a: 1": the last line is the only a
        for (const int place : {0, 3, 1, 2}) // b, a, s, t: each resolves its names again
            equations.Items(place)->Build();
    };
    const struct {
        std::initializer_list<const char*> model;
        void (*change)(TModel&);
    } cases[] = {
        {{"h: 1", "s: h*1", "t: s+s"}, failHelper},
        {{"h: Odd(1)", "s: h*1", "t: s+s"}, moveRandIntoOdd},
        {{"a: 1", "b: a*1", "s: b*1", "t: s+s", "a: b+Rand(2)"}, closeACycle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.model.begin());
        TModel m(c.model);
        const auto top = [&] { return m.Evaluator.Equations().Items(m.Evaluator.Equations().IndexOf("t")); };
        ASSERT_EQ(StepListing(*top()), "CallEquation s/0 cached\nCallEquation s/0 cached\nAdd");
        c.change(m);
        EXPECT_EQ(StepListing(*top()), "CallEquation s/0\nCallEquation s/0\nAdd");
    }
}

// The fault-locating run computes again what the first run cached.
TEST(CachedCall, FaultOfACachedCalleeIsLocated)
{
    TModel m{"b: 1/0 + x", "c: b*2", "a: c + c"};
    EXPECT_THROW(m.Last().Evaluate(), EInvalidOp);
    TModel overflow{"b: x*1e4000", "c: b*1e4000", "a: 1 + c - c"};
    overflow.X = 1;
    EXPECT_THROW(overflow.Last().Evaluate(), EOverflow);
}

// The parameters that an evaluation binds are left as a second evaluation of
// the callee would leave them.
TEST(CachedCall, ParametersAreLeftAsIfCalledAgain)
{
    TModel m{"f(u): u*2", "b: f(x) + 1", "c: b*1", "a: c + f(3) + c"};
    m.X = 5;
    EXPECT_EQ(m.Last().EvaluateReal(), 11 + 6 + 11);
    EXPECT_EQ(m.Evaluator.Equations().Items(0)->Locals().Items(0)->Value().Real, 5.0L);
    // Built again, the helper's parameter is another one: the callers linked
    // before leave that one.
    TEquation& helper = *m.Evaluator.Equations().Items(0);
    helper.Build();
    EXPECT_EQ(m.Last().EvaluateReal(), 11 + 6 + 11);
    EXPECT_EQ(helper.Locals().Items(0)->Value().Real, 5.0L);
}

// An evaluation the message hook asks for (here with other values, put back
// before the hook returns) is a run of its own: it neither takes nor leaves
// values for the run it interrupts.
TEST(CachedCall, NestedEvaluationIsARunOfItsOwn)
{
    TModel m{"bad: 1", "b: x*2", "c: b+1", "d: c*1", "a: c + bad + c"};
    m.Evaluator.SetOpenComment(' ');
    m.Evaluator.Equations().Items(0)->Build();
    long double nested = 0;
    m.Evaluator.OnShowMessage = [&](TEquation*, const std::string&) {
        m.X = 10;
        nested = m.Evaluator.Equations().Items(3)->EvaluateReal(); // calls c as the run does
        m.X = 4;
    };
    m.X = 4;
    EXPECT_EQ(m.Last().EvaluateReal(), 18.0L);
    EXPECT_EQ(nested, 21.0L);
}

} // namespace

} // namespace kv
