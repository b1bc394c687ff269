#include "kvMath/builtins/Functions.h"

#include "kvMath/builtins/ComplexMath.h"
#include "kvMath/builtins/Constants.h"
#include "kvMath/builtins/RealOnly.h"

#include <cmath>

namespace kv {

namespace {

constexpr TComplex One{1.0L, 0.0L};
constexpr TComplex I{0.0L, 1.0L};
constexpr TComplex MinusI{0.0L, -1.0L};

} // namespace

TComplex FnNeg(TComplex z) { return Complex(-z.Real, -z.Imag); }

TComplex FnNot(TComplex z) { return RealOnly(RealNot, z); }

namespace {

// The parts of the sine and cosine of z = x + iy from e^y, e^-y and the sine
// and cosine of x; Tan computes those once for both.
template <class P>
TComplex SinParts(TExpPair ey, TSinCos x)
{
    const long double re = P::Part(x.Sin * (ey.Plus + ey.Minus) * 0.5L);
    return Complex(re, P::Part(x.Cos * (ey.Plus - ey.Minus) * 0.5L));
}

template <class P>
TComplex CosParts(TExpPair ey, TSinCos x)
{
    const long double re = P::Part(x.Cos * (ey.Minus + ey.Plus) * 0.5L);
    return Complex(re, P::Part(x.Sin * (ey.Minus - ey.Plus) * 0.5L));
}

// Of a real argument (e^y = e^-y = 1) the sine's imaginary part is the
// cosine times +0 and the cosine's the sine times +0: zeros that take the
// signs of the cosine and the sine. Below CosinePositive in magnitude those are
// + and the sign of x, so one primitive suffices and a stand-in of the same
// sign takes the other's place.
bool SmallReal(TComplex z) { return z.Imag == 0 && std::fabs(z.Real) < CosinePositive; }

} // namespace

template <class P>
TComplex FnSin(TComplex z)
{
    const TExpPair ey = ExpPair<P>(z.Imag);
    return SinParts<P>(ey, SmallReal(z) ? TSinCos{RealSin(z.Real), 1.0L} : RealSinCos(z.Real));
}

template <class P>
TComplex FnCos(TComplex z)
{
    const TExpPair ey = ExpPair<P>(z.Imag);
    return CosParts<P>(ey, SmallReal(z) ? TSinCos{z.Real, RealCos(z.Real)} : RealSinCos(z.Real));
}

// The cosine's own e^y and e^-y would repeat the sine's, faults included, so
// the first fault is the same with one pair.
template <class P>
TComplex FnTan(TComplex z)
{
    const TExpPair ey = ExpPair<P>(z.Imag);
    const TSinCos x = RealSinCos(z.Real);
    const TComplex sine = SinParts<P>(ey, x);
    return ComplexQuotient<P>(sine, CosParts<P>(ey, x));
}

TComplex FnIf(TComplex condition, TComplex whenTrue, TComplex whenFalse)
{
    return RealOnly(condition.Real != 0 ? whenTrue : whenFalse, condition.Imag == 0);
}

TComplex FnAbs(TComplex z) { return Complex(std::sqrt(z.Real * z.Real + z.Imag * z.Imag), 0.0L); }

template <class P>
TComplex FnSqrt(TComplex z)
{
    if (z.Imag != 0 || z.Real < 0)
        return ComplexPower<P>(z, Complex(0.5L, 0.0L));
    return Complex(RealSqrt(z.Real), 0.0L);
}

TComplex FnU(TComplex z) { return RealOnly(RealU, z); }

TComplex FnRect(TComplex z) { return RealOnly(RealRect, z); }

// The normalised sinc, with no special case at 0 (where it is the invalid 0/0).
template <class P>
TComplex FnSinc(TComplex z)
{
    const TComplex w = ComplexProduct<P>(z, Complex(Pi, 0.0L));
    return ComplexQuotient<P>(FnSin<P>(w), w);
}

TComplex FnImp(TComplex z) { return Complex(RealImp(z.Real), 0.0L); }

TComplex FnRound(TComplex z) { return RealOnly(RealRound, z); }

TComplex FnInt(TComplex z) { return RealOnly(RealInt, z); }

TComplex FnOdd(TComplex z) { return RealOnly(RealOdd, z); }

// A linear congruential draw; the imaginary part is checked before the state moves.
TComplex FnRand(TComplex z)
{
    RequireReal(z.Imag == 0);
    const uint32_t state = RandomDraws.Draw();
    const auto k = static_cast<uint32_t>((static_cast<uint64_t>(state) * 65000u) >> 32);
    return Complex(k * RandomScale * z.Real, 0.0L);
}

namespace {

// The parts of the hyperbolic sine and cosine of z = x + iy from e^x, e^-x and
// the sine and cosine of y; Tanh computes those once for both.
template <class P>
TComplex SinhParts(TExpPair ex, TSinCos y)
{
    const long double re = P::Part((ex.Plus - ex.Minus) * y.Cos * 0.5L);
    return Complex(re, P::Part((ex.Plus + ex.Minus) * y.Sin * 0.5L));
}

template <class P>
TComplex CoshParts(TExpPair ex, TSinCos y)
{
    const long double re = P::Part((ex.Plus + ex.Minus) * y.Cos * 0.5L);
    return Complex(re, P::Part((ex.Plus - ex.Minus) * y.Sin * 0.5L));
}

} // namespace

template <class P>
TComplex FnCosh(TComplex z)
{
    const TExpPair ex = ExpPair<P>(z.Real);
    return CoshParts<P>(ex, RealSinCos(z.Imag));
}

template <class P>
TComplex FnSinh(TComplex z)
{
    const TExpPair ex = ExpPair<P>(z.Real);
    return SinhParts<P>(ex, RealSinCos(z.Imag));
}

template <class P>
TComplex FnTanh(TComplex z)
{
    const TExpPair ex = ExpPair<P>(z.Real);
    const TSinCos y = RealSinCos(z.Imag);
    const TComplex sine = SinhParts<P>(ex, y);
    return ComplexQuotient<P>(sine, CoshParts<P>(ex, y));
}

TComplex FnRe(TComplex z) { return Complex(z.Real, 0.0L); }
TComplex FnIm(TComplex z) { return Complex(z.Imag, 0.0L); }

TComplex FnDiode(TComplex z) { return RealOnly(RealDiode, z); }

namespace {

bool OnRealBranch(TComplex z) { return z.Imag == 0 && z.Real >= -1 && z.Real <= 1; }

template <class P>
TComplex RootOfOneMinusSquare(TComplex z)
{
    return FnSqrt<P>(ComplexDifference<P>(One, ComplexProduct<P>(z, z)));
}

} // namespace

template <class P>
TComplex FnAsin(TComplex z)
{
    if (OnRealBranch(z))
        return Complex(std::atan2(z.Real, std::sqrt(1.0L - z.Real * z.Real)), 0.0L);
    const TComplex w = RootOfOneMinusSquare<P>(z);
    return ComplexProduct<P>(MinusI, ComplexLn<P>(ComplexSum<P>(ComplexProduct<P>(I, z), w)));
}

template <class P>
TComplex FnACos(TComplex z)
{
    if (OnRealBranch(z))
        return Complex(std::atan2(std::sqrt(1.0L - z.Real * z.Real), z.Real), 0.0L);
    const TComplex w = RootOfOneMinusSquare<P>(z);
    return ComplexProduct<P>(MinusI, ComplexLn<P>(ComplexSum<P>(z, ComplexProduct<P>(I, w))));
}

template <class P>
TComplex FnATan(TComplex z)
{
    if (z.Imag == 0)
        return Complex(std::atan(z.Real), 0.0L);
    const TComplex t = ComplexProduct<P>(z, I);
    const TComplex a = ComplexLn<P>(ComplexDifference<P>(One, t));
    const TComplex b = ComplexLn<P>(ComplexSum<P>(One, t));
    return ComplexQuotient<P>(ComplexDifference<P>(b, a), Complex(0.0L, 2.0L));
}

#define KV_BOTH_FORMS(routine)                                 \
    template TComplex routine<Fpu::TUnchecked>(TComplex); \
    template TComplex routine<Fpu::TChecked>(TComplex);
KV_BOTH_FORMS(FnSin)
KV_BOTH_FORMS(FnCos)
KV_BOTH_FORMS(FnTan)
KV_BOTH_FORMS(FnSqrt)
KV_BOTH_FORMS(FnSinc)
KV_BOTH_FORMS(FnCosh)
KV_BOTH_FORMS(FnSinh)
KV_BOTH_FORMS(FnTanh)
KV_BOTH_FORMS(FnAsin)
KV_BOTH_FORMS(FnACos)
KV_BOTH_FORMS(FnATan)
#undef KV_BOTH_FORMS

} // namespace kv
