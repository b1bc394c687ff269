#include "ModelFixture.h"
#include "kvMath/vm/Machine.h"

#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>

namespace kv {

namespace {

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    out.reserve(s.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

constexpr int Deep = 100000;

TEST(Robustness, HundredThousandNestedParenthesesCompileAndEvaluate)
{
    TModel m;
    TEquation& eq = m.Add("a: " + Repeat("(", Deep) + "1" + Repeat(")", Deep));
    ASSERT_EQ(eq.Status(), scOk);
    EXPECT_EQ(eq.EvaluateReal(), 1.0L);
    // A successful build gives one class character for each character of the text; the random test
    // below asks only that there be no more.
    EXPECT_EQ(eq.CharClasses().size(), eq.Text().size());
}

TEST(Robustness, HundredThousandChainedOperatorsCompileAndEvaluate)
{
    TModel m;
    TEquation& flat = m.Add("a: 1" + Repeat("+1", Deep));
    ASSERT_EQ(flat.Status(), scOk);
    // The leading 1 plus 100000 times +1 gives 100001.
    EXPECT_EQ(flat.EvaluateReal(), Deep + 1.0L);
    // Nested to the right, the value stack grows as deep as the text.
    TEquation& nested = m.Add("b: " + Repeat("1+(", Deep) + "1" + Repeat(")", Deep));
    ASSERT_EQ(nested.Status(), scOk);
    EXPECT_EQ(nested.EvaluateReal(), Deep + 1.0L);
}

TEST(Robustness, DeepErrorsReportTheirPositionInTheWholeText)
{
    TModel m;
    TEquation& open = m.Add("a: " + Repeat("(", Deep) + "1" + Repeat(")", Deep - 1));
    EXPECT_EQ(open.Status(), scParenthesisNotClosed);
    // Positions count from 1, so the first parenthesis after "a: " is at 4. The 99999 closing ones
    // pair with the inner ones and leave the outermost open.
    EXPECT_EQ(open.Position(), 4);
    TEquation& inner = m.Add("a: " + Repeat("(", Deep) + "q" + Repeat(")", Deep));
    EXPECT_EQ(inner.Status(), scIdentifierNotDefined);
    // Three characters and 100000 parentheses come before q, so it stands at 100004.
    EXPECT_EQ(inner.Position(), 4 + Deep);
}

// Any bytes build to a status and never crash; the class string never outgrows the text.
TEST(Robustness, RandomBytesAlwaysBuildToAStatus)
{
    // The fixed seed repeats the same texts in each run, so a round that fails can be run again.
    std::mt19937 random(20261215);
    const std::string alphabet = "ab1.e+-*/^<>=;:(){} \tjJ\\0x9_,\x80\xff";
    TModel m{"f(u;v): u*v", "k: 2"};
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 24);
        // Odd rounds take any byte value; even ones draw from the alphabet, whose characters make
        // near-equations more likely.
        for (int i = 0; i < length; ++i)
            text += round % 2 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
        if (round % 3 == 0)
            text = "a: " + text;
        TEquation& eq = m.Add(text);
        ASSERT_GE(eq.Status(), 0);
        ASSERT_LT(eq.Status(), StatusCodeCount);
        ASSERT_LE(eq.CharClasses().size(), text.size());
        if (eq.Status() != scOk) {
            ASSERT_GE(eq.Position(), 1) << text;
            // One past the last character is allowed for errors at the end; an empty text can
            // therefore only report 1.
            ASSERT_LE(eq.Position(), static_cast<int32_t>(text.size()) + 1) << text;
        } else {
            try {
                eq.Evaluate();
            } catch (const Exception&) {
            }
        }
        delete &eq;
    }
}

// Two equations named alike: the rebuilt one resolves the name to itself.
TEST(Robustness, CycleOfCallsEndsWithAnError)
{
    TModel m{"a: 1", "a: a+1"};
    TEquation& second = m.Last();
    delete m.Evaluator.Equations().Items(0);
    second.Build(); // "a" now names the equation itself
    // Calling itself is no build error; the cycle shows only on evaluation.
    ASSERT_EQ(second.Status(), scOk);
    for (int again = 0; again < 2; ++again) { // the second time, with whatever code the first made
        try {
            second.Evaluate();
            ADD_FAILURE() << "no error";
        } catch (const EkvMathEvaluatorError& e) {
            EXPECT_EQ(e.Message(), "Equations call each other in a cycle");
        }
    }
    // The machine is usable again afterwards.
    EXPECT_EQ(m.Add("b: 2").EvaluateReal(), 2.0L);
}

TEST(Robustness, LongChainOfCallsIsRefusedBeyondTheNestingLimit)
{
    TModel m{"e0: 1"};
    for (int i = 1; i <= MaxCallDepth + 10; ++i)
        m.Add("e" + std::to_string(i) + ": e" + std::to_string(i - 1) + "+1");
    TEquation* within = m.Evaluator.Equations().Items(MaxCallDepth - 1);
    for (int again = 0; again < 2; ++again) { // the second time, with whatever code the first made
        EXPECT_EQ(within->EvaluateReal(), MaxCallDepth);
        EXPECT_THROW(m.Last().Evaluate(), EkvMathEvaluatorError);
    }
}

// How deep a chain's calls nest is known as it is linked: an evaluation that
// would nest too deeply fails as it starts, before any of it runs (the
// routine of the host's each line calls before its callee is never called),
// at the top and nested in an evaluation that is deep already.
TEST(Robustness, ChainBeyondTheNestingLimitFailsBeforeAnythingRuns)
{
    TModel m{"e0: 1"};
    int calls = 0;
    m.Evaluator.Functions().Add("Count", 1, [&](std::span<const TComplex> a) {
        ++calls;
        return a[0];
    });
    for (int i = 1; i <= MaxCallDepth + 1; ++i)
        m.Add("e" + std::to_string(i) + ": Count(1) + e" + std::to_string(i - 1));
    EXPECT_EQ(ErrorOf(m.Last()), "Equation calls are nested too deeply");
    EXPECT_EQ(calls, 0);
    TEquation& deepest = *m.Evaluator.Equations().Items(MaxCallDepth); // calls nested MaxCallDepth deep
    EXPECT_EQ(deepest.EvaluateReal(), MaxCallDepth + 1);
    EXPECT_EQ(calls, MaxCallDepth);
    calls = 0;
    m.Evaluator.Functions().Add("Deeper", 1, [&](std::span<const TComplex>) { return deepest.Evaluate(); });
    EXPECT_EQ(ErrorOf(m.Add("f: Deeper(0)")), "Equation calls are nested too deeply");
    EXPECT_EQ(calls, 0);
}

TEST(Robustness, HostItemsRemovedAfterBuildAreRefusedNotRead)
{
    TModel m;
    m.Evaluator.Constants().Add("c", 3, 0);
    TEquation& eq = m.Add("a: c");
    EXPECT_EQ(eq.EvaluateReal(), 3.0L);
    m.Evaluator.Constants().Clear();
    EXPECT_THROW(eq.Evaluate(), EkvMathEvaluatorError);
}

} // namespace

} // namespace kv
