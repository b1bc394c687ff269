#include "kvMath/builtins/ComplexMath.h"

#include "kvMath/builtins/Constants.h"
#include "kvMath/builtins/RealForms.h"

#include <cmath>
#include <cstddef>
#include <iterator>

namespace kv {

long double RealSin(long double x) { return std::fabs(x) >= TwoTo63 ? 0.0L : std::sin(x); }
long double RealCos(long double x) { return std::fabs(x) >= TwoTo63 ? 0.0L : std::cos(x); }

TSinCos RealSinCos(long double x)
{
    if (x == 0)
        return {x, 1.0L};
    if (std::fabs(x) >= TwoTo63)
        return {0.0L, 0.0L};
    TSinCos t;
    sincosl(x, &t.Sin, &t.Cos);
    return t;
}

template <class P>
TComplex ComplexPower(TComplex a, TComplex b)
{
    long double power;
    // When RealPowerCase returns false, real operands also take e^(b·ln a), and power stays
    // unread.
    if (a.Imag == 0 && b.Imag == 0 && RealPowerCase(a.Real, b.Real, power))
        return Complex(power, 0.0L);
    return ComplexExp<P>(ComplexProduct<P>(b, ComplexLn<P>(a)));
}

template <class P>
TComplex ComplexExp(TComplex z)
{
    const long double ex = P::Part(std::exp(z.Real));
    const TSinCos t = RealSinCos(z.Imag);
    // A separate local makes the real part fault first; C++ leaves the order of call arguments
    // open.
    const long double re = P::Part(ex * t.Cos);
    return Complex(re, P::Part(ex * t.Sin));
}

template <class P>
TComplex ToPolar(TComplex z)
{
    const long double xx = P::Part(z.Real * z.Real);
    const long double r = P::Part(std::sqrt(z.Imag * z.Imag + xx));
    // Ignores the sign of a zero imaginary part: (-1, -0) gives Pi, where atan2 gives -Pi.
    if (z.Imag == 0)
        return Complex(r, z.Real >= 0 ? 0.0L : Pi);
    return Complex(r, std::atan2(z.Imag, z.Real));
}

namespace {

// a + b as the rounded sum and its exact error.
struct TTwoSum {
    long double Sum;
    long double Error;
};

TTwoSum TwoSum(long double a, long double b)
{
    const long double sum = a + b;
    const long double v = sum - a;
    return {sum, (a - (sum - v)) + (b - v)};
}

// a as two halves of 32 bits each, whose products are exact.
TTwoSum Halves(long double a)
{
    const long double c = 4294967297.0L * a; // 2^32 + 1
    const long double high = c - (c - a);
    return {high, a - high};
}

// x² + y² − 1 for |x|, |y| below 2, within an ulp however near 1 x² + y² is:
// the squares as exact sums of products of halves, summed with their errors
// carried through two passes (as if in three times the precision).
long double SquaresMinusOne(long double x, long double y)
{
    const TTwoSum hx = Halves(x), hy = Halves(y);
    long double terms[] = {-1.0L,
                           hx.Sum * hx.Sum,
                           hy.Sum * hy.Sum,
                           2 * hx.Sum * hx.Error,
                           2 * hy.Sum * hy.Error,
                           hx.Error * hx.Error,
                           hy.Error * hy.Error};
    constexpr std::size_t count = std::size(terms);
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 1; i < count; ++i) {
            const TTwoSum s = TwoSum(terms[i], terms[i - 1]);
            terms[i] = s.Sum;
            terms[i - 1] = s.Error;
        }
    }
    long double sum = 0;
    for (std::size_t i = 0; i + 1 < count; ++i)
        sum += terms[i];
    return sum + terms[count - 1];
}

} // namespace

TScaledModulus ScaledModulus(TComplex z)
{
    const long double largest = std::fmax(std::fabs(z.Real), std::fabs(z.Imag));
    // Zero, infinities and NaN have no exponent to scale by (ilogb gives
    // INT_MIN or INT_MAX): their modulus is the plain one.
    if (largest == 0 || !std::isfinite(largest))
        return {std::sqrt(z.Real * z.Real + z.Imag * z.Imag), 0};
    const int exponent = std::ilogb(largest);
    const long double x = std::ldexp(z.Real, -exponent), y = std::ldexp(z.Imag, -exponent);
    return {std::sqrt(x * x + y * y), exponent};
}

namespace {

constexpr long double Ln2 = 0.693147180559945309417232121458176568L;

// ln|z| from the modulus r that ToPolar gives. Near the unit circle ln|z| is
// small and ln r would keep none of its digits: there it is
// log1p(x² + y² − 1)/2, the sum exact. Where the squares went below the normal
// range, r lost digits or all of them: there it is ln of the scaled modulus.
long double LnOfModulus(TComplex z, long double r)
{
    if (r < SmallModulus) {
        const TScaledModulus scaled = ScaledModulus(z);
        return std::log(scaled.Modulus) + scaled.Exponent * Ln2;
    }
    if (z.Imag != 0 && r >= 0.5L && r <= 2)
        return 0.5L * std::log1p(SquaresMinusOne(z.Real, z.Imag));
    return std::log(r);
}

} // namespace

template <class P>
TComplex ComplexLn(TComplex z)
{
    const TComplex polar = ToPolar<P>(z);
    if (z.Real == 0 && z.Imag == 0)
        return Complex(P::Part(Fpu::DivideByZero()), polar.Imag);
    return Complex(P::Part(LnOfModulus(z, polar.Real)), polar.Imag);
}

#define KV_BOTH_FORMS(routine, ...)                            \
    template TComplex routine<Fpu::TUnchecked>(__VA_ARGS__); \
    template TComplex routine<Fpu::TChecked>(__VA_ARGS__);
KV_BOTH_FORMS(ComplexPower, TComplex, TComplex)
KV_BOTH_FORMS(ComplexExp, TComplex)
KV_BOTH_FORMS(ToPolar, TComplex)
KV_BOTH_FORMS(ComplexLn, TComplex)
#undef KV_BOTH_FORMS

} // namespace kv
