// Real programs against the complex arithmetic they stand for: over a grid of
// inputs (zeros of both signs, denormals, huge values, infinities, NaN), an
// equation gives the value that the complex primitives give, both parts bit
// for bit (the imaginary zero's sign included), and raises where they flag a
// fault; random models give what their complex programs give, and bind the
// parameters of the equations they inline as those do.
#include "ModelFixture.h"
#include "RandomExpression.h"
#include "kvMath/builtins/ComplexMath.h"
#include "kvMath/builtins/Functions.h"
#include "kvMath/builtins/Operators.h"
#include "kvMath/fpu/FloatingPoint.h"
#include "kvMath/registry/BuiltinTable.h"
#include "kvMath/vm/GeneratedCode.h"
#include "kvMath/vm/Listing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace kv {

namespace {

using TReference = std::function<TComplex(TComplex x, TComplex y)>;

struct TRealCase {
    std::vector<const char*> lines; // the last one is evaluated, with x and y bound to real storage
    TReference reference;           // the same arithmetic through the complex routines
};

void PrintTo(const TRealCase& c, std::ostream* os) { *os << '"' << c.lines.back() << '"'; }

constexpr TComplex Re(long double v) { return TComplex{v, 0.0L}; }

// The built-ins of one argument that have a real form, as the table lists
// them (kept for the whole run: the cases and the vocabulary point into it).
const std::vector<std::string>& RealFormFunctions()
{
    static const std::vector<std::string> names = [] {
        TkvMathEvaluator evaluator;
        std::vector<std::string> found;
        for (int32_t i = 0; i < evaluator.Functions().Count(); ++i) {
            if (evaluator.Functions().Items(i)->ParamCount() == 1 && RealFunctionForm(i).Routine)
                found.push_back(evaluator.Functions().Items(i)->Name());
        }
        return found;
    }();
    return names;
}

bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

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
    const TRealCase& c = GetParam();
    TModel m;
    long double y = 0;
    m.Evaluator.Variables().Add("y", &y, nullptr);
    for (const char* line : c.lines)
        ASSERT_EQ(m.Add(line).Status(), scOk) << line;
    TEquation& equation = m.Last();
    ASSERT_NE(RealStepListing(equation), "") << "the case must have a real program";
    for (const uint8_t paths : CodePaths) {
        SetEvaluationPaths(m.Evaluator, paths);
        for (const long double x : Inputs) {
            for (const long double yValue : Inputs) {
                m.X = x;
                y = yValue;
                Fpu::Clear();
                const TComplex expected = c.reference(Re(x), Re(yValue));
                Fpu::Settle(expected);
                const bool faults = Fpu::Pending() != 0;
                Fpu::Clear();
                SCOPED_TRACE(testing::Message() << "paths " << int(paths) << ", x = " << double(x)
                                                << ", y = " << double(yValue));
                try {
                    const TComplex v = equation.Evaluate();
                    EXPECT_FALSE(faults) << "no error raised";
                    EXPECT_TRUE(SameBits(v.Real, expected.Real)) << double(v.Real) << " for " << double(expected.Real);
                    EXPECT_TRUE(SameBits(v.Imag, expected.Imag)) << double(v.Imag) << " for " << double(expected.Imag);
                    EXPECT_TRUE(SameBits(equation.EvaluateReal(), expected.Real)) << "the real part alone";
                } catch (const EMathError& e) {
                    EXPECT_TRUE(faults) << e.Message();
                }
            }
        }
    }
}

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
         const TComplex a = ComplexPower(x, Re(3));
         const TComplex b = ComplexProduct(Re(2), ComplexPower(x, Re(2)));
         return ComplexDifference(ComplexSum(ComplexDifference(a, b), ComplexProduct(Re(3), y)), Re(4));
     }},
    {{"a: x^-2 + y^0.5 + x^y"},
     [](TComplex x, TComplex y) {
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
         const TComplex condition = OpOr(OpAnd(OpGreater(x, y), FnNot(y)), OpLessEqual(x, NegX(Re(1))));
         return FnIf(condition, ComplexProduct(FnU(x), FnRect(y)), ComplexSum(FnImp(x), OpRemainder(x, y)));
     }},
    {{"a: (x=y) + (x<>y)*2 + (x>=y xor x<y)"},
     [](TComplex x, TComplex y) {
         const TComplex sum = ComplexSum(OpEqual(x, y), ComplexProduct(OpNotEqual(x, y), Re(2)));
         return ComplexSum(sum, OpXor(OpGreaterEqual(x, y), OpLess(x, y)));
     }},
    // Truth values taken by If, by arithmetic, by a built-in, and kept across a call.
    {{"a: If(x<y; x>0; 3) - (x>y)/(y<x+1) + Sin(x>y)*(x<=y) + ((x=y) + Cos(y))"},
     [](TComplex x, TComplex y) {
         const TComplex choice = FnIf(OpLess(x, y), OpGreater(x, Re(0)), Re(3));
         const TComplex quotient = ComplexQuotient(OpGreater(x, y), OpLess(y, ComplexSum(x, Re(1))));
         const TComplex product = ComplexProduct(FnSin(OpGreater(x, y)), OpLessEqual(x, y));
         return ComplexSum(ComplexSum(ComplexDifference(choice, quotient), product), ComplexSum(OpEqual(x, y), FnCos(y)));
     }},
    // Inlined and called equations, and a parameterless callee computed once.
    {{"f(u;v): u*v-u", "a: f(-x;y) + f(y;2)"},
     [](TComplex x, TComplex y) {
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
         const TComplex b = ComplexProduct(NegX(x), y);
         const TComplex c = ComplexProduct(b, Re(2));
         return ComplexSum(ComplexProduct(c, b), ComplexQuotient(c, b));
     }},
};

