/*
 * Checks what equations evaluate to, which errors they raise and what an evaluation leaves behind.
 * Two tables do the bulk of it: a row holds the lines of a model, the last line is evaluated on
 * the paths in CodePaths, and the outcome is compared with an expected value or message. The
 * single tests after them cover host storage, parameter bindings, random draws, messages of failed
 * builds and the order of faults. RandomState is shared by the whole process, so tests that count
 * draws set it first; a changed comment character stays with its evaluator until it is set back.
 */
#include "ModelFixture.h"
#include "kvMath/builtins/Constants.h"
#include "kvMath/builtins/Functions.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <string>
#include <vector>

namespace kv {

namespace {

// A model whose last line is evaluated; tolerance 0 means bit-exact, otherwise
// it is relative to the expected value (absolute below 1).
struct TValueCase {
    // Added in order, so a line may call the ones before it. It must hold at least one line,
    // because PrintTo reads back().
    std::vector<const char*> lines;
    long double re, im, tolerance;
};

// GoogleTest finds this by argument-dependent lookup and shows a row as its evaluated line;
// without it the row would be printed as raw bytes.
void PrintTo(const TValueCase& c, std::ostream* os) { *os << '"' << c.lines.back() << '"'; }

class ValueTable : public ::testing::TestWithParam<TValueCase> {};

TEST_P(ValueTable, EvaluatesToTheExpectedValue)
{
    const TValueCase& c = GetParam();
    TModel m;
    m.X = 2.5L;
    for (const char* line : c.lines)
        ASSERT_TRUE(m.Add(line).Status() == scOk) << line << ": " << m.Last().Message();
    // One model goes through all the paths, so a switch must also take effect on equations that
    // are already built and have run on another path.
    for (const uint8_t paths : CodePaths) {
        SetEvaluationPaths(m.Evaluator, paths);
        // The cast matters: a uint8_t would be streamed as a character, not as a number.
        SCOPED_TRACE(testing::Message() << "paths " << int(paths));
        // Warming comes after the switch, so that it happens on the path under test.
        Warm(m.Last());
        const TComplex v = m.Last().Evaluate();
        // EXPECT_EQ compares with ==, so a zero of either sign matches an expected 0, as in the
        // row for Round(-0.5), and a NaN would match nothing.
        if (c.tolerance == 0) {
            EXPECT_EQ(v.Real, c.re);
            EXPECT_EQ(v.Imag, c.im);
        } else {
            // The margin grows with the expected value but never falls below the tolerance itself:
            // for Tan(1+1j) it is 1e-17 for the real part 0.27 and 1.08e-17 for the imaginary part
            // 1.08. A NaN result fails, since no comparison with it holds.
            EXPECT_LE(std::fabs(v.Real - c.re), c.tolerance * std::fmax(1.0L, std::fabs(c.re))) << double(v.Real);
            EXPECT_LE(std::fabs(v.Imag - c.im), c.tolerance * std::fmax(1.0L, std::fabs(c.im))) << double(v.Imag);
        }
    }
}

// About 92 times the spacing of 80-bit long doubles at 1 (1.08e-19), and finer than a double
// resolves, so expected values need the L suffix and some twenty digits.
const long double T = 1e-17L; // tolerance for results of transcendental primitives

const TValueCase Values[] = {
    // Literals, constants, the host variable x = 2.5, parameters and calls
    {{"a: 1{nothing else}"}, 1, 0, 0},
    {{"{only a comment}"}, 0, 0, 0},
    {{"a: 2j*2j"}, -4, 0, 0},
    {{"a: 3+4j"}, 3, 4, 0},
    {{"a: x"}, 2.5L, 0, 0},
    {{"a: -x^2"}, 6.25L, 0, 0},
    {{"a: -2^2"}, 4, 0, 0},
    {{"a: 2^3^2"}, 64, 0, 0},
    {{"a: 8-2-1"}, 5, 0, 0},
    {{"a: 3*-2"}, -6, 0, 0},
    {{"a: 3 - -2"}, 5, 0, 0},
    {{"a: 3 -2"}, 1, 0, 0},
    {{"a: 1{one} + 2"}, 3, 0, 0},
    {{"a: (1 {)} + 2)"}, 3, 0, 0},
    {{"a: pi"}, Pi, 0, 0},
    {{"f(x;y): x-y", "g: f(5;2)"}, 3, 0, 0},
    {{"s(u): u*u", "t: s(3)+s(4)"}, 25, 0, 0},
    {{"b: 7", "a: b*2"}, 14, 0, 0},
    {{"f(u;v): u*v-u", "g: f(x;x+1)+f(x;2)"}, 2.5L * 3.5L - 2.5L + 2.5L, 0, 0},
    {{"h(a;b;c;d;e;f;g): a+b+c+d+e+f+g", "k: h(1;2;3;4;5;6;7)"}, 28, 0, 0},
    {{"f(u): u*2", "g(v): f(v)+v", "h: g(f(3))-f(1)"}, 16, 0, 0},
    {{"a: 1+(2*(3+(4*(5+(6)))))"}, 1 + 2 * (3 + 4 * 11), 0, 0},
    // Operators of Part order: complex primitives
    {{"a: (1+2j)*(3+4j)"}, -5, 10, 0},
    {{"a: (1+2j)/(3+4j)"}, 0.44L, 0.08L, T},
    {{"a: 2^10"}, 1024, 0, 0},
    {{"a: 2^-2"}, 0.25L, 0, 0},
    {{"a: (-2)^3"}, -8, 0, 0},
    {{"a: 0^0"}, 1, 0, 0},
    {{"a: 0^2"}, 0, 0, 0},
    {{"a: 4^0.5"}, 2, 0, T},
    {{"a: (-4)^0.5"}, 0, 2, T},
    {{"a: 1j^2"}, -1, 0, T},
    {{"a: (-8)^(1/3)"}, 1, 1.7320508075688772935L, T * 10},
    {{"a: Exp(pi*1j)"}, -1, 0, T},
    {{"a: Ln(-1)"}, 0, Pi, 0},
    {{"a: Ln(1)"}, 0, 0, 0},
    // Real-only operators
    {{"a: 7\\3"}, 1, 0, 0},
    {{"a: -7\\3"}, -1, 0, 0},
    {{"a: 7.5\\2"}, 1.5L, 0, 0},
    {{"a: 7\\-3"}, 1, 0, 0},
    {{"a: 5\\0"}, 0, 0, 0},
    {{"a: 3>2"}, 1, 0, 0},
    {{"a: 2>3"}, 0, 0, 0},
    {{"a: 2>=2"}, 1, 0, 0},
    {{"a: 2<=2"}, 1, 0, 0},
    {{"a: 2<2"}, 0, 0, 0},
    {{"a: (1+1j)=(1+1j)"}, 1, 0, 0},
    {{"a: (1+1j)<>(1+2j)"}, 1, 0, 0},
    {{"a: 1=(1+0j)"}, 1, 0, 0},
    {{"a: 1j=0"}, 0, 0, 0},
    {{"a: 2 and 3"}, 1, 0, 0},
    {{"a: 0 and 5"}, 0, 0, 0},
    {{"a: 0.5 or 0"}, 1, 0, 0},
    {{"a: -1 and 1"}, 1, 0, 0},
    {{"a: 1 xor 1"}, 0, 0, 0},
    {{"a: 1 xor 0"}, 1, 0, 0},
    {{"a: 1 < 2 = 1"}, 1, 0, 0},
    // Functions
    {{"a: U(0)"}, 1, 0, 0},
    {{"a: U(-0.1)"}, 0, 0, 0},
    {{"a: Diode(0)"}, 0, 0, 0},
    {{"a: Diode(2.5)"}, 2.5L, 0, 0},
    {{"a: Rect(0.5)+Rect(-0.5)"}, 2, 0, 0},
    {{"a: Rect(0.5000001)"}, 0, 0, 0},
    {{"a: Imp(1.0e-8)"}, 0, 0, 0},
    {{"a: Imp(0.9e-8)"}, 1, 0, 0},
    {{"a: Imp(0+5j)"}, 1, 0, 0},
    {{"a: Not(0)"}, 1, 0, 0},
    {{"a: Not(0.5)+Not(-1)"}, 0, 0, 0},
    {{"a: Abs(3+4j)"}, 5, 0, 0},
    {{"a: Re(3+4j)"}, 3, 0, 0},
    {{"a: Im(3+4j)"}, 4, 0, 0},
    {{"a: Neg(3+4j)"}, -3, -4, 0},
    {{"a: Sqrt(3+4j)"}, 2, 1, T},
    {{"a: Sqrt(4)"}, 2, 0, 0},
    {{"a: Sqrt(0)"}, 0, 0, 0},
    {{"a: Sqrt(-4)"}, 0, 2, T},
    {{"a: Sin(1+1j)"}, 1.2984575814159772948L, 0.63496391478473610826L, T},
    {{"a: Cos(1+1j)"}, 0.83373002513114904888L, -0.98889770576286509638L, T},
    {{"a: Tan(1+1j)"}, 0.27175258531951171653L, 1.0839233273386945435L, T},
    {{"a: Sinh(1+1j)"}, 0.63496391478473610826L, 1.2984575814159772948L, T},
    {{"a: Cosh(1+1j)"}, 0.83373002513114904888L, 0.98889770576286509638L, T},
    {{"a: Tanh(1+1j)"}, 1.0839233273386945435L, 0.27175258531951171653L, T},
    {{"a: Sin(2^63)+Cos(-(2^63))"}, 0, 0, 0},
    {{"a: Sinc(0.5)"}, 0.63661977236758134308L, 0, T},
    {{"a: Sinc(1)"}, 0, 0, 1e-18L},
    {{"a: Asin(1)"}, Pi / 2, 0, T},
    {{"a: ACos(-1)"}, Pi, 0, T},
    {{"a: Asin(2)"}, Pi / 2, -1.3169578969248167086L, T},
    {{"a: Asin(-2)"}, -Pi / 2, 1.3169578969248167086L, T},
    {{"a: ACos(2)"}, 0, 1.3169578969248167086L, T},
    {{"a: ACos(-2)"}, Pi, -1.3169578969248167086L, T},
    {{"a: ATan(1)"}, Pi / 4, 0, T},
    {{"a: ATan(0.5j)"}, 0, 0.54930614433405484570L, T},
    {{"a: Round(2.5)"}, 2, 0, 0},
    {{"a: Round(3.5)"}, 4, 0, 0},
    {{"a: Round(-2.5)"}, -2, 0, 0},
    {{"a: Round(-0.5)"}, 0, 0, 0},
    {{"a: Int(-2.7)"}, -2, 0, 0},
    {{"a: Int(1e30)"}, 1e30L, 0, 0},
    {{"a: Odd(1.4)"}, 1, 0, 0},
    {{"a: Odd(2.5)+Odd(3.5)"}, 0, 0, 0},
    {{"a: Odd(-3)"}, 1, 0, 0},
    {{"a: If(0.5;7+1j;9)"}, 7, 1, 0},
    {{"a: If(0;7;9)"}, 9, 0, 0},
    {{"a: Exp(-20000)"}, 0, 0, 0}, // underflow is silent
};

// Makes one test per row, named by the row's index, so a row inserted in the middle renumbers
// those after it.
INSTANTIATE_TEST_SUITE_P(Evaluation, ValueTable, ::testing::ValuesIn(Values));

// A model whose last line fails while it is evaluated, with the error's message.
struct TErrorCase {
    std::vector<const char*> lines;
    // The whole text of the message, compared by content with what the exception carries.
    const char* message;
};

void PrintTo(const TErrorCase& c, std::ostream* os) { *os << '"' << c.lines.back() << '"'; }

class ErrorTable : public ::testing::TestWithParam<TErrorCase> {};

TEST_P(ErrorTable, RaisesTheExpectedError)
{
    const TErrorCase& c = GetParam();
    TModel m;
    for (const char* line : c.lines)
        ASSERT_TRUE(m.Add(line).Status() == scOk) << line;
    for (const uint8_t paths : CodePaths) {
        SetEvaluationPaths(m.Evaluator, paths);
        SCOPED_TRACE(testing::Message() << "paths " << int(paths));
        // Stands outside the try block, so a fault that escaped from warming would fail the test
        // instead of passing for the expected one.
        Warm(m.Last());
        try {
            m.Last().Evaluate();
            // Reached only if Evaluate returns; it records the failure and lets the loop go on to
            // the next path.
            ADD_FAILURE() << "no error raised";
        } catch (const Exception& e) {
            // The catch takes the common base class, so the message alone tells a refused argument
            // from the kinds of floating point fault.
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

const char* const NotReal = "Number must be real";
const char* const Invalid = "Invalid floating point operation";
const char* const ZeroDivide = "Floating point division by zero";
const char* const Overflow = "Floating point overflow";

// 1/0 counts as invalid, not as a division by zero: the complex quotient (ac+bd)/(c^2+d^2) becomes
// 0/0. With 2.6e-4000 as divisor only the denominator underflows to 0, which leaves x/0.
// Abs(1e2500) overflows on the way, as its square 1e5000 exceeds the long double limit of about
// 1.19e4932. If evaluates both branches, so a fault in the one not chosen is still raised.
const TErrorCase Errors[] = {
    {{"a: (5+1j)\\2"}, NotReal},
    {{"a: (1+1j)>0"}, NotReal},
    {{"a: 1 and 1j"}, NotReal},
    {{"a: 1 or 1j"}, NotReal},
    {{"a: Not(2j)"}, NotReal},
    {{"a: U(1+1j)"}, NotReal},
    {{"a: If(1j;1;2)"}, NotReal},
    {{"a: Rand(1j)"}, NotReal},
    {{"a: Diode(1j)"}, NotReal},
    {{"a: 1/0"}, Invalid},
    {{"a: 0/0"}, Invalid},
    {{"a: Sinc(0)"}, Invalid},
    {{"a: Round(3e9)"}, Invalid},
    {{"a: Odd(-3e9)"}, Invalid},
    {{"a: 2^3e9"}, Invalid},
    {{"a: 1e10\\1e-10"}, Invalid},
    {{"a: Round(3e9+1j)"}, Invalid}, // the fault of the computation wins over the complex operand
    {{"a: 0^-1"}, ZeroDivide},
    {{"a: 0^0.5"}, ZeroDivide},
    {{"a: Ln(0)"}, ZeroDivide},
    {{"a: ATan(1j)"}, ZeroDivide},
    {{"a: ATan(-1j)"}, ZeroDivide},
    {{"a: If(1;2;Ln(0))"}, ZeroDivide},
    {{"a: If(0;1/0;2)"}, Invalid},
    {{"a: Exp(20000)"}, Overflow},
    {{"a: Sinh(20000)"}, Overflow},
    {{"a: Sin(20000j)"}, Overflow},
    {{"a: Abs(1e2500)"}, Overflow},
    {{"a: 1e4000*1e4000"}, Overflow},
    {{"a: 10^5000"}, Overflow},
    // The first fault in evaluation order is the one reported.
    {{"a: 1e4000*1e4000 + Ln(0) + 0/0"}, Overflow},
    {{"a: Ln(0) + 1e4000*1e4000"}, ZeroDivide},
    {{"a: 0/0 + Ln(0)"}, Invalid},
    {{"a: (0/0 > 1) + Exp(20000)"}, Invalid},
    {{"a: (1j > 1) + Exp(20000)"}, NotReal},
    {{"a: Exp(20000) + (1j > 1)"}, Overflow},
    {{"f(u): Ln(u)", "a: 1 + f(0)"}, ZeroDivide},
    {{"f(u): u > 1", "a: Exp(20000) * f(1j)"}, Overflow},
    // Inside one step the first part that faults decides: the quotient's real
    // part 0/0 comes before its imaginary part's x/0 (d underflows to 0).
    {{"a: 1/2.6e-4000j"}, Invalid},
    {{"a: (1+x)/2.6e-4000j"}, Invalid},
    {{"a: 1/(2.6e-4000j*1)"}, Invalid},
    {{"a: 1/2.6e-4000"}, ZeroDivide},
    // The logarithm of the base (-6907.8 + pi i, though its square underflows)
    // times the exponent overflows.
    {{"a: (-1e-3000)^(0.5+1e4932j)"}, Overflow},
};

// The prefix can be the same as for the value table because the suite name after it differs.
INSTANTIATE_TEST_SUITE_P(Evaluation, ErrorTable, ::testing::ValuesIn(Errors));

// Within a part of a product or quotient each operation is tested in its
// turn: with an infinite x, the real part's first operation 0·x is invalid
// before its second, 1e3000·1e3000, overflows; an overflow that makes a later
// operation invalid stays the cause.
TEST(Evaluation, TheFirstOperationOfAPartDecidesItsFault)
{
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"a: (0+1e3000j)*(x+1e3000j)", Invalid},
        {"a: (1e3000+1e3000j)*(1e3000+1e3000j)", Overflow}, // then inf - inf
    };
    for (const auto& c : cases) {
        TModel m;
        // Infinity can only come in through host storage here; x is read when the equation is
        // evaluated, so setting it before Add is not required.
        m.X = std::numeric_limits<long double>::infinity();
        TEquation& e = m.Add(c.text);
        ASSERT_EQ(e.Status(), scOk) << c.text;
        EXPECT_EQ(ErrorOf(e), c.message) << c.text;
    }
}

TEST(Evaluation, VariablesAreReadLiveThroughTheirStorage)
{
    TModel m;
    long double re = 2.5L, im = -1;
    // The evaluator keeps the addresses, so re and im must live as long as equations read them. v
    // and w share re, and a part given as nullptr reads as 0.
    m.Evaluator.Variables().Add("v", &re, nullptr);
    m.Evaluator.Variables().Add("w", &re, &im);
    m.Evaluator.Variables().Add("z", nullptr, nullptr);
    TEquation& v = m.Add("a: v");
    TEquation& w = m.Add("b: w");
    TEquation& z = m.Add("c: z");
    EXPECT_EQ(v.Evaluate().Real, 2.5L);
    // No rebuild follows: the new value must show in the next evaluation of the equation already
    // built.
    re = 7;
    EXPECT_EQ(v.Evaluate().Real, 7.0L);
    EXPECT_EQ(v.Evaluate().Imag, 0.0L);
    EXPECT_EQ(w.Evaluate().Imag, -1.0L);
    EXPECT_EQ(z.Evaluate().Real, 0.0L);
    EXPECT_EQ(z.Evaluate().Imag, 0.0L);
}

TEST(Evaluation, ArgumentsAreBoundToParametersAndStayBound)
{
    TModel m{"f(x;y): x*y"};
    TEquation& f = m.Last();
    const TComplex args[] = {{2, 0}, {3, 0}};
    EXPECT_EQ(f.Evaluate(args).Real, 6.0L);
    EXPECT_EQ(f.Locals().Items(0)->Value().Real, 2.0L);
    EXPECT_EQ(f.Locals().Items(1)->Value().Real, 3.0L);
    // Missing arguments read as 0; surplus ones are ignored.
    EXPECT_EQ(f.EvaluateReal(), 0.0L);
    // Only the first two bind, so the result is 2*5 = 10 and the 9 has no effect.
    const TComplex more[] = {{2, 0}, {5, 0}, {9, 0}};
    EXPECT_EQ(f.Evaluate(more).Real, 10.0L);
    TModel calls{"f(x;y): x-y", "g: f(5;2)"};
    EXPECT_EQ(calls.Last().Evaluate().Real, 3.0L);
    // A call binds the callee's own parameters, so after g has run, f still holds the 5 and 2 it
    // was called with.
    TEquation& callee = *calls.Evaluator.Equations().Items(0);
    EXPECT_EQ(callee.Locals().Items(0)->Value().Real, 5.0L);
    EXPECT_EQ(callee.Locals().Items(1)->Value().Real, 2.0L);
}

TEST(Evaluation, EvaluateRealGivesTheRealPart)
{
    TModel m{"a: 1+2j"};
    EXPECT_EQ(m.Last().EvaluateReal(), 1.0L);
}

TEST(Evaluation, FailedBuildShowsItsMessageAndYieldsZero)
{
    TModel m{"a: 1+"};
    // Evaluating a line that failed to build does not throw: it reports through the message hook
    // and gives 0.
    const TComplex v = m.Last().Evaluate();
    EXPECT_EQ(v.Real, 0.0L);
    EXPECT_EQ(v.Imag, 0.0L);
    EXPECT_EQ(m.Shown, "Incomplete expression|");
}

// Rebuilding with other syntax characters makes a line that built before fail,
// while the equations that call it keep their compiled form.
void BreakByComment(TModel& m, int index)
{
    // With a space as the opening character, everything after "bad:" becomes a comment and the
    // line has no expression left. The setting stays in force, so later lines with spaces would
    // fail too until '{' is restored.
    m.Evaluator.SetOpenComment(' ');
    // Only this equation is built again; its callers must not be, or they would fail in the same
    // way.
    m.Evaluator.Equations().Items(index)->Build();
    // A fatal assertion in a helper returns from the helper only; the calling test goes on.
    ASSERT_NE(m.Evaluator.Equations().Items(index)->Status(), scOk);
}

TEST(Evaluation, CallOfAFailedEquationShowsItsMessageAndUsesZero)
{
    TModel m{"bad: 1", "a: bad + 5"};
    BreakByComment(m, 0);
    const TComplex v = m.Last().Evaluate();
    // The failed call counts as 0, so 0 + 5 = 5.
    EXPECT_EQ(v.Real, 5.0L);
    EXPECT_EQ(m.Shown, "Incomplete equation|");
}

// Without a hook the library says nothing: the message is kept for the host
// to ask for, the last one standing.
TEST(Evaluation, UnhookedMessageIsKeptNotPrinted)
{
    TModel m{"bad: 1", "a: bad + 5", "c: 1+"};
    m.Evaluator.OnShowMessage = nullptr;
    BreakByComment(m, 0);
    // Still empty after two failed builds, of bad and of c: a message is left by evaluating, not
    // by building.
    EXPECT_EQ(m.Evaluator.LastMessage(), "");
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(m.Evaluator.Equations().Items(1)->EvaluateReal(), 5.0L);
    EXPECT_EQ(m.Evaluator.LastMessage(), "Incomplete equation");
    EXPECT_EQ(m.Last().EvaluateReal(), 0.0L);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(m.Evaluator.LastMessage(), "Incomplete expression");
    EXPECT_EQ(m.Shown, "");
}

TEST(Evaluation, FaultBeforeAFailedCallShowsNoMessage)
{
    TModel m{"bad: 1", "a: 0/0 + bad"};
    BreakByComment(m, 0);
    // The 0/0 stands to the left of the call, so it comes first in evaluation order and the call's
    // message must not appear.
    EXPECT_THROW(m.Last().Evaluate(), EInvalidOp);
    EXPECT_EQ(m.Shown, "");
}

TEST(Evaluation, FailedCalleeMessageIsShownOnceWhenAFaultFollows)
{
    TModel m{"bad: 1", "b: bad*1", "a: bad + b + Ln(0)"};
    BreakByComment(m, 0);
    EXPECT_THROW(m.Last().Evaluate(), EZeroDivide);
    // a reaches bad twice, directly and through b, which itself still has its compiled form; hence
    // two messages.
    EXPECT_EQ(m.Shown, "Incomplete equation|Incomplete equation|") << "once per call, not once per run";
}

// The message hook may evaluate (a window repaints while its box is shown): that
// evaluation is one of its own, with its own faults and draws.
TEST(Evaluation, EvaluationInsideTheMessageHookIsOneOfItsOwn)
{
    // Fixes the draws: from 0 the first step leaves 1 and the second 134775814, the value checked
    // at the end.
    RandomState() = 0;
    TModel m{"bad: 1", "r: Rand(65000)", "z: 0/0", "a: bad + Rand(1) + 1/0"};
    BreakByComment(m, 0);
    std::string nested;
    // Replaces the fixture's hook. It evaluates r, which draws once, and z, whose fault is caught
    // here so that it does not leave the hook.
    m.Evaluator.OnShowMessage = [&](TEquation*, const std::string&) {
        nested += std::to_string(static_cast<int>(m.Evaluator.Equations().Items(1)->EvaluateReal())) + "|";
        try {
            m.Evaluator.Equations().Items(2)->Evaluate();
        } catch (const EInvalidOp& e) {
            nested += e.Message() + "|";
        }
    };
    EXPECT_THROW(m.Last().Evaluate(), EInvalidOp);
    EXPECT_EQ(nested, "0|Invalid floating point operation|") << "the hook ran once";
    EXPECT_EQ(RandomState(), 134775814u) << "one draw inside the hook, one outside";
    // Lets the next line build again. bad itself is not rebuilt and still counts as 0, so b gives
    // 2 and not 3; the hook runs once more, after nested and the random state have been checked.
    m.Evaluator.SetOpenComment('{');
    TEquation& clean = m.Add("b: bad + 2");
    EXPECT_EQ(clean.EvaluateReal(), 2.0L);
}

// Host storage may hold infinities: inf + -inf in the real part comes before
// the overflow of the imaginary part.
TEST(Evaluation, FirstFaultingPartOfASumDecides)
{
    TModel m;
    long double plus = INFINITY, minus = -INFINITY;
    m.Evaluator.Variables().Add("p", &plus, nullptr);
    m.Evaluator.Variables().Add("n", &minus, nullptr);
    // The imaginary parts add up to 2e4932, above the limit of about 1.19e4932, so both parts
    // fault and the real one, being first, decides.
    TEquation& sum = m.Add("a: (p+1e4932j) + (n+1e4932j)");
    EXPECT_THROW(sum.Evaluate(), EInvalidOp);
    TEquation& difference = m.Add("b: (p+1e4932j) - (p-1e4932j)");
    EXPECT_THROW(difference.Evaluate(), EInvalidOp);
}

TEST(Evaluation, EmptyEquationYieldsZero)
{
    TModel m{""};
    const TComplex v = m.Last().Evaluate();
    EXPECT_EQ(v.Real, 0.0L);
    EXPECT_EQ(v.Imag, 0.0L);
    // An empty line is a successful build, unlike an incomplete one, so its 0 comes without an
    // error status.
    EXPECT_EQ(m.Last().Message(), "Ok");
    EXPECT_EQ(m.Last().Locals().Count(), 0);
}

TEST(Evaluation, RandDrawsTheProcessWideSequence)
{
    RandomState() = 0;
    TModel m{"r: Rand(65000)"};
    // The numbers fit a state that steps as s*134775813+1 modulo 2^32, with a draw of s*65000/2^32
    // cut to an integer: state 1 gives 0, and state 134775814 gives 2039.69, cut to 2039.
    const long double expected[] = {0, 2039, 55968, 13167, 17739};
    for (long double k : expected)
        EXPECT_NEAR(m.Last().EvaluateReal(), k, 1e-12L);
    // A refused argument does not advance the state.
    const uint32_t state = RandomState();
    TModel bad{"r: Rand(1j)"};
    EXPECT_THROW(bad.Last().Evaluate(), EkvMathEvaluatorError);
    EXPECT_EQ(RandomState(), state);
}

TEST(Evaluation, FaultLocationRunsFromTheSameRandomState)
{
    RandomState() = 0;
    TModel m{"r: Rand(1) + Rand(1) + 1/0"};
    EXPECT_THROW(m.Last().Evaluate(), EInvalidOp);
    // Finding the fault must not leave extra draws behind, or later evaluations would continue
    // from another point of the sequence.
    EXPECT_EQ(RandomState(), 134775814u) << "two draws, not four";
}

TEST(Evaluation, NextEvaluationAfterAFaultIsClean)
{
    TModel m{"a: 1/0", "b: 2"};
    // b has no operation that can fault, so an error from it could only be left over from this
    // evaluation.
    EXPECT_THROW(m.Evaluator.Equations().Items(0)->Evaluate(), EInvalidOp);
    EXPECT_EQ(m.Last().EvaluateReal(), 2.0L);
}

TEST(Evaluation, RegistryChangesAfterBuildAreResolvedOrRefused)
{
    TModel m;
    long double a = 1, b = 2;
    TVariable* first = m.Evaluator.Variables().Add("va", &a, nullptr);
    m.Evaluator.Variables().Add("vb", &b, nullptr);
    TEquation& eq = m.Add("e: vb");
    EXPECT_EQ(eq.EvaluateReal(), 2.0L);
    // Shortens the list under an equation already built. Evaluating must then refuse rather than
    // read whatever stands at the old position, until Build looks the name up again.
    delete first; // vb moves to the position that x... held before it
    EXPECT_THROW(eq.Evaluate(), EkvMathEvaluatorError);
    eq.Build();
    EXPECT_EQ(eq.EvaluateReal(), 2.0L);
}

} // namespace

} // namespace kv
