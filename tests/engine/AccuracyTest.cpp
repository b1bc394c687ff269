// The built-ins against the mathematical truth on the arguments where plain
// formulas cancel, overflow in an intermediate or lose a tiny part: each within
// MaxUlps of the true value, on every evaluation path, without a fault. The
// true values were computed once by mpmath at 320 bits (more where the parts
// lie far apart) and rounded to 80 bits: `python3 scripts/accuracy.py
// --hard-cases` prints the table below again. And over wide ranges of
// arguments whose true values are ordinary numbers, no built-in faults.
#include "ModelFixture.h"
#include "kvMath/fpu/FloatingPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace kv {

namespace {

// The bound of docs/accuracy.md's ranges: a few ulps of each part.
constexpr long double MaxUlps = 4;

struct THardCase {
    const char* name; // a function of a, or an operator between a and b
    TComplex a, b;
    TComplex truth;
};

// Printed without converting to double, which overflows for the large ones
// and would leave the flag for the next test's evaluation to find.
std::string Text(long double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.21Lg", v);
    return text;
}

void PrintTo(const THardCase& c, std::ostream* os)
{
    *os << c.name << "(" << Text(c.a.Real) << ", " << Text(c.a.Imag) << ")";
}

const THardCase HardCases[] = {
    {"Sinh", {0xF79687AED3EEC551p-147L, 0.0L}, {0.0L, 0.0L}, {0xF79687AED3EEC551p-147L, 0.0L}}, // (1e-25, 0)
    {"Sinh", {0xDBE6FECEBDEDD5BFp-97L, 0.0L}, {0.0L, 0.0L}, {0xDBE6FECEBDEDD5BFp-97L, 0.0L}}, // (1e-10, 0)
    {"Tanh", {0xF93AF19CB9784C13p-172L, 0.0L}, {0.0L, 0.0L}, {0xF93AF19CB9784C13p-172L, 0.0L}}, // (3e-33, 0)
    {"Tanh", {0xBB80000000000000p-51L, 0.0L}, {0.0L, 0.0L}, {0x8000000000000000p-63L, 0.0L}}, // (6000, 0)
    {"Cosh", {0xA2425FF75E14FC32p-163L, 0x8000000000000000p-63L}, {0.0L, 0.0L}, {0x8A51407DA8345C92p-64L, 0x888956533EEC437Cp-163L}}, // (1e-30, 1)
    {"Sinh", {0xA2425FF75E14FC32p-163L, 0x8000000000000000p-63L}, {0.0L, 0.0L}, {0xAF568F37E5FF0E0Ep-164L, 0xD76AA47848677021p-64L}}, // (1e-30, 1)
    {"Tanh", {0xA2425FF75E14FC32p-163L, 0x8000000000000000p-63L}, {0.0L, 0.0L}, {0x8AF49F088EE2124Dp-161L, 0xC75922E5F71D2DC5p-63L}}, // (1e-30, 1)
    {"Sin", {0xC3F490AA77BD60FDp-728L, 0xF4F1B4D515ACB93Cp-725L}, {0.0L, 0.0L}, {0xC3F490AA77BD60FDp-728L, 0xF4F1B4D515ACB93Cp-725L}}, // (1e-200, 1e-199)
    {"Cos", {0x8000000000000000p-63L, 0xAB70FE17C79AC6CAp-1060L}, {0.0L, 0.0L}, {0x8A51407DA8345C92p-64L, -0x904350541EB70713p-1060L}}, // (1, 1e-300)
    {"Tan", {0xC3F490AA77BD60FDp-728L, 0xF4F1B4D515ACB93Cp-725L}, {0.0L, 0.0L}, {0xC3F490AA77BD60FDp-728L, 0xF4F1B4D515ACB93Cp-725L}}, // (1e-200, 1e-199)
    {"Tan", {0x8000000000000000p-64L, 0xBB80000000000000p-51L}, {0.0L, 0.0L}, {0.0L, 0x8000000000000000p-63L}}, // (0.5, 6000)
    {"Asin", {0xFFFFFFFF920C8099p-64L, 0.0L}, {0.0L, 0.0L}, {0xC90F640020214721p-63L, 0.0L}}, // (0.9999999999, 0)
    {"ACos", {0xFFFFFFFF920C8099p-64L, 0.0L}, {0.0L, 0.0L}, {0xED44028EF6271F73p-80L, 0.0L}}, // (0.9999999999, 0)
    {"ACos", {-0xFFFFFFFF920C8099p-64L, 0.0L}, {0.0L, 0.0L}, {0xC90F9F5120C504ABp-62L, 0.0L}}, // (-0.9999999999, 0)
    {"Asin", {0xB66F73ADBC368BF1p667L, 0xFFA2D96D8FD7678Dp665L}, {0.0L, 0.0L}, {0x9DEEA0EBEA96412Dp-63L, 0xFD8D298E39573B57p-55L}}, // (8.05e219, 2.82e219)
    {"Asin", {0x96DC78EF416676AFp293L, 0x8E50B91CE49D08ACp289L}, {0.0L, 0.0L}, {0xC1861A17CD3B3D2Dp-63L, 0xF79E9EABF8727676p-56L}}, // (1.73e107, 1.02e106)
    {"ACos", {0xE4171EED916872B0p-43L, 0.0L}, {0.0L, 0.0L}, {0.0L, 0xF2240DC67FE4A627p-60L}}, // (1868515.866, 0)
    {"Asin", {0x8000000000000000p-64L, 0x94A4CF2019D7BA15p-10029L}, {0.0L, 0.0L}, {0x860A91C16B9B2C23p-64L, 0xABA39960F4188554p-10029L}}, // (0.5, 1e-3000)
    {"ACos", {0x8000000000000000p-63L, 0x9C3D73864F3805C0p-13351L}, {0.0L, 0.0L}, {0x8D6AB6B8952EBF81p-6707L, -0x8D6AB6B8952EBF81p-6707L}}, // (1, 1e-4000)
    {"Asin", {0xD1BA8323FE558C61p13224L, 0xD1BA8323FE558C61p13224L}, {0.0L, 0.0L}, {0xC90FDAA22168C235p-64L, 0x8FED85370877A2EBp-50L}}, // (1e4000, 1e4000)
    {"ATan", {0xBCE5086492111AEBp-130L, 0xA2425FF75E14FC32p-163L}, {0.0L, 0.0L}, {0xBCE5086492111AEBp-130L, 0xA2425FF75E14FC32p-163L}}, // (1e-20, 1e-30)
    {"ATan", {0xA2425FF75E14FC32p-163L, 0x8000000000000000p-64L}, {0.0L, 0.0L}, {0xD8587FF47D715043p-163L, 0x8C9F53D5681854BBp-64L}}, // (1e-30, 0.5)
    {"ATan", {0xDC724CD44411AF53p9902L, 0x94A4CF2019D7BA15p-10029L}, {0.0L, 0.0L}, {0xC90FDAA22168C235p-63L, 0.0L}}, // (1e3000, 1e-3000)
    {"ATan", {0.0L, 0x8000000000000000p-62L}, {0.0L, 0.0L}, {0xC90FDAA22168C235p-63L, 0x8C9F53D5681854BBp-64L}}, // (0, 2)
    {"Asin", {0x8000000000000000p-62L, 0.0L}, {0.0L, 0.0L}, {0xC90FDAA22168C235p-63L, -0xA892138CC021A4DFp-63L}}, // (2, 0)
    {"ACos", {-0x8000000000000000p-62L, 0.0L}, {0.0L, 0.0L}, {0xC90FDAA22168C235p-62L, -0xA892138CC021A4DFp-63L}}, // (-2, 0)
    {"Sqrt", {-0x8000000000000000p-61L, 0xA2425FF75E14FC32p-163L}, {0.0L, 0.0L}, {0xA2425FF75E14FC32p-165L, 0x8000000000000000p-62L}}, // (-4, 1e-30)
    {"Sqrt", {0xD1BA8323FE558C61p13224L, 0xD1BA8323FE558C61p13224L}, {0.0L, 0.0L}, {0xFE94148EC9254273p6580L, 0xD2E651B0857AB456p6579L}}, // (1e4000, 1e4000)
    {"Sqrt", {0xC000000000000000p-62L, 0x8000000000000000p-61L}, {0.0L, 0.0L}, {0x8000000000000000p-62L, 0x8000000000000000p-63L}}, // (3, 4)
    {"Ln", {0x999999999999999Ap-64L, 0xCCCCCCCD3AC04C34p-64L}, {0.0L, 0.0L}, {0xAFEBFF0BF2C701F9p-97L, 0xED63382B4FD2FAE9p-64L}}, // (0.6, 0.8000000001)
    {"Ln", {0xB504F333F9DE6484p-64L, 0xB504F333F9DE6484p-64L}, {0.0L, 0.0L}, {-0xFD1DF559773137E0p-129L, 0xC90FDAA22168C235p-64L}}, // (0.7071067811865475244, 0.7071067811865475244)
    {"^", {0xC000000000000000p-63L, 0.0L}, {0x9C42000000000000p-50L, 0.0L}, {0xF1C4FE22AAF4B58Fp5786L, 0.0L}}, // (1.5, 0; 10000.5, 0)
    {"^", {0xFFBE76C8B4395810p-64L, 0.0L}, {-0xF424080000000000p-44L, 0.0L}, {0xAAF813B3A2272EC7p1380L, 0.0L}}, // (0.999, 0; -1000000.5, 0)
    {"^", {0x94A4CF2019D7BA15p-10029L, 0.0L}, {0xC000000000000000p-64L, 0.0L}, {0xCA804D527531B622p-7538L, 0.0L}}, // (1e-3000, 0; 0.75, 0)
    {"Ln", {0x94A4CF2019D7BA15p-10029L, 0.0L}, {0.0L, 0.0L}, {-0xD7DE0ACFB4FD1416p-51L, 0.0L}}, // (1e-3000, 0)
    {"Abs", {0x94A4CF2019D7BA15p-10029L, 0xEDD47E99C2F2C356p-10033L}, {0.0L, 0.0L}, {0x9562998E9DFF1B5Cp-10029L, 0.0L}}, // (1e-3000, 1e-3001)
    {"Ln", {0x994BB55930000000p-16472L, 0xA383F4A300000000p-16477L}, {0.0L, 0.0L}, {-0xB1B6AF4CEAE67B20p-50L, 0x887B98B8BDEF82FCp-68L}}, // (3e-4940, 1e-4941)
};

// The unit in the last place of an 80-bit value: of the 64-bit significand,
// the smallest denormal's below the normal range.
long double Ulp(long double v)
{
    if (v == 0 || std::fabs(v) < 0x1p-16382L)
        return 0x1p-16445L;
    return std::ldexp(1.0L, std::ilogb(v) - 63);
}

long double UlpsOff(long double value, long double truth) { return std::fabs(value - truth) / Ulp(truth); }

// A model that evaluates one built-in on the host's values a and b.
struct TProbe {
    TModel Model;
    TComplex A{}, B{};
    TEquation* Equation;