INSTANTIATE_TEST_SUITE_P(RealProgram, RealPrograms, ::testing::ValuesIn(Cases));

// Each built-in of one argument that has a real form, alone, against its own
// complex routine: what the table lists is checked on every path as it is added.
std::vector<TRealCase> BuiltinCases()
{
    static std::vector<std::string> lines; // the cases' texts, for the whole run
    TkvMathEvaluator evaluator;
    std::vector<TRealCase> cases;
    lines.reserve(RealFormFunctions().size());
    for (const std::string& name : RealFormFunctions()) {
        const TFunctionProc routine = BuiltinFunction(evaluator.Functions().IndexOf(name));
        lines.push_back("a: " + name + "(x)");
        cases.push_back({{lines.back().c_str()}, [routine](TComplex x, TComplex) { return routine.Proc1(x); }});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryBuiltin, RealPrograms, ::testing::ValuesIn(BuiltinCases()));

// A host variable with storage for its imaginary part, and a constant, enter
// a real program only while their imaginary parts are +0.
TEST(RealProgram, ImaginaryPartsOfTheHostsValuesAreRead)
{
    TModel m;
    long double re = 2, im = 0;
    m.Evaluator.Variables().Add("w", &re, &im);
    TConstant* k = m.Evaluator.Constants().Add("k", 3, 0);
    TEquation& eq = m.Add("a: w*k");
    ASSERT_NE(RealStepListing(eq), "");
    EXPECT_EQ(eq.Evaluate().Real, 6.0L);
    im = 1;
    EXPECT_EQ(eq.Evaluate().Real, 6.0L);
    EXPECT_EQ(eq.Evaluate().Imag, 3.0L);
    im = 0;
    k->Value().Imag = -2;
    EXPECT_EQ(eq.Evaluate().Imag, -4.0L);
}

// Random models: each evaluated at the top (where its real program runs when
// it has one) and inside a routine of the host's (an evaluation nested in a
// checked one, which runs the complex program), with the same inputs: the same
// real part bit for bit, or the same error.
// Over x and y, and where the model has them, the helpers g (no parameters,
// its value reused within a run) and f(u;v); in f's own text, over its
// parameters u and v. The functions: every built-in of one argument that has
// a real form, as the table lists them.
TVocabulary RealWords()
{
    std::vector<const char*> functions;
    for (const std::string& name : RealFormFunctions())
        functions.push_back(name.c_str());
    return {{"x", "y", "x", "0", "1", "2", "0.5", "3", "1e-4940", "1e4000", "pi"},
            functions,
            {"+", "-", "*", "/", "*", "^", "\\", ">", "<=", "=", "and", "xor"},
            {"u", "v"},
            "y"};
}

// What an evaluation gives: its message or value, and the values of every
// equation's parameters after it (those of inlined equations bound on the way).
struct TObserved {
    std::string Outcome = "value";
    TComplex Value{};
    std::vector<TComplex> Parameters;
};

TObserved Observe(TEquation& equation)
{
    TObserved observed;
    try {
        observed.Value = equation.Evaluate();
    } catch (const Exception& error) {
        observed.Outcome = error.Message();
    }
    TEquations& list = equation.Evaluator()->Equations();
    for (int32_t i = 0; i < list.Count(); ++i) {
        for (int32_t k = 0; k < list.Items(i)->Locals().Count(); ++k)
            observed.Parameters.push_back(list.Items(i)->Locals().Items(k)->Value());
    }
    return observed;
}

bool SameBits(const TComplex& a, const TComplex& b) { return SameBits(a.Real, b.Real) && SameBits(a.Imag, b.Imag); }

std::string Text(const TComplex& v)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%.21Lg, %.21Lg)", v.Real, v.Imag);
    return text;
}

