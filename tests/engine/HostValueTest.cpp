// The host's values in every form a variable binds (extended parts, a real
// extended value, a double, a TComplex, a std::complex), read where they are
// at every evaluation: on every evaluation path an equation gives, bit for
// bit and fault for fault, what it gives for the same value held as two
// extended parts on the complex interpreter. A double is loaded as a double;
// the value is the same, as a double converts to an extended value exactly.
#include "ModelFixture.h"
#include "kvMath/vm/GeneratedCode.h"
#include "kvMath/vm/Listing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace kv {

namespace {

// Every path a program may run on: the complex interpreter alone (the
// reference), the real interpreter, real machine code, complex machine code
// without real programs, and all of them.
const uint8_t Paths[] = {0, epRealPrograms, epRealPrograms | epGeneratedCode, epGeneratedCode,
                         AllEvaluationPaths};

const char* const Lines[] = {
    "f(u): u*u - 3*u",
    "e0: x*2",
    "a: x^2+1",
    "b: x*x - 3*x + Sin(x)/x",
    "c: Ln(x) + Sqrt(x)",
    "d: If(x > 0; x; -x) + f(x)",
    "g: (x + 2j)*(x - 1j) + e0*e0",
    "h: x^20 + x*0",
    "i: 1/x + Exp(x)",
};

const double Values[] = {0.0,
                         -0.0,
                         1.5,
                         -2.25,
                         3.0e9,
                         4.9e-324, // the least denormal
                         std::numeric_limits<double>::max(),
                         -1e300,
                         std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()};

// What an evaluation gave: both parts' bits, or the error's message.
std::string Outcome(TEquation& equation)
{
    try {
        const TComplex v = equation.Evaluate();
        char bits[64];
        uint64_t re, im;
        uint16_t reTop, imTop;
        std::memcpy(&re, &v.Real, 8);
        std::memcpy(&reTop, reinterpret_cast<const char*>(&v.Real) + 8, 2);
        std::memcpy(&im, &v.Imag, 8);
        std::memcpy(&imTop, reinterpret_cast<const char*>(&v.Imag) + 8, 2);
        std::snprintf(bits, sizeof bits, "%04x%016llx %04x%016llx", reTop, static_cast<unsigned long long>(re),
                      imTop, static_cast<unsigned long long>(im));
        return bits;
    } catch (const Exception& e) {
        return e.Message();
    }
}

// The model's lines on a fresh evaluator whose x the binding makes.
template <class TBind>
std::vector<std::string> Outcomes(uint8_t paths, TBind bind, std::vector<bool>* real = nullptr,
                                  std::vector<bool>* complex = nullptr)
{
    TkvMathEvaluator evaluator;
    bind(evaluator.Variables());
    SetEvaluationPaths(evaluator, paths);
    std::vector<TEquation*> equations;
    for (const char* line : Lines) {
        equations.push_back(evaluator.Equations().Add(line));
        EXPECT_TRUE(equations.back()->Build()) << line;
    }
    std::vector<std::string> outcomes;
    for (TEquation* equation : equations) {
        Outcome(*equation); // the first evaluation after the model's build links what the code computes in place
        outcomes.push_back(Outcome(*equation));
        if (real)
            real->push_back(HasGeneratedCode(*equation));
        if (complex)
            complex->push_back(HasComplexCode(*equation));
    }
    return outcomes;
}

} // namespace

TEST(HostValues, EveryBindingGivesWhatExtendedPartsGiveOnEveryPath)
{
    for (const double value : Values) {
        long double extended = value;
        const long double zero = 0.0L;
        const std::vector<std::string> reference =
            Outcomes(0, [&](TVariables& v) { v.Add("x", &extended, &zero); });
        double host = value;
        TComplex complex{extended, 0.0L};
        std::complex<long double> standard(extended, 0.0L);
        for (const uint8_t paths : Paths) {
            const std::string where = "x = " + std::to_string(value) + ", paths " + std::to_string(paths);
            EXPECT_EQ(Outcomes(paths, [&](TVariables& v) { v.Add("x", &extended, nullptr); }), reference) << where;
            EXPECT_EQ(Outcomes(paths, [&](TVariables& v) { v.Add("x", &extended); }), reference) << where;
            EXPECT_EQ(Outcomes(paths, [&](TVariables& v) { v.Add("x", &host); }), reference) << where;
            EXPECT_EQ(Outcomes(paths, [&](TVariables& v) { v.Add("x", &complex); }), reference) << where;
            EXPECT_EQ(Outcomes(paths, [&](TVariables& v) { v.Add("x", &standard); }), reference) << where;
        }
    }
}

// The load of a double is machine code too: the real programs of a double's
// equations and, without them, their complex programs are generated, not
// left to the interpreters.
TEST(HostValues, DoubleIsLoadedByTheGeneratedCode)
{
    if (!CanGenerateCode())
        GTEST_SKIP() << "a build without the code generator, or KV_JIT=0";
    double host = 1.5;
    std::vector<bool> real, complex;
    Outcomes(AllEvaluationPaths, [&](TVariables& v) { v.Add("x", &host); }, &real);
    Outcomes(epGeneratedCode, [&](TVariables& v) { v.Add("x", &host); }, nullptr, &complex);
    for (std::size_t i = 0; i < std::size(Lines); ++i) {
        const bool hasRealProgram = std::string(Lines[i]).find('j') == std::string::npos;
        if (i == 0)
            continue; // f is computed where it is called
        if (hasRealProgram) {
            EXPECT_TRUE(real[i]) << Lines[i];
        }
        EXPECT_TRUE(complex[i]) << Lines[i];
    }
}

// The storage is read at every evaluation: the host changes it in place.
TEST(HostValues, StorageIsReadWhereItIs)
{
    for (const uint8_t paths : Paths) {
        TkvMathEvaluator evaluator;
        SetEvaluationPaths(evaluator, paths);
        double d = 2;
        TComplex z{1, 1};
        std::complex<long double> s(0, 3);
        evaluator.Variables().Add("d", &d);
        evaluator.Variables().Add("z", &z);
        evaluator.Variables().Add("s", &s);
        TEquation* real = evaluator.Equations().Add("r: d*d + 1");
        TEquation* complex = evaluator.Equations().Add("c: z*s + d");
        ASSERT_TRUE(real->Build() && complex->Build());
        for (int i = 0; i < 3; ++i) {
            d = 0.5 * i;
            z = Complex(i, -1);
            s = {2, static_cast<long double>(i)};
            EXPECT_EQ(real->EvaluateReal(), d * d + 1) << int(paths);
            const TComplex v = complex->Evaluate();
            EXPECT_EQ(v.Real, 2.0L * i + i + d) << int(paths);
            EXPECT_EQ(v.Imag, 1.0L * i * i - 2) << int(paths);
        }
    }
}

// A signalling NaN in a double is made quiet by its conversion, which flags
// the invalid operation, on every path alike.
TEST(HostValues, SignallingNaNOfADoubleIsAnInvalidOperation)
{
    double host = std::numeric_limits<double>::signaling_NaN();
    for (const uint8_t paths : Paths) {
        TkvMathEvaluator evaluator;
        SetEvaluationPaths(evaluator, paths);
        evaluator.Variables().Add("x", &host);
        TEquation* equation = evaluator.Equations().Add("a: x + 1");
        ASSERT_TRUE(equation->Build());
        EXPECT_EQ(ErrorOf(*equation), "Invalid floating point operation") << int(paths);
        EXPECT_EQ(ErrorOf(*equation), "Invalid floating point operation") << int(paths);
    }
}

} // namespace kv
