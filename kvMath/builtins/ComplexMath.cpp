#include "kvMath/builtins/ComplexMath.h"

#include "kvMath/builtins/Constants.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr long double TwoTo63 = 9223372036854775808.0L;

// Real base, real integral exponent: square-and-multiply on the base, one
// chain of products in which a fault can only follow from the one before.
[[gnu::always_inline]] inline TComplex IntegralPower(long double base, long double exponent)
{
    if (!Fpu::FitsInt32(exponent)) {
        Fpu::RaiseInvalid();
        return Complex(std::numeric_limits<long double>::quiet_NaN(), 0.0L);
    }
    const auto n = static_cast<int32_t>(exponent);
    long double r = 1.0L;
    if (n != 0) {
        uint32_t m = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
        long double p = base;
        for (;;) {
            const bool bit = m & 1u;
            m >>= 1;
            if (bit)
                r = r * p;
            if (m == 0)
                break;
            p = p * p;
        }
    }
    return Complex(n < 0 ? 1.0L / r : r, 0.0L);
}

} // namespace

long double RealSin(long double x) { return std::fabs(x) >= TwoTo63 ? 0.0L : std::sin(x); }
long double RealCos(long double x) { return std::fabs(x) >= TwoTo63 ? 0.0L : std::cos(x); }

template <class P>
TComplex ComplexPower(TComplex a, TComplex b)
{
    if (a.Imag == 0 && b.Imag == 0 && b.Real - std::trunc(b.Real) == 0)
        return IntegralPower(a.Real, b.Real);
    if (a.Imag == 0 && b.Imag == 0 && a.Real > 0)
        return Complex(std::exp(b.Real * std::log(a.Real)), 0.0L);
    return ComplexExp<P>(ComplexProduct<P>(b, ComplexLn<P>(a)));
}

template <class P>
TComplex ComplexExp(TComplex z)
{
    const long double ex = P::Part(std::exp(z.Real));
    const long double re = P::Part(ex * RealCos(z.Imag));
    return Complex(re, P::Part(ex * RealSin(z.Imag)));
}

template <class P>
TComplex ToPolar(TComplex z)
{
    const long double xx = P::Part(z.Real * z.Real);
    const long double r = P::Part(std::sqrt(z.Imag * z.Imag + xx));
    if (z.Imag == 0)
        return Complex(r, z.Real >= 0 ? 0.0L : Pi);
    return Complex(r, std::atan2(z.Imag, z.Real));
}

template <class P>
TComplex ComplexLn(TComplex z)
{
    const TComplex polar = ToPolar<P>(z);
    return Complex(P::Part(polar.Real == 0 ? Fpu::DivideByZero() : std::log(polar.Real)), polar.Imag);
}

#define KV_BOTH_FORMS(routine, ...)                            \
    template TComplex routine<Fpu::TUnchecked>(__VA_ARGS__); \
    template TComplex routine<Fpu::TChecked>(__VA_ARGS__);
KV_BOTH_FORMS(ComplexPower, TComplex, TComplex)
KV_BOTH_FORMS(ComplexExp, TComplex)
KV_BOTH_FORMS(ToPolar, TComplex)
KV_BOTH_FORMS(ComplexLn, TComplex)
#undef KV_BOTH_FORMS