// The evaluation at the top (its real program where it has one) and the same
// evaluation nested in a routine of the host's (checked: the complex program).
TEquation* Nested = nullptr;
TObserved NestedObserved;

TComplex EvaluateNested(TComplex)
{
    NestedObserved = Observe(*Nested);
    return Complex(0.0L, 0.0L);
}

void ExpectSameAsNested(const TObserved& top)
{
    ASSERT_EQ(top.Outcome, NestedObserved.Outcome);
    if (top.Outcome != "value")
        return;
    EXPECT_TRUE(SameBits(top.Value, NestedObserved.Value))
        << Text(top.Value) << " for " << Text(NestedObserved.Value);
    ASSERT_EQ(top.Parameters.size(), NestedObserved.Parameters.size());
    for (std::size_t i = 0; i < top.Parameters.size(); ++i) {
        EXPECT_TRUE(SameBits(top.Parameters[i], NestedObserved.Parameters[i]))
            << "parameter " << i << ": " << Text(top.Parameters[i]) << " for " << Text(NestedObserved.Parameters[i]);
    }
}

// Negations, products and quotients of negative values, the sine past pi/2,
// a choice between such values and parameters bound to them: imaginary parts
// that are -0 in the complex program, or +0 and -0 depending on the inputs.
TEST(RealProgram, KeepsTheComplexProgramsSignsOfImaginaryZeros)
{
    const std::vector<std::vector<const char*>> models = {
        {"a: -x"},
        {"a: (-2)*(-3)"},
        {"a: -x*x"},
        {"a: Sin(-x)"},
        {"a: 0.9*Cos(x/10)"},
        {"a: x*y/(x-y)"},
        {"a: Exp(-x) + Sinh(-y)"},
        {"a: Cosh(y)*Tanh(x) - Tan(x)*Sinc(y)"},
        {"a: If(x > y; -x; y)"},
        {"f(u;v): u*v + 1", "a: f(-x; -y)"},
        {"f(u;v): u + v", "b: f(x*y; -3)", "a: b*b + x"},
        {"c: -y", "a: c*x"},
        // arguments of a called (not inlined) equation: -0 known, and either
        {"f(u): u*3", "g(v): f(v)*1", "a: g(-x)"},
        {"f(u): u*3", "g(v): f(v)*1", "a: g(x*y) + g(Sin(x))"},
    };
    for (const auto& lines : models) {
        TModel m;
        long double y = 0;
        m.Evaluator.Variables().Add("y", &y, nullptr);
        m.Evaluator.Functions().Add("Nest", 1, EvaluateNested);
        for (const char* line : lines)
            ASSERT_EQ(m.Add(line).Status(), scOk) << line;
        TEquation& equation = m.Last();
        TEquation& outer = m.Add("r: Nest(0)");
        Nested = &equation;
        EXPECT_NE(RealStepListing(equation), "") << lines.back();
        for (const long double x : {2.0L, -2.0L, 0.0L, -0.0L, 1.75L, -31.5L}) {
            for (const uint8_t paths : CodePaths) {
                SetEvaluationPaths(m.Evaluator, paths);
                m.X = x;
                y = 3 - x;
                Warm(equation);
                const TObserved top = Observe(equation);
                outer.Evaluate();
                SCOPED_TRACE(std::string(lines.back()) + " at x = " + std::to_string(double(x)) + ", paths " +
                             std::to_string(paths));
                ExpectSameAsNested(top);
                // The real part alone, where the result's sign need not be followed.
                if (top.Outcome == "value")
                    EXPECT_TRUE(SameBits(equation.EvaluateReal(), top.Value.Real));
            }
        }
    }
}

