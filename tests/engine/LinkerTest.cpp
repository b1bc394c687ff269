// What the linker makes of an equation: fused operands, inlined calls and the
// steps the machine runs, read through the step listing.
#include "ModelFixture.h"
#include "kvMath/vm/Linker.h"
#include "kvMath/vm/Listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kv {

namespace {

struct TLinkCase {
    std::vector<const char*> lines; // the last one is listed
    const char* steps;              // one step a line
};

void PrintTo(const TLinkCase& c, std::ostream* os) { *os << '"' << c.lines.back() << '"'; }

// The case's model, with the constant k = 2, listed by listing.
void ExpectListing(const TLinkCase& c, std::string (*listing)(TEquation&))
{
    TModel m;
    m.Evaluator.Constants().Add("k", 2, 0);
    for (const char* line : c.lines)
        ASSERT_EQ(m.Add(line).Status(), scOk) << line;
    EXPECT_EQ(listing(m.Last()), c.steps);
}

class LinkedSteps : public ::testing::TestWithParam<TLinkCase> {};

TEST_P(LinkedSteps, AreTheExpectedOnes) { ExpectListing(GetParam(), StepListing); }

const TLinkCase Cases[] = {
    // Operands fused into the arithmetic that consumes them
    {{"a: 1"}, "Push 1"},
    {{"a: x"}, "Push $x"},
    {{"a: 2*x"}, "PushMultiply 2 $x"},
    {{"a: x*2+k"}, "PushMultiply $x 2\nAddOperand #k"},
    {{"a: 1+2*3"}, "Push 1\nPushMultiply 2 3\nAdd"},
    {{"a: 8-2-1"}, "PushSubtract 8 2\nSubtractOperand 1"},
    {{"a: x/(x-1)"}, "Push $x\nPushSubtract $x 1\nDivide"},
    {{"a: 1.5j*pi"}, "PushMultiply 1.5j #pi"},
    {{"f(x): 2*x+Sin(x)-1.5j"}, "PushMultiply 2 @x\nCallOperand1 Sin @x\nAdd\nSubtractOperand 1.5j"},
    // Other operators are routines; so are functions, and unary minus is Negate
    {{"a: x^2"}, "PushOperator ^ $x 2"},
    {{"a: (x>1) and (x<2)"}, "PushOperator > $x 1\nPushOperator < $x 2\nOperator and"},
    {{"a: Sin(x)*Cos(x)"}, "CallOperand1 Sin $x\nCallOperand1 Cos $x\nMultiply"},
    {{"a: Sin(2*x)"}, "PushMultiply 2 $x\nCall1 Sin"},
    {{"a: If(x;1;2)"}, "Push $x\nPush 1\nPush 2\nCall3 If"},
    {{"a: -x^2"}, "Push $x\nNegate\nOperatorOperand ^ 2"},
    {{"a: -2^2"}, "PushOperator ^ -2 2"},
    // Calls of an equation that calls no other one are inlined: its
    // parameters bound from the stack, last first, then its list
    {{"f(u;v): u*v-u", "g: f(x;x+1)"},
     "Push $x\nPushAdd $x 1\nBind @f.v\nBind @f.u\nPushMultiply @f.u @f.v\nSubtractOperand @f.u"},
    {{"b: 7", "a: b*2"}, "PushMultiply 7 2"},
    {{"s(u): u*u", "t: s(3)+s(4)"},
     "Push 3\nBind @s.u\nPushMultiply @s.u @s.u\nPush 4\nBind @s.u\nPushMultiply @s.u @s.u\nAdd"},
    // An equation that calls another is called
    {{"e0: 1", "e1: e0+e0", "e2: e1*2"}, "CallEquation e1/0 cached\nMultiplyOperand 2"},
    {{"e0: 1", "e1: e0+e0"}, "PushAdd 1 1"},
    {{"f(u): u*2", "g(v): f(v)+1", "h: g(3)-1"}, "Push 3\nCallEquation g/1 cached\nSubtractOperand 1"},
};

INSTANTIATE_TEST_SUITE_P(Linker, LinkedSteps, ::testing::ValuesIn(Cases));

// The real program of an equation whose values are all real: the complex
// program's steps on real parts, the built-in comparisons and logic inline,
// powers to literal integers without the general power's tests, guards where
// a zero result would take its sign from imaginary parts not followed, and the
// signs of imaginary zeros followed as it runs only where the result, a bound
// parameter or an argument may take either.
const TLinkCase RealCases[] = {
    {{"a: x^3-2*x^2+3*x-4"},
     "PushPowerInt $x 3\nPush 2\nPushPowerInt $x 2\nMultiply\nSubtract\nPushMultiply 3 $x\nAdd\nSubtractOperand 4"},
    {{"a: x^0.5 + (x+1)^-1 + 2^x"},
     "PushOperator ^ $x 0.5\nPushAdd $x 1\nPowerIntOperand -1\nAdd\nPushOperator ^ 2 $x\nAdd"},
    {{"a: If(x>0.5 and k<0.3 or x<0.1; x*2; k-1)"},
     "PushGreater $x 0.5\nPushLess #k 0.3\nAnd\nPushLess $x 0.1\nOr\nPushMultiply $x 2\nPushSubtract #k 1\nIf"},
    {{"a: Sin(x)*x + x/Cos(x) + U(x)*x"},
     "CallOperand1 Sin $x\nMultiplyOperand $x guarded\nPush $x\nCallOperand1 Cos $x\nDivide guarded\nAdd\n"
     "CallOperand1 U $x\nMultiplyOperand $x\nAdd\nsigns"},
    {{"a: -x*2 + (x-k)*(k+x)/3"},
     "Push $x\nNegate\nMultiplyOperand 2 guarded\nPushSubtract $x #k\nPushAdd #k $x\nMultiply\n"
     "DivideOperand 3 guarded\nAdd\nsigns"},
    {{"f(u): u*u", "a: f(x) + f(-x)*k"},
     "Push $x\nBind @f.u\nPushMultiply @f.u @f.u\nPush $x\nNegate\nBind @f.u -0\nPushMultiply @f.u @f.u guarded\n"
     "MultiplyOperand #k guarded\nAdd\nsigns"},
    {{"f(u): u*2", "g(v): f(v)", "a: g(x) + g(x*x)"},
     "Push $x\nCallEquation g/1 cached\nPushMultiply $x $x\nCallEquation g/1 guarded cached\nAdd\nsigns"},
    // a called equation's value is +0 in its imaginary part, or the program stops
    {{"b: x*2", "c: b+1", "a: c*c"}, "CallEquation c/0 cached\nCallEquation c/0 cached\nMultiply\nsigns"},
    // signs known without running: -0 bound, absorbed by a sum with +0
    {{"f(u): u+1", "a: f(-x)*2"}, "Push $x\nNegate\nBind @f.u -0\nPushAdd @f.u 1\nMultiplyOperand 2"},
    // none where a value may be complex, or Rand or a routine of the host's is called
    {{"a: x*2j"}, ""},
    {{"a: Im(x)"}, ""},
    {{"a: Rand(x)"}, ""},
    {{"r: Rand(x)", "s: r*1", "a: s+1"}, ""},
};

class LinkedRealSteps : public ::testing::TestWithParam<TLinkCase> {};

TEST_P(LinkedRealSteps, AreTheExpectedOnes) { ExpectListing(GetParam(), RealStepListing); }

INSTANTIATE_TEST_SUITE_P(Linker, LinkedRealSteps, ::testing::ValuesIn(RealCases));

TEST(Linker, CallOfAFailedEquationIsNotInlined)
{
    TModel m{"bad: 1", "a: bad+1"};
    m.Evaluator.SetOpenComment(' ');
    m.Evaluator.Equations().Items(0)->Build();
    EXPECT_EQ(StepListing(m.Last()), "CallEquation bad/0\nAddOperand 1");
}

TEST(Linker, ALongListAsksTheCancellationHookEveryFewThousandSteps)
{
    TModel m;
    std::string text = "a: x";
    const int terms = 3 * static_cast<int>(Linker::PollInterval);
    for (int i = 0; i < terms; ++i)
        text += "+x";
    TEquation& eq = m.Add(text);
    const std::string listing = StepListing(eq);
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n') + 1, terms + 2);
    EXPECT_EQ(listing.find("Poll"), listing.find("\nPoll\n") + 1);
    std::size_t polls = 0;
    for (std::size_t at = listing.find("Poll"); at != std::string::npos; at = listing.find("Poll", at + 1))
        ++polls;
    EXPECT_EQ(polls, 2u);
    // A short list has none.
    EXPECT_EQ(StepListing(m.Add("b: x+x+x")).find("Poll"), std::string::npos);
}

// The evaluator's paths: each turned off, the model is linked without it at
// its next use; all of them again, as before.
TEST(Linker, TheEvaluationPathsTurnedOffAreNotLinked)
{
    TModel m{"b: x*2", "c: b+1", "a: c+c"};
    const std::string both = "CallEquation c/0 cached\nCallEquation c/0 cached\nAdd";
    ASSERT_EQ(RealStepListing(m.Last()), both);
    const struct {
        uint8_t paths;
        const char* real;
        const char* complex;
    } cases[] = {
        {epRealPrograms, "CallEquation c/0\nCallEquation c/0\nAdd",
         "CallEquation c/0\nCallEquation c/0\nAdd"},
        {epCachedCalls, "", "CallEquation c/0 cached\nCallEquation c/0 cached\nAdd"},
        {0, "", "CallEquation c/0\nCallEquation c/0\nAdd"},
        {AllEvaluationPaths, both.c_str(), "CallEquation c/0 cached\nCallEquation c/0 cached\nAdd"},
    };
    for (const auto& c : cases) {
        SetEvaluationPaths(m.Evaluator, c.paths);
        EXPECT_EQ(RealStepListing(m.Last()), c.real) << int(c.paths);
        EXPECT_EQ(StepListing(m.Last()), c.complex) << int(c.paths);
        m.X = 1.5;
        EXPECT_EQ(m.Last().Evaluate().Real, 8.0L) << int(c.paths);
    }
}

} // namespace

} // namespace kv
