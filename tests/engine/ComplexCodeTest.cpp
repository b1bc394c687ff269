// Complex programs as machine code against the complex interpreter: over a
// grid of complex inputs (zeros of both signs, a denormal, huge values,
// infinities and NaN in either part) an equation gives the interpreter's value
// bit for bit, both parts, raises its error, and leaves the parameters it binds
// as the interpreter leaves them; so does every built-in on complex arguments,
// and so do random models over complex values.
#include "ModelFixture.h"
#include "RandomExpression.h"
#include "kvMath/builtins/Random.h"
#include "kvMath/registry/BuiltinTable.h"
#include "kvMath/vm/GeneratedCode.h"
#include "kvMath/vm/Listing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace kv {

namespace {

constexpr long double Inf = std::numeric_limits<long double>::infinity();
constexpr long double NaN = std::numeric_limits<long double>::quiet_NaN();

const long double Parts[] = {0.0L, -0.0L, 1.0L, -1.0L, 0.5L, -3.75L, 3.0e9L, 1e-4940L, 1e300L, 1e4000L, -1e4000L,
                             Inf,  -Inf,  NaN};

// v's values: a few, so that the grid stays small.
const TComplex Others[] = {{1.5L, -2.0L}, {0.0L, 0.0L}, {-0.0L, -0.0L}, {Inf, 0.0L}, {1e4000L, 1.0L}, {NaN, 1.0L}};

// The paths that run complex programs as machine code: every program's (no
// real programs), and the default, where programs without real code have it.
const uint8_t ComplexCodePaths[] = {epCachedCalls | epGeneratedCode, AllEvaluationPaths};

// What an evaluation gives: its error or value, and every parameter after it.
struct TObserved {
    std::string Outcome = "value";
    TComplex Value{};
    std::vector<TComplex> Parameters;
};

bool SameBits(const TComplex& a, const TComplex& b)
{
    return std::memcmp(&a.Real, &b.Real, 10) == 0 && std::memcmp(&a.Imag, &b.Imag, 10) == 0;
}

std::string Text(const TComplex& v)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%.21Lg, %.21Lg)", v.Real, v.Imag);
    return text;
}

// A model over the complex host variables w and v, and the real x.
class TComplexModel : public TModel {
public:
    TComplexModel()
    {
        Evaluator.Variables().Add("w", &W.Real, &W.Imag);
        Evaluator.Variables().Add("v", &V.Real, &V.Imag);
    }

    TObserved Observe(TEquation& equation)
    {
        TObserved observed;
        RandomState() = 12345;
        try {
            observed.Value = equation.Evaluate();
        } catch (const Exception& e) {
            observed.Outcome = e.Message();
        }
        TEquations& list = Evaluator.Equations();
        for (int32_t i = 0; i < list.Count(); ++i) {
            for (int32_t k = 0; k < list.Items(i)->Locals().Count(); ++k)
                observed.Parameters.push_back(list.Items(i)->Locals().Items(k)->Value());
        }
        return observed;
    }

    // The complex programs through the interpreter, then as machine code on
    // each path: the same value, error and parameters.
    void ExpectSameAsInterpreter(TEquation& equation)
    {
        SetEvaluationPaths(Evaluator, 0);
        const TObserved reference = Observe(equation);
        for (const uint8_t paths : ComplexCodePaths) {
            SetEvaluationPaths(Evaluator, paths);
            Warm(equation);
            const TObserved observed = Observe(equation);
            SCOPED_TRACE(equation.Text() + " at w = " + Text(W) + ", v = " + Text(V) + ", paths " +
                         std::to_string(paths));
            ASSERT_EQ(observed.Outcome, reference.Outcome);
            if (reference.Outcome != "value")
                continue;
            EXPECT_TRUE(SameBits(observed.Value, reference.Value))
                << Text(observed.Value) << " for " << Text(reference.Value);
            ASSERT_EQ(observed.Parameters.size(), reference.Parameters.size());
            for (std::size_t i = 0; i < observed.Parameters.size(); ++i) {
                EXPECT_TRUE(SameBits(observed.Parameters[i], reference.Parameters[i]))
                    << "parameter " << i << ": " << Text(observed.Parameters[i]) << " for "
                    << Text(reference.Parameters[i]);
            }
        }
    }

