#include "kvMath/builtins/Functions.h"

#include "kvMath/builtins/ComplexMath.h"
#include "kvMath/builtins/Constants.h"
#include "kvMath/builtins/RealOnly.h"

#include <cmath>

namespace {

constexpr TComplex One{1.0L, 0.0L};
constexpr TComplex I{0.0L, 1.0L};
constexpr TComplex MinusI{0.0L, -1.0L};

// Round to the nearest integer, ties to even, into the signed 32-bit range; a
// value outside it flags the invalid operation.
int32_t RoundToInt32(long double x)
{
    const long double r = std::nearbyint(x);
    if (Fpu::FitsInt32(r))
        return static_cast<int32_t>(r);
    Fpu::RaiseInvalid();
    return 0;
}

} // namespace

TComplex FnNeg(TComplex z) { return Complex(-z.Real, -z.Imag); }

TComplex FnNot(TComplex z) { return RealOnly(Truth(z.Real == 0), z.Imag == 0); }

template <class P>
TComplex FnSin(TComplex z)
{
    const long double ey = P::Part(std::exp(z.Imag));
    const long double eny = P::Part(std::exp(-z.Imag));
    const long double re = P::Part(RealSin(z.Real) * (ey + eny) * 0.5L);
    return Complex(re, P::Part(RealCos(z.Real) * (ey - eny) * 0.5L));
}

template <class P>
TComplex FnCos(TComplex z)
{
    const long double ey = P::Part(std::exp(z.Imag));
    const long double eny = P::Part(std::exp(-z.Imag));
    const long double re = P::Part(RealCos(z.Real) * (eny + ey) * 0.5L);
    return Complex(re, P::Part(RealSin(z.Real) * (eny - ey) * 0.5L));
}

template <class P>
TComplex FnTan(TComplex z)
{
    const TComplex sine = FnSin<P>(z);
    return ComplexQuotient<P>(sine, FnCos<P>(z));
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
    if (z.Real > 0)
        return Complex(std::sqrt(z.Real), 0.0L);
    return Complex(0.0L, 0.0L);
}

TComplex FnU(TComplex z) { return RealOnly(Truth(z.Real >= 0), z.Imag == 0); }

TComplex FnRect(TComplex z) { return RealOnly(Truth(std::fabs(z.Real) <= 0.5L), z.Imag == 0); }

// The normalised sinc, with no special case at 0 (where it is the invalid 0/0).
template <class P>
TComplex FnSinc(TComplex z)
{
    const TComplex w = ComplexProduct<P>(z, Complex(Pi, 0.0L));
    return ComplexQuotient<P>(FnSin<P>(w), w);
}

TComplex FnImp(TComplex z) { return Truth(std::fabs(z.Real) < ImpulseWidth); }

TComplex FnRound(TComplex z) { return RealOnly(Complex(RoundToInt32(z.Real), 0.0L), z.Imag == 0); }

TComplex FnInt(TComplex z) { return RealOnly(Complex(std::trunc(z.Real), 0.0L), z.Imag == 0); }

TComplex FnOdd(TComplex z) { return RealOnly(Truth(RoundToInt32(z.Real) & 1), z.Imag == 0); }

// A linear congruential draw; the imaginary part is checked before the state moves.
TComplex FnRand(TComplex z)
{
    RequireReal(z.Imag == 0);
    const uint32_t state = RandomDraws.Draw();
    const auto k = static_cast<uint32_t>((static_cast<uint64_t>(state) * 65000u) >> 32);
    return Complex(k * RandomScale * z.Real, 0.0L);
}

template <class P>
TComplex FnCosh(TComplex z)
{
    const long double ex = P::Part(std::exp(z.Real));
    const long double enx = P::Part(std::exp(-z.Real));
    const long double re = P::Part((ex + enx) * RealCos(z.Imag) * 0.5L);
    return Complex(re, P::Part((ex - enx) * RealSin(z.Imag) * 0.5L));
}

template <class P>
TComplex FnSinh(TComplex z)
{
    const long double ex = P::Part(std::exp(z.Real));
    const long double enx = P::Part(std::exp(-z.Real));
    const long double re = P::Part((ex - enx) * RealCos(z.Imag) * 0.5L);
    return Complex(re, P::Part((ex + enx) * RealSin(z.Imag) * 0.5L));
}

template <class P>
TComplex FnTanh(TComplex z)
{
    const TComplex sine = FnSinh<P>(z);
    return ComplexQuotient<P>(sine, FnCosh<P>(z));
}

TComplex FnRe(TComplex z) { return Complex(z.Real, 0.0L); }
TComplex FnIm(TComplex z) { return Complex(z.Imag, 0.0L); }

TComplex FnDiode(TComplex z) { return RealOnly(Complex(z.Real > 0 ? z.Real : 0.0L, 0.0L), z.Imag == 0); }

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