// Imaginary zeros of -0 that called (not inlined) equations give, taken by a
// product or a quotient: the caller's real program knows its callees' values
// as +0, and must stop where they are not, following signs or not. Every line
// of each model (as a host adds them to a fresh evaluator, then builds them),
// evaluated twice on every path and nested in a routine of the host's, gives
// what the complex programs alone give, both parts bit for bit.
TEST(RealProgram, SignsOfZerosFromCalledEquationsAreTheComplexPrograms)
{
    const std::vector<std::vector<const char*>> models = {
        {"e4:-e", "e5:e4", "e6:e5", "e:e6*e"},
        {"e3:e>6", "e4:-e", "e5:e4", "e7:e5", "e:e3/e7"},
        {"c0: x", "c: -c0", "a: c*x"}, // a zero at x = 0 and -0
        {"c0: x", "c: -c0", "d: c*1", "a: d*x + c/(x-x+1)"},
    };
    const uint8_t paths[] = {AllEvaluationPaths, AllEvaluationPaths & ~epGeneratedCode,
                             epRealPrograms | epGeneratedCode, epRealPrograms, epCachedCalls};
    for (const auto& lines : models) {
        for (const long double x : {0.0L, -0.0L, 2.0L}) {
            const auto observe = [&](uint8_t evaluationPaths, bool nested) {
                TModel m;
                long double c[2] = {0.5L, 0.25L};
                m.Evaluator.Variables().Add("C", &c[0], &c[1]);
                m.Evaluator.OnCancelQuery = [] { return false; };
                m.Evaluator.Functions().Add("Nest", 1, EvaluateNested);
                SetEvaluationPaths(m.Evaluator, evaluationPaths);
                m.X = x;
                std::vector<TEquation*> equations;
                for (const char* line : lines)
                    equations.push_back(m.Evaluator.Equations().Add(line));
                for (TEquation* equation : equations)
                    EXPECT_EQ(equation->Build(), true) << equation->Text();
                TEquation& outer = m.Add("r: Nest(0)");
                std::vector<TObserved> observed;
                for (TEquation* equation : equations) {
                    for (int again = 0; again < 2; ++again) {
                        Nested = equation;
                        if (nested)
                            outer.Evaluate();
                        observed.push_back(nested ? NestedObserved : Observe(*equation));
                    }
                }
                return observed;
            };
            const std::vector<TObserved> reference = observe(0, false);
            for (const uint8_t p : paths) {
                for (const bool nested : {false, true}) {
                    const std::vector<TObserved> observed = observe(p, nested);
                    for (std::size_t i = 0; i < observed.size(); ++i) {
                        SCOPED_TRACE(std::string(lines[i / 2]) + (i % 2 ? ", again" : "") + " at x = " +
                                     std::to_string(double(x)) + ", paths " + std::to_string(p) +
                                     (nested ? ", nested" : ""));
                        NestedObserved = reference[i];
                        ExpectSameAsNested(observed[i]);
                    }
                }
            }
        }
    }
}