    // Over the grid: w's two parts each from Parts, v from Others.
    void ExpectSameOverTheGrid(TEquation& equation)
    {
        for (const long double re : Parts) {
            for (const long double im : Parts) {
                for (const TComplex& other : Others) {
                    W = {re, im};
                    V = other;
                    X = re;
                    ExpectSameAsInterpreter(equation);
                    if (testing::Test::HasFatalFailure())
                        return;
                }
            }
        }
    }

    TComplex W{}, V{};
};

struct TComplexCase {
    std::vector<const char*> lines; // the last is evaluated
};

void PrintTo(const TComplexCase& c, std::ostream* os) { *os << '"' << c.lines.back() << '"'; }

class ComplexCode : public ::testing::TestWithParam<TComplexCase> {};

TEST_P(ComplexCode, GivesTheInterpretersValuesFaultsAndParameters)
{
    TComplexModel m;
    for (const char* line : GetParam().lines)
        ASSERT_EQ(m.Add(line).Status(), scOk) << line;
    TEquation& equation = m.Last();
    SetEvaluationPaths(m.Evaluator, ComplexCodePaths[0]);
    Warm(equation);
    if (CanGenerateCode())
        EXPECT_TRUE(HasComplexCode(equation)) << "the case must run as machine code";
    m.ExpectSameOverTheGrid(equation);
}

const TComplexCase Cases[] = {
    {{"a: w + v - 2j"}},
    {{"a: w - v + (w - 1.5)"}},
    {{"a: w * v"}},
    {{"a: w / v"}},
    {{"a: v / w + 3 / w"}},          // a literal's zero imaginary part, and 0/0
    {{"a: -w * v + 2j"}},
    {{"a: -(w - -v) / -2"}},
    {{"a: 2*w + 0.1*v - 1e4000j*w"}}, // literals no double holds: in the code's data as they are
    {{"a: 1e-4940 * w + pi * v"}},     // a denormal literal and a constant
    {{"a: w*w*w*1e4000 - v"}},        // overflow
    {{"a: Sin(w + v*1j) * Exp(-w*1j)"}},
    {{"a: Sqrt(w) + Ln(v) - Abs(w)"}},
    {{"a: w ^ v + w ^ 2 + v ^ 0.5"}},
    {{"a: (w = v) + (w <> 2)"}},
    // built-ins that refuse a complex argument: the code gives up and the
    // interpreter raises, or goes on where the argument is real
    {{"a: (w > v) + (w and 1)"}},
    {{"a: If(w; v; 2) * w"}},
    {{"a: Round(w) + (w \\ v) + Not(v)"}},
    // the parameters of inlined equations: bound again while a value read
    // from the old binding waits, bound to constants and host values
    {{"f(u;t): u*t - u", "a: f(w; v+1) + f(w; 2)"}},
    {{"f(u;t): t", "a: f(f(w; v); v*2) + f(3; w)"}},
    {{"f(u): u", "a: f(1j) * f(w) - f(f(2))"}},
    // equations without parameters computed in place, their values read again
    {{"c: w*v", "d: c+1", "a: d*d + c"}},
    {{"c: Sin(w)", "d: c*c", "a: d + d*c + v"}},
    {{"g: 2j", "a: g*w + g"}},
    // more values than the registers hold, across calls too
    {{"a: w*(v*(w*(v*(w*(v*(w*v))))))"}},
    {{"a: w/(v/(w/(v/(w/v))))"}},
    {{"a: (w+v)*((w-v)*((w*v)*((w/v)*(v+1))))"}},
    {{"a: w + (v + (w*v + (w/v + (w - (v + Sin(w))))))"}},
    {{"a: w + (v + (w*v + (w/v + (w - (v + Cos(w*v) * Exp(v)))))) * w"}},
};

INSTANTIATE_TEST_SUITE_P(ComplexCode, ComplexCode, ::testing::ValuesIn(Cases));

