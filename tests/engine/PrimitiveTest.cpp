// The shortcuts inside the primitives give the bits of the library calls they
// save: sincosl those of sinl and cosl, the trigonometric and hyperbolic
// routines on a zero part those of e^0, sin 0 and cos 0, and the one-instruction
// rounding those of nearbyintl.
#include "kvMath/builtins/ComplexMath.h"
#include "kvMath/builtins/Functions.h"
#include "kvMath/fpu/FloatingPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace kv {

namespace {

// Compares the ten bytes of the x87 extended format; the rest of a long double's storage is
// padding with no defined content. Unlike ==, this tells -0 from +0 and lets a NaN match an
// identical NaN.
bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

// Arguments over the whole range: random significands at binary exponents
// from 2^-70 to 2^16383, both signs, and the edges of the 2^63 cut.
std::vector<long double> Arguments(int perExponent)
{
    // A fixed seed gives the same arguments on every run, so a failure can be repeated.
    std::mt19937_64 random(14);
    std::vector<long double> out{0.0L, -0.0L, 0x1p63L, -0x1p63L, std::nextafter(0x1p63L, 0.0L), 1e-4940L};
    // Takes every exponent up to 80, dense around the cut at 2^63, then every 97th: 80, 177 and so
    // on to 16376.
    for (int exponent = -70; exponent < 16383; exponent += exponent < 80 ? 1 : 97) {
        for (int k = 0; k < perExponent; ++k) {
            // The shift leaves 63 random bits, which a long double holds exactly. Their quotient
            // lies in [0, 1), so the factor lies in [0.5, 1.5) and even the largest exponent gives
            // a finite number.
            const long double x = std::ldexp(static_cast<long double>(random() >> 1) / 0x1p63L + 0.5L, exponent);
            out.push_back(x);
            out.push_back(-x);
        }
    }
    return out;
}

TEST(Primitives, SinCosGivesTheBitsOfSinAndCos)
{
    for (const long double x : Arguments(40)) {
        volatile long double separate = x; // kept from being merged into one call
        const TSinCos both = RealSinCos(x);
        EXPECT_TRUE(SameBits(both.Sin, RealSin(separate))) << double(x);
        EXPECT_TRUE(SameBits(both.Cos, RealCos(separate))) << double(x);
    }
}

// The routines as their formulas stand, every primitive a library call.
TComplex SinFormula(TComplex z)
{
    const long double ey = std::exp(z.Imag), eny = std::exp(-z.Imag);
    // The order of the factors is part of the expected result: halving last can overflow where
    // halving first would not, and the comparison is bit for bit.
    return {RealSin(z.Real) * (ey + eny) * 0.5L, RealCos(z.Real) * (ey - eny) * 0.5L};
}

TComplex CosFormula(TComplex z)
{
    const long double ey = std::exp(z.Imag), eny = std::exp(-z.Imag);
    // The reversed difference supplies the minus sign of the imaginary part. For a zero z.Imag it
    // is 1 - 1 = +0, where negating ey - eny would give -0 and flip the sign of the result.
    return {RealCos(z.Real) * (eny + ey) * 0.5L, RealSin(z.Real) * (eny - ey) * 0.5L};
}

TComplex SinhFormula(TComplex z)
{
    const long double ex = std::exp(z.Real), enx = std::exp(-z.Real);
    // A real part of -0 gives the same +0 difference as +0 does, so its sign does not reach the
    // result.
    return {(ex - enx) * RealCos(z.Imag) * 0.5L, (ex + enx) * RealSin(z.Imag) * 0.5L};
}

TComplex CoshFormula(TComplex z)
{
    const long double ex = std::exp(z.Real), enx = std::exp(-z.Real);
    return {(ex + enx) * RealCos(z.Imag) * 0.5L, (ex - enx) * RealSin(z.Imag) * 0.5L};
}

TComplex ExpFormula(TComplex z)
{
    const long double ex = std::exp(z.Real);
    // No special case for a real argument: once e^x has overflowed, infinity times the zero sine
    // is a NaN and raises the invalid flag, and the routine has to match that too.
    return {ex * RealCos(z.Imag), ex * RealSin(z.Imag)};
}

struct TFormulaCase {
    const char* name;
    TComplex (*routine)(TComplex);
    TComplex (*formula)(TComplex);
};

// Tan and Tanh divide two formulas with ComplexQuotient, so for them the check covers the sines
// and cosines that go into the division, not the division itself.
const TFormulaCase Formulas[] = {
    {"Sin", FnSin, SinFormula},
    {"Cos", FnCos, CosFormula},
    {"Tan", FnTan, [](TComplex z) { return ComplexQuotient(SinFormula(z), CosFormula(z)); }},
    {"Sinh", FnSinh, SinhFormula},
    {"Cosh", FnCosh, CoshFormula},
    {"Tanh", FnTanh, [](TComplex z) { return ComplexQuotient(SinhFormula(z), CoshFormula(z)); }},
    {"Exp", ComplexExp, ExpFormula},
};

// Both parts, the sign of a zero imaginary part included, for real arguments
// (either zero) and complex ones, finite or not.
TEST(Primitives, TrigonometricRoutinesGiveTheirFormulasBits)
{
    const long double infinity = std::numeric_limits<long double>::infinity();
    // e^40 is finite but e^11400 is beyond the long double range, so the overflow paths are taken
    // with finite arguments as well as with infinite ones.
    const long double others[] = {0.0L, -0.0L, 0.75L, -2.5L, 40.0L, 11400.0L, 1e30L, infinity, -infinity,
                                  std::numeric_limits<long double>::quiet_NaN()};
    std::vector<long double> values = Arguments(6);
    values.insert(values.end(), std::begin(others), std::end(others));
    for (const TFormulaCase& c : Formulas) {
        for (const long double a : values) {
            for (const long double b : others) {
                // Each pair is tried both ways round, which puts the zeros and the non-finite
                // values in the real part as well as in the imaginary one.
                for (const TComplex z : {TComplex{a, b}, TComplex{b, a}}) {
                    Fpu::Clear();
                    const TComplex expected = c.formula(z);
                    Fpu::Settle(expected);
                    // The formula's faults have to be read before the next Clear, which gives the
                    // routine a clean start of its own.
                    const int expectedFaults = Fpu::Pending();
                    Fpu::Clear();
                    const TComplex v = c.routine(z);
                    Fpu::Settle(v);
                    // A shortcut may neither lose a fault the formula raises nor add one, even
                    // where the bits agree.
                    EXPECT_EQ(Fpu::Pending(), expectedFaults)
                        << c.name << "(" << double(z.Real) << ", " << double(z.Imag) << ")";
                    EXPECT_TRUE(SameBits(v.Real, expected.Real) && SameBits(v.Imag, expected.Imag))
                        << c.name << "(" << double(z.Real) << ", " << double(z.Imag) << ") = (" << double(v.Real)
                        << ", " << double(v.Imag) << ") for (" << double(expected.Real) << ", "
                        << double(expected.Imag) << ")";
                }
            }
        }
    }
    Fpu::Clear();
}

TEST(Primitives, RoundingGivesNearbyintsIntegerOrRefuses)
{
    std::vector<long double> values = Arguments(10);
    // Quarters are exact in binary, so the loop hits the ties precisely; in the default rounding
    // mode 2.5 goes to 2 and 3.5 to 4.
    for (long double v = -5; v <= 5; v += 0.25L)
        values.push_back(v);
    // The two ends differ: in the default mode 2147483647.5 rounds to the even 2147483648 and no
    // longer fits, while -2147483648.5 rounds to -2147483648 and does.
    for (const long double edge : {2147483647.0L, 2147483647.5L, 2147483648.0L, -2147483648.0L, -2147483648.5L,
                                   -2147483649.0L, std::numeric_limits<long double>::infinity(),
                                   std::numeric_limits<long double>::quiet_NaN()})
        values.push_back(edge);
    for (const long double v : values) {
        const long double expected = std::nearbyint(v);
        const bool fits = Fpu::FitsInt32(expected);
        Fpu::Clear();
        int32_t rounded = 0;
        EXPECT_EQ(Fpu::RoundToInt32(v, rounded), fits) << double(v);
        // Refusal and the invalid flag go together. Only that bit is tested, so an inexact result
        // may leave its own flag.
        EXPECT_EQ((Fpu::Pending() & FE_INVALID) != 0, !fits) << double(v);
        // Converting a value that does not fit would be undefined, so the integer is compared only
        // after an accepted rounding.
        if (fits) {
            EXPECT_EQ(rounded, static_cast<int32_t>(expected)) << double(v);
        }
    }
    Fpu::Clear();
}

} // namespace

} // namespace kv
