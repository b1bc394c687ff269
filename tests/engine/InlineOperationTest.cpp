// Every built-in operator as both programs run it, the choice made from the
// one table of inline operations: complex programs run the four primitives
// inline and call every other routine; real programs also run the comparisons
// and the logic inline, and call the power and the remainder in their real
// forms.
#include "ModelFixture.h"
#include "kvMath/vm/Listing.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {

namespace {

struct TOperatorCase {
    const char* op;
    const char* complex; // the step of "x op y" in the complex program
    const char* real;    // and in the real program
};

void PrintTo(const TOperatorCase& c, std::ostream* os) { *os << '"' << c.op << '"'; }

class InlineOperations : public ::testing::TestWithParam<TOperatorCase> {};

TEST_P(InlineOperations, RunEachOperatorInTheFormItsTableRowGives)
{
    const TOperatorCase& c = GetParam();
    TModel m;
    long double y = 0;
    m.Evaluator.Variables().Add("y", &y, nullptr);
    TEquation& e = m.Add(std::string("a: x ") + c.op + " y");
    ASSERT_EQ(e.Status(), scOk);
    EXPECT_EQ(StepListing(e), c.complex);
    EXPECT_EQ(RealStepListing(e), c.real);
}

const TOperatorCase Cases[] = {
    {"+", "PushAdd $x $y", "PushAdd $x $y"},
    {"-", "PushSubtract $x $y", "PushSubtract $x $y"},
    {"*", "PushMultiply $x $y", "PushMultiply $x $y\nsigns"},
    {"/", "PushDivide $x $y", "PushDivide $x $y\nsigns"},
    {"^", "PushOperator ^ $x $y", "PushOperator ^ $x $y"},
    {"\\", "PushOperator \\ $x $y", "PushOperator \\ $x $y"},
    {">", "PushOperator > $x $y", "PushGreater $x $y"},
    {"<", "PushOperator < $x $y", "PushLess $x $y"},
    {">=", "PushOperator >= $x $y", "PushGreaterEqual $x $y"},
    {"<=", "PushOperator <= $x $y", "PushLessEqual $x $y"},
    {"=", "PushOperator = $x $y", "PushEqual $x $y"},
    {"<>", "PushOperator <> $x $y", "PushNotEqual $x $y"},
    {"and", "PushOperator and $x $y", "PushAnd $x $y"},
    {"or", "PushOperator or $x $y", "PushOr $x $y"},
    {"xor", "PushOperator xor $x $y", "PushXor $x $y"},
};

INSTANTIATE_TEST_SUITE_P(Linker, InlineOperations, ::testing::ValuesIn(Cases));

} // namespace

} // namespace kv
