// Routines the host registers may have effects: each routine node runs at most
// once per evaluation, and none runs after the step that faulted.
#include "ModelFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv {

namespace {

int Calls = 0;

TComplex Count1(TComplex z)
{
    ++Calls;
    return z;
}

TComplex Count2(TComplex a, TComplex)
{
    ++Calls;
    return a;
}

TComplex CountOperator(TComplex a, TComplex b)
{
    ++Calls;
    return Complex(a.Real + b.Real, 0.0L);
}

// A model with the host's counting routines: the functions Cnt(u) and
// Cnt2(u;v), which return u, and the word operator "cnt", which adds the real parts.
class THostModel : public TModel {
public:
    THostModel()
    {
        Evaluator.Functions().Add("Cnt", 1, Count1);
        Evaluator.Functions().Add("Cnt2", 2, Count2);
        Evaluator.Operators().Add("cnt", 2, CountOperator);
        Calls = 0;
    }
};

struct TCallCase {
    std::vector<const char*> lines; // the last one is evaluated
    const char* error;              // nullptr: the evaluation succeeds
    int calls;
};

void PrintTo(const TCallCase& c, std::ostream* os) { *os << '"' << c.lines.back() << '"'; }

class HostCalls : public ::testing::TestWithParam<TCallCase> {};

TEST_P(HostCalls, RunOncePerNodeAndNeverAfterTheFault)
{
    const TCallCase& c = GetParam();
    THostModel m;
    for (const char* line : c.lines)
        ASSERT_EQ(m.Add(line).Status(), scOk) << line;
    EXPECT_EQ(ErrorOf(m.Last()), c.error ? c.error : "no error");
    EXPECT_EQ(Calls, c.calls);
}

const char* const Invalid = "Invalid floating point operation";
const char* const NotReal = "Number must be real";

const TCallCase CallCases[] = {
    {{"a: Cnt(1) + Cnt(2)"}, nullptr, 2},
    {{"a: Cnt(1) + 1/0"}, Invalid, 1},
    {{"a: 1/0 + Cnt(1)"}, Invalid, 0},
    {{"a: Cnt2(1;2) * (0/0) + Cnt2(3;4)"}, Invalid, 1},
    {{"a: (2 cnt 3) + 1/0"}, Invalid, 1},
    {{"a: 1/0 + (2 cnt 3)"}, Invalid, 0},
    {{"a: (Cnt(1j) > 0) + Cnt(1)"}, NotReal, 1},
    {{"a: Exp(20000) + Cnt(1j) > 0"}, "Floating point overflow", 0},
    // through an inlined equation, and through one that is called
    {{"f(u): Cnt(u)", "a: f(1) + 1/0"}, Invalid, 1},
    {{"f(u): Cnt(u)", "g(u): f(u) * 2", "a: g(1) + 1/0"}, Invalid, 1},
    {{"f(u): Cnt(u)", "g(u): f(u) * 2", "a: 1/0 + g(1)"}, Invalid, 0},
    {{"f(u): u / 0", "a: Cnt(1) + f(0)"}, Invalid, 1},
    // an equation without parameters that calls one is computed at every call
    {{"h: Cnt(1)", "g: h*1", "a: g + g"}, nullptr, 2},
};

INSTANTIATE_TEST_SUITE_P(HostRoutine, HostCalls, ::testing::ValuesIn(CallCases));

TEST(HostRoutine, FirstCleanEvaluationAfterAFaultCallsOnce)
{
    THostModel m;
    TEquation& fault = m.Add("a: 1/0");
    TEquation& count = m.Add("b: Cnt(1) + 1");
    EXPECT_THROW(fault.Evaluate(), EInvalidOp);
    EXPECT_EQ(count.EvaluateReal(), 2.0L);
    EXPECT_EQ(Calls, 1);
}

TEST(HostRoutine, FlagsLeftSetByTheHostDoNotRepeatACall)
{
    THostModel m;
    TEquation& count = m.Add("b: Cnt(1) + 1");
    volatile long double huge = 1e4000L;
    volatile double narrowed = static_cast<double>(huge); // the host's own overflow
    (void)narrowed;
    EXPECT_EQ(count.EvaluateReal(), 2.0L);
    EXPECT_EQ(Calls, 1);
}

} // namespace

} // namespace kv
