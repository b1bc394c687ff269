// Real programs against the complex routines they stand for: over a grid of
// inputs (zeros of both signs, denormals, huge values, infinities, NaN), an
// equation gives the real part that the complex primitives give, bit for bit,
// and raises where they flag a fault.
#include "ModelFixture.h"
#include "kvMath/builtins/ComplexMath.h"
#include "kvMath/builtins/Functions.h"
#include "kvMath/builtins/Operators.h"
#include "kvMath/fpu/FloatingPoint.h"
#include "kvMath/vm/Listing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using TReference = TComplex (*)(TComplex x, TComplex y);

// The lines are added in order, so a later one can call those before it. The reference must do its
// operations in the order of the last line, since rounding and the signs of zeros depend on it.
struct TRealCase {
    std::vector<const char*> lines; // the last one is evaluated, with x and y bound to real storage
    TReference reference;           // the same arithmetic through the complex routines
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its formula
// rather than by a dump of the struct's bytes.
void PrintTo(const TRealCase& c, std::ostream* os) { *os << '"' << c.lines.back() << '"'; }

// A real operand with the imaginary part +0, as the real linker assumes of an input.
constexpr TComplex Re(long double v) { return TComplex{v, 0.0L}; }

// An x87 long double holds its value in 10 bytes, and the rest of its storage is padding that may
// differ. Comparing bytes also tells -0 from +0 and lets a NaN equal itself, where == does
// neither.
bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

// Each case runs on every pair of these, 16 x 16 = 256 evaluations. 3.0e9 lies beyond a 32-bit
// integer, and 1e4000 squared beyond the largest long double.
const long double Inputs[] = {0.0L,
                              -0.0L,
                              1.0L,
                              -1.0L,
                              0.5L,
                              2.5L,
                              -3.75L,
                              3.0e9L,
                              1e-4940L, // a denormal
                              1e300L,
                              1e4000L,
                              -1e4000L,
                              9.3e18L, // beyond 2^63, where the sine is 0
                              std::numeric_limits<long double>::infinity(),
                              -std::numeric_limits<long double>::infinity(),
                              std::numeric_limits<long double>::quiet_NaN()};

class RealPrograms : public ::testing::TestWithParam<TRealCase> {};

TEST_P(RealPrograms, GiveTheComplexRoutinesRealPartsAndFaults)
{
    // The equation is built once and evaluated for the whole grid: only the storage behind x and y
    // changes between evaluations, so a result kept from the pair before would show as a mismatch.
    const TRealCase& c = GetParam();
    TModel m;
    long double y = 0;
    m.Evaluator.Variables().Add("y", &y, nullptr);
    for (const char* line : c.lines)
        ASSERT_EQ(m.Add(line).Status(), scOk) << line;
    TEquation& equation = m.Last();
    // An empty listing means no real program. Without this check the complex program would run
    // instead, and the case would pass without testing what it is for.
    ASSERT_NE(RealStepListing(equation), "") << "the case must have a real program";
    for (const long double x : Inputs) {
        for (const long double yValue : Inputs) {
            m.X = x;
            y = yValue;
            // The flags are cleared twice: here so that nothing left by the previous pair counts
            // as a fault of the reference, and after reading them so that the reference's own
            // faults are not raised by Evaluate.
            Fpu::Clear();
            const TComplex expected = c.reference(Re(x), Re(yValue));
            Fpu::Settle(expected);
            const bool faults = Fpu::Pending() != 0;
            Fpu::Clear();
            SCOPED_TRACE(testing::Message() << "x = " << double(x) << ", y = " << double(yValue));
            // Both ways out are checked: a value returned requires that the reference flagged
            // nothing, an exception that it flagged something.
            try {
                const TComplex v = equation.Evaluate();
                EXPECT_FALSE(faults) << "no error raised";
                EXPECT_TRUE(SameBits(v.Real, expected.Real)) << double(v.Real) << " for " << double(expected.Real);
                // Compared by value, so the sign of a zero imaginary part is free, and NaN is
                // matched apart because it never equals itself. A result that is not real must
                // still agree here.
                EXPECT_TRUE(v.Imag == expected.Imag || (std::isnan(v.Imag) && std::isnan(expected.Imag)));
            } catch (const EMathError& e) {
                EXPECT_TRUE(faults) << e.Message();
            }
        }
    }
}

// Goes through FnNeg because Re(-v) would have the imaginary part +0, and the cases below need the
// -0 of a real negation.
TComplex NegX(TComplex x) { return FnNeg(x); }

const TRealCase Cases[] = {
    {{"a: x*y - 3/x"},
     [](TComplex x, TComplex y) { return ComplexDifference(ComplexProduct(x, y), ComplexQuotient(Re(3), x)); }},
    // A negation's imaginary part is -0: products and quotients with it are
    // guarded where their zero result would take its sign from it.
    {{"a: -x*y"}, [](TComplex x, TComplex y) { return ComplexProduct(NegX(x), y); }},
    {{"a: y/-x"}, [](TComplex x, TComplex y) { return ComplexQuotient(y, NegX(x)); }},
    {{"a: (x-y)/(y*x)"},
     [](TComplex x, TComplex y) { return ComplexQuotient(ComplexDifference(x, y), ComplexProduct(y, x)); }},
    {{"a: x^3-2*x^2+3*y-4"},
     [](TComplex x, TComplex y) {
         // A literal integral exponent, as 3 and 2 here, gets the linker's own step for integer
         // powers.
         const TComplex a = ComplexPower(x, Re(3));
         const TComplex b = ComplexProduct(Re(2), ComplexPower(x, Re(2)));
         return ComplexDifference(ComplexSum(ComplexDifference(a, b), ComplexProduct(Re(3), y)), Re(4));
     }},
    {{"a: x^-2 + y^0.5 + x^y"},
     [](TComplex x, TComplex y) {
         // 0.5 is not integral and y is not a literal, so these two powers take the general
         // operator.
         return ComplexSum(ComplexSum(ComplexPower(x, Re(-2)), ComplexPower(y, Re(0.5L))), ComplexPower(x, y));
     }},
    {{"a: Sin(x)*Cos(y) + Tan(x)*y"},
     [](TComplex x, TComplex y) {
         return ComplexSum(ComplexProduct(FnSin(x), FnCos(y)), ComplexProduct(FnTan(x), y));
     }},
    {{"a: Exp(-x/2)*Sinh(y) - Cosh(x)/Tanh(y)"},
     [](TComplex x, TComplex y) {
         const TComplex e = ComplexProduct(ComplexExp(ComplexQuotient(NegX(x), Re(2))), FnSinh(y));
         return ComplexDifference(e, ComplexQuotient(FnCosh(x), FnTanh(y)));
     }},
    {{"a: Sqrt(x) + Ln(y) * Abs(x) + Sinc(y)"},
     [](TComplex x, TComplex y) {
         return ComplexSum(ComplexSum(FnSqrt(x), ComplexProduct(ComplexLn(y), FnAbs(x))), FnSinc(y));
     }},
    {{"a: Asin(x) - ACos(y) * ATan(x)"},
     [](TComplex x, TComplex y) { return ComplexDifference(FnAsin(x), ComplexProduct(FnACos(y), FnATan(x))); }},
    {{"a: Round(x) + Int(y)*Odd(x) - Diode(y) + Re(x)"},
     [](TComplex x, TComplex y) {
         const TComplex sum = ComplexSum(FnRound(x), ComplexProduct(FnInt(y), FnOdd(x)));
         return ComplexSum(ComplexDifference(sum, FnDiode(y)), FnRe(x));
     }},
    {{"a: If(x>y and Not(y) or x<=-1; U(x)*Rect(y); Imp(x)+(x\\y))"},
     [](TComplex x, TComplex y) {
         // FnIf receives both branches already computed, so a fault in the branch not chosen
         // counts too. The -1 is a negated 1, as in the line's text.
         const TComplex condition = OpOr(OpAnd(OpGreater(x, y), FnNot(y)), OpLessEqual(x, NegX(Re(1))));
         return FnIf(condition, ComplexProduct(FnU(x), FnRect(y)), ComplexSum(FnImp(x), OpRemainder(x, y)));
     }},
    {{"a: (x=y) + (x<>y)*2 + (x>=y xor x<y)"},
     [](TComplex x, TComplex y) {
         const TComplex sum = ComplexSum(OpEqual(x, y), ComplexProduct(OpNotEqual(x, y), Re(2)));
         return ComplexSum(sum, OpXor(OpGreaterEqual(x, y), OpLess(x, y)));
     }},
    // Inlined and called equations, and a parameterless callee computed once.
    {{"f(u;v): u*v-u", "a: f(-x;y) + f(y;2)"},
     [](TComplex x, TComplex y) {
         // Takes u once and uses it twice, as the equation does with its argument: in the first
         // call that is -x, with its imaginary part -0.
         const auto f = [](TComplex u, TComplex v) { return ComplexDifference(ComplexProduct(u, v), u); };
         return ComplexSum(f(NegX(x), y), f(y, Re(2)));
     }},
    {{"f(u): -u*y", "g(v): f(v)*v", "a: g(x) + g(-y)"},
     [](TComplex x, TComplex y) {
         const auto g = [y](TComplex v) { return ComplexProduct(ComplexProduct(NegX(v), y), v); };
         return ComplexSum(g(x), g(NegX(y)));
     }},
    {{"b: -x*y", "c: b*2", "a: c*b + c/b"},
     [](TComplex x, TComplex y) {
         // b is used by c and again by the last line. Where x is 0 both b and c are zero, so c/b
         // is 0/0 and the case covers a fault as well.
         const TComplex b = ComplexProduct(NegX(x), y);
         const TComplex c = ComplexProduct(b, Re(2));
         return ComplexSum(ComplexProduct(c, b), ComplexQuotient(c, b));
     }},
};

INSTANTIATE_TEST_SUITE_P(RealProgram, RealPrograms, ::testing::ValuesIn(Cases));

// A host variable with storage for its imaginary part, and a constant, enter
// a real program only while their imaginary parts are +0.
TEST(RealProgram, ImaginaryPartsOfTheHostsValuesAreRead)
{
    // The real part stays 6 throughout, so it is the imaginary part that shows whether the host's
    // values were read again.
    TModel m;
    long double re = 2, im = 0;
    m.Evaluator.Variables().Add("w", &re, &im);
    TConstant* k = m.Evaluator.Constants().Add("k", 3, 0);
    TEquation& eq = m.Add("a: w*k");
    ASSERT_NE(RealStepListing(eq), "");
    EXPECT_EQ(eq.Evaluate().Real, 6.0L);
    // Changed after linking and without a rebuild: (2 + i) * 3 = 6 + 3i.
    im = 1;
    EXPECT_EQ(eq.Evaluate().Real, 6.0L);
    EXPECT_EQ(eq.Evaluate().Imag, 3.0L);
    im = 0;
    // The same through the constant, with w real again: 2 * (3 - 2i) = 6 - 4i.
    k->Value().Imag = -2;
    EXPECT_EQ(eq.Evaluate().Imag, -4.0L);
}

} // namespace