// Every built-in on complex arguments, called from the code as the
// interpreter calls it.
TEST(ComplexCode, EveryBuiltinGivesTheInterpretersValue)
{
    TComplexModel m;
    std::vector<std::string> texts;
    const TFunctions& functions = m.Evaluator.Functions();
    for (int32_t i = 0; i < functions.Count(); ++i) {
        const TFunction& f = *functions.Items(i);
        if (f.ParamCount() == 1)
            texts.push_back("a: " + f.Name() + "(w) + 1");
        else if (f.ParamCount() == 3)
            texts.push_back("a: " + f.Name() + "(w; v; w*v) + 1");
    }
    const TOperators& operators = m.Evaluator.Operators();
    for (int32_t i = 0; i < operators.Count(); ++i)
        texts.push_back("a: (w " + operators.Items(i)->Name() + " v) + 1");
    for (const std::string& text : texts) {
        TEquation& equation = m.Add(text);
        ASSERT_EQ(equation.Status(), scOk) << text;
        m.ExpectSameOverTheGrid(equation);
        m.Evaluator.Equations().Clear();
    }
}

// The built-ins the code calls through a guard are those that refuse a
// complex argument: no other raises, and the code has no unwind tables.
TEST(ComplexCode, TheBuiltinsThatRefuseComplexArgumentsAreMarkedSo)
{
    TModel m;
    const TComplex z{1.0L, 1.0L};
    const TFunctions& functions = m.Evaluator.Functions();
    for (int32_t i = 0; i < functions.Count(); ++i) {
        const TFunction& f = *functions.Items(i);
        bool refused = false;
        try {
            if (f.ParamCount() == 1)
                f.Proc().Proc1(z);
            else
                f.Proc().Proc3(z, z, z);
        } catch (const EkvMathEvaluatorError&) {
            refused = true;
        }
        EXPECT_EQ(BuiltinFunctionRealOnly(BuiltinFunctionIndex(f.Proc(), f.ParamCount())), refused) << f.Name();
    }
    const TOperators& operators = m.Evaluator.Operators();
    for (int32_t i = 0; i < operators.Count(); ++i) {
        const TOperator& o = *operators.Items(i);
        bool refused = false;
        try {
            o.Proc()(z, z);
        } catch (const EkvMathEvaluatorError&) {
            refused = true;
        }
        EXPECT_EQ(BuiltinOperatorRealOnly(BuiltinOperatorIndex(o.Proc())), refused) << o.Name();
    }
    Fpu::Clear();
}

// Random models over complex values: e over w, v, x and the helpers g (no
// parameters, computed in place) and f(u;t) (inlined, its parameters bound).
TVocabulary ComplexWords()
{
    return {{"w", "v", "x", "0", "1", "2j", "0.5", "0.1j", "1e4000", "pi"},
            {"Sin", "Cos", "Exp", "Ln", "Sqrt", "Abs", "Tanh", "Re", "Im", "ATan", "Round", "Not"},
            {"+", "-", "*", "/", "*", "+", "^", "=", ">", "and"},
            {"u", "t"},
            "v"};
}

TEST(ComplexCode, RandomModelsGiveTheInterpretersValues)
{
    TRandomExpression random(20270103, ComplexWords());
    int generated = 0;
    for (int model = 0; model < 1500; ++model) {
        TComplexModel m;
        m.Add("g: " + random.Next(2, TRandomExpression::Helper));
        m.Add("f(u;t): " + random.Next(3, TRandomExpression::Parameters));
        TEquation& e = m.Add("e: " + random.Next(4, TRandomExpression::Calls));
        ASSERT_EQ(e.Status(), scOk) << e.Text();
        SetEvaluationPaths(m.Evaluator, ComplexCodePaths[0]);
        Warm(e);
        generated += HasComplexCode(e);
        for (const TComplex w : {TComplex{0.75L, -2.0L}, TComplex{-0.0L, 0.0L}, TComplex{3.0e9L, Inf}}) {
            m.W = w;
            m.V = TComplex{-w.Imag, 0.5L};
            m.X = w.Real;
            m.ExpectSameAsInterpreter(e);
            if (testing::Test::HasFatalFailure())
                return;
        }
    }
    if (CanGenerateCode())
        EXPECT_GT(generated, 1000) << "models that run as machine code";
}

} // namespace

} // namespace kv
