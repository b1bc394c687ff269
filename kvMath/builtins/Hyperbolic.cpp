#include "kvMath/builtins/Hyperbolic.h"

#include <cmath>

namespace kv {

namespace {

// From here on in magnitude tanh t rounds to ±1 and its imaginary part is
// 4 sin u cos u e^(−2|t|) within a hundredth of an ulp.
constexpr long double TanhSaturates = 25.0L;

} // namespace

template <class P>
THyperbolic Hyperbolic(long double t)
{
    const long double a = std::fabs(t);
    if (!(a < 1)) { // NaN too: the exponentials give NaN, as they always did
        const TExpPair e = ExpPair<P>(t);
        const long double sinh = P::Part((e.Plus - e.Minus) * 0.5L);
        return {sinh, P::Part((e.Plus + e.Minus) * 0.5L)};
    }
    if (t == 0)
        return {0.0L, 1.0L};
    // m = e^a − 1 and e = e^a: sinh a = (m + m/e)/2 and cosh a = 1 + m²/(2e),
    // sums of terms of one sign.
    const long double m = std::expm1(a);
    const long double e = m + 1.0L;
    const long double sinh = 0.5L * (m + m / e);
    return {P::Part(t < 0 ? -sinh : sinh), P::Part(1.0L + 0.5L * (m * m) / e)};
}

template <class P>
TComplex TanhParts(long double t, TSinCos u)
{
    if (u.Sin == 0 && u.Cos == 0) {
        Hyperbolic<P>(t); // its overflow first, as the plain quotient's parts had it
        const long double zero = Fpu::OpaqueZero();
        const long double nan = P::Part(zero / zero);
        return Complex(nan, nan);
    }
    const long double a = std::fabs(t);
    if (!(a >= TanhSaturates)) {
        const THyperbolic h = Hyperbolic<P>(t);
        const long double d = P::Part(h.Sinh * h.Sinh + u.Cos * u.Cos);
        const long double re = P::Part(h.Sinh * h.Cosh / d);
        return Complex(re, P::Part(u.Sin * u.Cos / d));
    }
    Fpu::Settle(P::Part(std::exp(a)));
    const long double im = P::Part(4.0L * (u.Sin * u.Cos) * std::exp(-2.0L * a));
    return Complex(t < 0 ? -1.0L : 1.0L, im);
}

template <class P>
long double RealTanhOf(long double t)
{
    if (t == 0)
        return 0.0L; // +0 for either zero, as sinh
    const long double a = std::fabs(t);
    if (!(a >= TanhSaturates))
        return P::Part(std::tanh(t));
    Fpu::Settle(P::Part(std::exp(a)));
    return t < 0 ? -1.0L : 1.0L;
}

#define KV_BOTH_FORMS(P)                                  \
    template THyperbolic Hyperbolic<P>(long double);      \
    template TComplex TanhParts<P>(long double, TSinCos); \
    template long double RealTanhOf<P>(long double);
KV_BOTH_FORMS(Fpu::TUnchecked)
KV_BOTH_FORMS(Fpu::TChecked)
#undef KV_BOTH_FORMS

} // namespace kv