    explicit TProbe(const std::string& name)
    {
        Model.Evaluator.Variables().Add("a", &A.Real, &A.Imag);
        Model.Evaluator.Variables().Add("b", &B.Real, &B.Imag);
        const bool function = std::isalpha(static_cast<unsigned char>(name[0]));
        Equation = &Model.Add("r: " + (function ? name + "(a)" : "a " + name + " b"));
    }
};

class HardCase : public ::testing::TestWithParam<THardCase> {};

TEST_P(HardCase, IsWithinAFewUlpsOfTheTruth)
{
    const THardCase& c = GetParam();
    TProbe probe(c.name);
    ASSERT_EQ(probe.Equation->Status(), scOk);
    probe.A = c.a;
    probe.B = c.b;
    for (const uint8_t paths : CodePaths) {
        SetEvaluationPaths(probe.Model.Evaluator, paths);
        SCOPED_TRACE(testing::Message() << "paths " << int(paths));
        Warm(*probe.Equation);
        const TComplex v = probe.Equation->Evaluate();
        EXPECT_LE(UlpsOff(v.Real, c.truth.Real), MaxUlps) << Text(v.Real) << " for " << Text(c.truth.Real);
        EXPECT_LE(UlpsOff(v.Imag, c.truth.Imag), MaxUlps) << Text(v.Imag) << " for " << Text(c.truth.Imag);
    }
}

INSTANTIATE_TEST_SUITE_P(Accuracy, HardCase, ::testing::ValuesIn(HardCases));

// ±2^u, u uniform in [low, high].
long double Spread(std::mt19937_64& random, double low, double high)
{
    const double u = std::uniform_real_distribution<double>(low, high)(random);
    const long double v = std::exp2(static_cast<long double>(u));
    return random() & 1 ? -v : v;
}

// Arguments over the whole range (parts ±2^[-16000, 16000]) and, for the
// functions that overflow once e^|part| does, parts below 2^13 = 8192 in
// magnitude: the true values are ordinary numbers (Ln and Abs overflow only
// beyond 2^8191, and Tan only at the poles, which no argument hits).
TEST(Accuracy, NoFaultWhereTheTrueValueIsAnOrdinaryNumber)
{
    const struct {
        const char* name;
        double high; // of the parts' binary exponents
    } ranges[] = {{"Asin", 16000}, {"ACos", 16000}, {"ATan", 16000}, {"Sqrt", 16000}, {"Ln", 8190},
                  {"Abs", 8190},   {"Sin", 13},     {"Cos", 13},     {"Tan", 13},     {"Sinh", 13},
                  {"Cosh", 13},    {"Tanh", 13},    {"Exp", 13}};
    std::mt19937_64 random(31);
    for (const auto& range : ranges) {
        TProbe probe(range.name);
        for (int k = 0; k < 3000; ++k) {
            const long double re = Spread(random, -16000, range.high), im = Spread(random, -16000, range.high);
            probe.A = {k % 3 == 0 ? 0.0L : re, k % 3 == 1 ? 0.0L : im}; // real, imaginary and complex
            ASSERT_EQ(ErrorOf(*probe.Equation), "no error")
                << range.name << "(" << Text(probe.A.Real) << ", " << Text(probe.A.Imag) << ")";
        }
    }
}

// Tanh and the imaginary part of Tan overflow where e^|x| does, above about
// 11356.5, as always; below it (where the plain quotient's divisor overflowed
// from 5678 on) they are ±1.
TEST(Accuracy, TanhOverflowsOnlyWhereTheExponentialDoes)
{
    for (const char* name : {"Tanh", "Tan"}) {
        TProbe probe(name);
        const bool tan = std::string(name) == "Tan";
        for (const long double x : {6000.0L, 11356.0L, -11356.0L}) {
            probe.A = tan ? TComplex{0.25L, x} : TComplex{x, 0.25L};
            const TComplex v = probe.Equation->Evaluate();
            EXPECT_EQ(tan ? v.Imag : v.Real, x < 0 ? -1.0L : 1.0L) << name << " " << double(x);
        }
        probe.A = tan ? TComplex{0.25L, 11357.0L} : TComplex{11357.0L, 0.25L};
        EXPECT_EQ(ErrorOf(*probe.Equation), "Floating point overflow") << name;
    }
}

} // namespace

} // namespace kv
