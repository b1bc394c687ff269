// Which real programs run as machine code, and what switches it off or makes
// it again. Its values, faults and messages against the interpreters' are in
// RealProgramTest.cpp, which runs every real program through both.
#include "ModelFixture.h"
#include "kvMath/vm/GeneratedCode.h"
#include "kvMath/vm/InlinedCalls.h"
#include "kvMath/vm/Listing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace kv {

namespace {

class GeneratedCode : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!CanGenerateCode())
            GTEST_SKIP() << "a build without the code generator, or KV_JIT=0";
    }
};

TEST_F(GeneratedCode, RunsRealProgramsAndTheEquationsTheyCall)
{
    const struct {
        std::vector<const char*> lines; // the last one is looked at
        bool generated;
    } cases[] = {
        {{"a: x^3-2*x^2+3*x-4"}, true},
        {{"a: Sin(x)*Cos(3*x)+x^2"}, true},
        {{"a: If(x>0.5 and x<0.3 or x<>0.1; x*2; x-1) + (x xor 1)"}, true},
        {{"a: x^-3 / (x - 1) \\ 2"}, true},
        {{"f(u;v): u*v-u", "a: f(x;x+1)+f(x;2)"}, true}, // inlined
        {{"a: -x*x + Sin(-x)*Exp(x) + Tan(-x)*Cosh(x)"}, true}, // follows signs
        {{"f(u;v): u*v + 1", "a: f(-x; -x)"}, true},      // binds signs
        {{"a: 2*x+Sin(x)-1.5j"}, false},                  // no real program
        {{"e0: x", "e1: e0+e0", "a: e1*e1"}, true},       // computes e1 in place
        {{"f(u): u*3", "g(v): f(v)*1", "a: g(-x)"}, false}, // calls an equation with an argument
    };
    for (const auto& c : cases) {
        TModel m;
        for (const char* line : c.lines)
            ASSERT_EQ(m.Add(line).Status(), scOk) << line;
        Warm(m.Last());
        EXPECT_EQ(HasGeneratedCode(m.Last()), c.generated) << c.lines.back();
    }
}

// The equations a program calls are linked again by its first evaluation
// after a change of the model (each build changes it) where they were built
// before it; the code that computes them in place is made then, and used from
// the next evaluation on. A deeper chain of calls than the code computes in
// place stays with the interpreter.
TEST_F(GeneratedCode, ForCallsIsMadeAfterTheFirstEvaluation)
{
    TModel m{"e0: x", "e1: e0*2", "a: e1+e1"};
    m.X = 3;
    EXPECT_FALSE(HasGeneratedCode(m.Last())) << "e1 was linked before a's build";
    EXPECT_EQ(m.Last().EvaluateReal(), 12.0L);
    EXPECT_TRUE(HasGeneratedCode(m.Last()));
    m.X = 4;
    EXPECT_EQ(m.Last().EvaluateReal(), 16.0L);
    m.Evaluator.Equations().Items(1)->Build();
    EXPECT_TRUE(HasGeneratedCode(m.Last())) << "relinked after e1, which its build linked";
    EXPECT_EQ(m.Last().EvaluateReal(), 16.0L);

    TModel deep{"e0: x"};
    for (std::size_t i = 1; i <= MaxInlinedDepth + 1; ++i)
        deep.Add("e" + std::to_string(i) + ": e" + std::to_string(i - 1) + "+1");
    deep.X = 1;
    Warm(deep.Last());
    EXPECT_FALSE(HasGeneratedCode(deep.Last()));
    EXPECT_EQ(deep.Last().EvaluateReal(), MaxInlinedDepth + 2);
}

TEST_F(GeneratedCode, TheEvaluatorsPathsSwitchItOffAndOn)
{
    TModel m{"a: x*x + 1"};
    TEquation& a = m.Last();
    SetEvaluationPaths(m.Evaluator, AllEvaluationPaths & ~epGeneratedCode);
    EXPECT_FALSE(HasGeneratedCode(a));
    EXPECT_NE(RealStepListing(a), "") << "the real interpreter runs it instead";
    SetEvaluationPaths(m.Evaluator, AllEvaluationPaths);
    EXPECT_TRUE(HasGeneratedCode(a));
    SetEvaluationPaths(m.Evaluator, epGeneratedCode);
    EXPECT_FALSE(HasGeneratedCode(a)) << "nothing to run without real programs";
}

// The code reads the host's storage at addresses it holds: a relink after the
// model changed makes it again for the new ones.
TEST_F(GeneratedCode, ARelinkMakesItAgain)
{
    TModel m;
    long double first = 3, second = 5;
    m.Evaluator.Variables().Add("v", &first, nullptr);
    TEquation& a = m.Add("a: v*2");
    ASSERT_TRUE(HasGeneratedCode(a));
    EXPECT_EQ(a.Evaluate().Real, 6.0L);
    m.Evaluator.Variables().Clear();
    m.Evaluator.Variables().Add("v", &second, nullptr);
    a.Build();
    ASSERT_TRUE(HasGeneratedCode(a));
    EXPECT_EQ(a.Evaluate().Real, 10.0L);
    first = 7;
    EXPECT_EQ(a.Evaluate().Real, 10.0L);
}

// The code's pages are mapped twice, writable for the generator and executable
// for the machine: no mapping of the process is both.
TEST_F(GeneratedCode, ItsPagesAreNeverWritableAndExecutableAtOnce)
{
    TModel m{"a: x*x + 1"};
    ASSERT_TRUE(HasGeneratedCode(m.Last()));
    std::ifstream maps("/proc/self/maps");
    int executableViews = 0;
    for (std::string line; std::getline(maps, line);) {
        const std::string permissions = line.substr(line.find(' ') + 1, 4);
        EXPECT_FALSE(permissions[1] == 'w' && permissions[2] == 'x') << line;
        executableViews += permissions[2] == 'x' && line.find("memfd:") != std::string::npos;
    }
    EXPECT_GT(executableViews, 0) << "the code's executable view";
}

// A program deeper than the x87 registers hold stays with the interpreter.
TEST_F(GeneratedCode, LeavesDeepProgramsToTheInterpreter)
{
    TModel m{"a: x+(x+(x+(x+(x+(x+(x+1))))))", "b: x+(x+(x+(x+(x+(x+(x+(x+(x+1))))))))"};
    EXPECT_TRUE(HasGeneratedCode(*m.Evaluator.Equations().Items(0))) << "seven values at once";
    EXPECT_FALSE(HasGeneratedCode(m.Last())) << "nine values at once";
    m.X = 2;
    EXPECT_EQ(m.Last().EvaluateReal(), 19.0L);
}

} // namespace

} // namespace kv
