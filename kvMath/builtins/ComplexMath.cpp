/*
 * Computes complex power, exponential, logarithm and polar form from real library calls, under
 * either fault policy P. A general power runs ToPolar, then ComplexLn, ComplexProduct and
 * ComplexExp. Angles of 2^63 or more give zero sine and cosine.
 */
#include "kvMath/builtins/ComplexMath.h"

#include "kvMath/builtins/Constants.h"
#include "kvMath/builtins/RealForms.h"

#include <cmath>

namespace kv {

namespace {

constexpr long double TwoTo63 = 9223372036854775808.0L;

} // namespace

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

template <class P>
TComplex ComplexLn(TComplex z)
{
    const TComplex polar = ToPolar<P>(z);
    // Modulus and angle become the parts, so ln(-1) is (0, Pi).
    return Complex(P::Part(polar.Real == 0 ? Fpu::DivideByZero() : std::log(polar.Real)), polar.Imag);
}

// The bodies are visible only here, so another policy needs its own instantiation.
#define KV_BOTH_FORMS(routine, ...)                            \
    template TComplex routine<Fpu::TUnchecked>(__VA_ARGS__); \
    template TComplex routine<Fpu::TChecked>(__VA_ARGS__);
KV_BOTH_FORMS(ComplexPower, TComplex, TComplex)
KV_BOTH_FORMS(ComplexExp, TComplex)
KV_BOTH_FORMS(ToPolar, TComplex)
KV_BOTH_FORMS(ComplexLn, TComplex)
#undef KV_BOTH_FORMS

} // namespace kv
