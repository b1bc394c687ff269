// A call of an equation whose value cannot change within one run (no Rand, no
// routine of the host's, no failed equation, however deep) is computed once
// per run for the same arguments, bit for bit, and reused: one run, never the
// next, nor the run that locates a fault, nor an evaluation nested in it.
#include "ModelFixture.h"
#include "kvMath/builtins/Random.h"
#include "kvMath/vm/Listing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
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

// f0(u): u, f1(u): f0(u)+f0(u), ... f40(u): f39(u)+f39(u): 2^40 calls if each
// computed; each level computed once with its argument.
TEST(CachedCall, ATreeOfCallsWithArgumentsTakesOneEvaluationPerLevel)
{
    for (const uint8_t paths : {AllEvaluationPaths, uint8_t(epCachedCalls)}) {
        TModel m{"f0(u): u"};
        for (int i = 1; i <= 40; ++i)
            m.Add("f" + std::to_string(i) + "(u): f" + std::to_string(i - 1) + "(u)+f" + std::to_string(i - 1) + "(u)");
        TEquation& tree = m.Add("t: f40(x)");
        SetEvaluationPaths(m.Evaluator, paths);
        int started = 0;
        m.Evaluator.OnCancelQuery = [&] { return ++started < 0; };
        m.X = 3;
        EXPECT_EQ(tree.EvaluateReal(), 3 * std::ldexp(1.0L, 40)) << "paths " << int(paths);
        EXPECT_EQ(started, 41) << "t, then f40 down to f1 (which holds f0 inlined), each started once";
        EXPECT_EQ(m.Evaluator.Equations().Items(40)->Locals().Items(0)->Value().Real, 3.0L);
    }
}

// Arguments are the same where every part is, bit for bit: zeros of either
// sign and NaNs of other payloads are other arguments.
TEST(CachedCall, OtherArgumentsAreComputedAgain)
{
    long double nanA = std::numeric_limits<long double>::quiet_NaN(), nanB = nanA;
    reinterpret_cast<unsigned char*>(&nanB)[0] ^= 1;
    const struct {
        const char* text;
        int started; // the equation and each evaluation of g
    } cases[] = {
        {"a: g(x) + g(x) + g(2)", 3},
        {"a: g(0) + g(-0)", 3},
        {"a: g(0) + g(0*x)", 2},
        {"a: g(na) + g(nb) + g(na)", 4},
        {"a: g(2j) + g(2j) + g(2)", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TModel m{"f(u): u*3", "g(v): f(v)-v"};
        m.Evaluator.Variables().Add("na", &nanA, nullptr);
        m.Evaluator.Variables().Add("nb", &nanB, nullptr);
        TEquation& a = m.Add(c.text);
        int started = 0;
        m.Evaluator.OnCancelQuery = [&] { return ++started < 0; };
        m.X = 5;
        a.Evaluate();
        EXPECT_EQ(started, c.started);
    }
}

// A reused value puts back every parameter the evaluation bound (its own, an
// inlined helper's, those of the equations it called) as it left them, over
// what other calls bound since.
TEST(CachedCall, ParametersAreLeftAsByTheReusedEvaluation)
{
    TModel m{"f(u): u*2", "g(v): f(v+1)*1", "h(w): g(w)+f(w)", "a: h(x) + f(7) + g(9) + h(x)"};
    m.X = 5;
    EXPECT_EQ(m.Last().EvaluateReal(), (12 + 10) + 14 + 20 + (12 + 10));
    TEquations& list = m.Evaluator.Equations();
    EXPECT_EQ(list.Items(0)->Locals().Items(0)->Value().Real, 5.0L) << "f's, as h(x) left it";
    EXPECT_EQ(list.Items(1)->Locals().Items(0)->Value().Real, 5.0L) << "g's";
    EXPECT_EQ(list.Items(2)->Locals().Items(0)->Value().Real, 5.0L) << "h's";
}

// Calls with arguments of an impure equation run at every call.
TEST(CachedCall, ImpureEquationsWithArgumentsRunAtEveryCall)
{
    RandomState() = 0;
    TModel m{"r(u): Rand(u)", "s(v): r(v)*1", "a: s(65000) - s(65000)"};
    EXPECT_NEAR(m.Last().EvaluateReal(), -2039.0L, 1e-12L);
    EXPECT_EQ(RandomState(), 134775814u) << "two draws";
}

// An evaluation that binds more parameters than a program keeps values of is
// computed at every call, with the same value: in a chain of 70 equations with
// parameters, f70 down to f64 bind more than 64 (their own and those below).
TEST(CachedCall, AnEvaluationBindingManyParametersIsComputedAtEveryCall)
{
    TModel m{"f0(u): u+1"};
    for (int i = 1; i <= 70; ++i)
        m.Add("f" + std::to_string(i) + "(u): f" + std::to_string(i - 1) + "(u)*1");
    m.Add("g(u): f5(u)*1");
    TEquation& a = m.Add("a: f70(x) + f70(x) + g(x) + g(x)");
    int started = 0;
    m.Evaluator.OnCancelQuery = [&] { return ++started < 0; };
    m.X = 2;
    EXPECT_EQ(a.EvaluateReal(), 12.0L);
    EXPECT_EQ(started, 1 + 70 + 7 + 1) << "f70 to f64 again at the second call, f63 reused, g once (f5 reused)";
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