// Encodings the x87 unit does not produce, in the host's storage: a
// pseudo-denormal (exponent 0, integer bit set), an unnormal (integer bit clear
// under a nonzero exponent) and a pseudo-infinity give what the complex program
// gives, in the value and the fault.
TEST(RealProgram, InvalidEncodingsOfTheHostsValuesGiveTheComplexProgramsResults)
{
    const struct {
        uint64_t mantissa;
        uint16_t signExponent;
    } encodings[] = {{0x8000000000000001u, 0x0000}, {0x8000000000000000u, 0x8000}, {0x4000000000000000u, 0x3FFF},
                     {0x0000000000000000u, 0x4001}, {0x0000000000000000u, 0x7FFF}};
    for (const char* text : {"a: Sin(x)", "a: x and 1", "a: 0 or x", "a: x*2 + 1", "a: Abs(x) > 0", "f(u): u*3", "a: If(x; 1; 2)"}) {
        TModel m;
        m.Evaluator.Functions().Add("Nest", 1, EvaluateNested);
        if (std::string(text).starts_with("f(")) {
            m.Add(text);
            text = "a: f(x)";
        }
        TEquation& equation = m.Add(text);
        TEquation& outer = m.Add("r: Nest(0)");
        ASSERT_NE(RealStepListing(equation), "") << text;
        Nested = &equation;
        for (const auto& encoding : encodings) {
            for (const uint8_t paths : CodePaths) {
                SetEvaluationPaths(m.Evaluator, paths);
                std::memcpy(&m.X, &encoding.mantissa, 8);
                std::memcpy(reinterpret_cast<char*>(&m.X) + 8, &encoding.signExponent, 2);
                Warm(equation);
                const TObserved top = Observe(equation);
                outer.Evaluate();
                SCOPED_TRACE(std::string(text) + " at an encoding of exponent " +
                             std::to_string(encoding.signExponent) + ", paths " + std::to_string(paths));
                ExpectSameAsNested(top);
            }
        }
    }
}

TEST(RealProgram, RandomModelsGiveTheirComplexProgramsValues)
{
    TModel m;
    long double y = 0;
    m.Evaluator.Variables().Add("y", &y, nullptr);
    m.Evaluator.Functions().Add("Nest", 1, EvaluateNested);
    TRandomExpression random(20261216, RealWords());
    int real = 0;
    int generated = 0;
    for (int model = 0; model < 3000; ++model) {
        const std::string text = "e: " + random.Next(4, TRandomExpression::Calls);
        m.Add("g: " + random.Next(3, TRandomExpression::Helper));
        m.Add("f(u;v): " + random.Next(3, TRandomExpression::Parameters));
        TEquation& e = m.Add(text);
        TEquation& outer = m.Add("r: Nest(0)");
        ASSERT_EQ(e.Status(), scOk) << text;
        ASSERT_EQ(m.Evaluator.Equations().Items(1)->Status(), scOk);
        Nested = &e;
        SetEvaluationPaths(m.Evaluator, AllEvaluationPaths);
        real += RealStepListing(e) != "";
        generated += HasGeneratedCode(e);
        for (const long double x : {0.0L, -0.0L, 0.75L, -2.5L, 3.0e9L, std::numeric_limits<long double>::infinity()}) {
            for (const uint8_t paths : CodePaths) {
                SetEvaluationPaths(m.Evaluator, paths);
                m.X = x;
                y = -x / 3;
                Warm(e);
                const TObserved top = Observe(e);
                outer.Evaluate();
                SCOPED_TRACE(m.Evaluator.Equations().Items(0)->Text() + " | " +
                             m.Evaluator.Equations().Items(1)->Text() + " | " + text + " at x = " +
                             std::to_string(double(x)) + ", paths " + std::to_string(paths));
                ExpectSameAsNested(top);
            }
        }
        m.Evaluator.Equations().Clear();
    }
    EXPECT_GT(real, 1000) << "models with a real program";
    if (CanGenerateCode())
        EXPECT_GT(generated, 300) << "models whose real program runs as machine code";
}

// Inlined equations whose parameters the machine code keeps in registers:
// bound again while an earlier binding is still held, bound to truth values,
// read under other values, and more of them than the registers hold; and
// equations the code computes in place, once, their values read again. The
// value and every parameter left behind are the complex program's.
TEST(RealProgram, InlinedParametersAndCallsGiveTheComplexProgramsValues)
{
    const struct {
        std::vector<const char*> lines; // the last one is evaluated
        bool generated;
    } cases[] = {
        {{"f(u;v): u*v-u", "a: f(x;x+1)+f(x;2)"}, true},
        {{"f(u;v): u-v", "a: f(1; f(x;2))"}, true},                           // the inner binding held under the outer
        {{"f(u;v): u/v", "a: If(x>1; f(x;3); x) * f(2;x) - f(x>2; x<5)"}, true}, // under If's operands; truth values
        {{"f(u): u", "a: f(x)+f(x+1)*f(2)"}, true},                           // a body that is one value
        {{"g(a;b;c;d): a*b+c*d-(a-b)*(c+d)", "s: g(x;x+1;x+2;x+3)*g(x+1;x;2;3) + g(g(x;1;2;3);x;1;2)"}, true},
        {{"h(p;q;r): (p+q)*(q+r)*(r+p)", "a: h(x;h(x;1;2);h(2;x;h(x;x;x)))"}, true},
        {{"k(a;b;c;d;e): a*(b+(c*(d+e)))", "a: k(x;1;2;3;x) + k(k(x;x;x;x;x);2;x;1;3)"}, true},
        // computed in place
        {{"e0: x", "e1: e0+e0", "e2: e1*e1-e0", "a: e2/e1 + e0 - e1"}, true},
        {{"g0: x*x", "g: g0+1", "h: g*2", "k: g-g0", "a: h*k + g - If(g > 3; k; h)"}, true},
        {{"t0: x>1", "t: t0 or x<-2", "a: If(t; x; -x) + t*3"}, true}, // truth values
        {{"d0: x", "d: d0-1", "a: (x+(x+(x+(x+(x+d)))))*d"}, true},      // the kept value given up for registers
        {{"f(u): u*u", "g0: x", "g: f(g0)+1", "a: g*g + f(2)"}, false},   // g binds f's parameter
        {{"c0: x", "c: -c0", "a: c*x"}, false}, // c's imaginary part is -0, which a's real program stops at
        {{"p0: x", "p: p0*p0", "q: p*p0", "a: q - p*2"}, true}, // the signs of p's and q's are known as they run
        {{"p0: x", "p: p0*p0", "a: p - 0"}, true}, // p's is -0 for x < 0, where a's real program stops
        // values held across a built-in's call, truth values among them: the
        // registers hold them all after it
        {{"a: (x>1) + ((x>2) + ((x>3) + ((x>4) + (x + (x + (x + (x + Sin(x))))))))"}, false},
        {{"a: (x>1) + ((x>2) + ((x>3) + (x + (x + (x + Sin(x))))))"}, true},
        {{"f(u;v;w;z): u*v+w*z", "a: (x>1) + ((x>2) + ((x>3) + f(x;x+1;x+2;x+3) * Sin(x)))"}, true},
    };
    for (const auto& c : cases) {
        for (const long double x : {0.0L, 0.75L, -2.5L, 3.0e9L}) {
            TObserved observed[std::size(CodePaths)];
            for (std::size_t p = 0; p < std::size(CodePaths); ++p) {
                TModel m;
                SetEvaluationPaths(m.Evaluator, CodePaths[p]);
                for (const char* line : c.lines)
                    ASSERT_EQ(m.Add(line).Status(), scOk) << line;
                m.X = x;
                Warm(m.Last());
                observed[p] = Observe(m.Last());
                if (p == 0 && CanGenerateCode()) {
                    EXPECT_EQ(HasGeneratedCode(m.Last()), c.generated) << c.lines.back();
                }
            }
            SCOPED_TRACE(std::string(c.lines.back()) + " at x = " + std::to_string(double(x)));
            NestedObserved = observed[1];
            ExpectSameAsNested(observed[0]);
            ExpectSameAsNested(observed[2]);
        }
    }
}

} // namespace

} // namespace kv
