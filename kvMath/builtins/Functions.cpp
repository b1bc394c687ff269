#include "kvMath/builtins/Functions.h"

#include "kvMath/builtins/ComplexMath.h"
#include "kvMath/builtins/Constants.h"
#include "kvMath/builtins/Hyperbolic.h"
#include "kvMath/builtins/Inverse.h"
#include "kvMath/builtins/RealOnly.h"

#include <cmath>

namespace kv {

TComplex FnNeg(TComplex z) { return Complex(-z.Real, -z.Imag); }

TComplex FnNot(TComplex z) { return RealOnly(RealNot, z); }

namespace {

// The parts of the sine and cosine of z = x + iy from the hyperbolic sine and
// cosine of y and the sine and cosine of x (of a zero y: +0 and 1, so that a
// real argument's imaginary part is the cosine or sine times +0).
template <class P>
TComplex SinParts(THyperbolic y, TSinCos x)
{
    const long double re = P::Part(x.Sin * y.Cosh);
    return Complex(re, P::Part(x.Cos * y.Sinh));
}

template <class P>
TComplex CosParts(THyperbolic y, TSinCos x)
{
    const long double re = P::Part(x.Cos * y.Cosh);
    return Complex(re, P::Part(x.Sin * (0.0L - y.Sinh)));
}

// Of a real argument the sine's imaginary part is the cosine times +0 and the
// cosine's the sine times +0: zeros that take the signs of the cosine and the
// sine. Below CosinePositive in magnitude those are + and the sign of x, so one
// primitive suffices and a stand-in of the same sign takes the other's place.
bool SmallReal(TComplex z) { return z.Imag == 0 && std::fabs(z.Real) < CosinePositive; }

} // namespace

template <class P>
TComplex FnSin(TComplex z)
{
    const THyperbolic y = Hyperbolic<P>(z.Imag);
    return SinParts<P>(y, SmallReal(z) ? TSinCos{RealSin(z.Real), 1.0L} : RealSinCos(z.Real));
}

template <class P>
TComplex FnCos(TComplex z)
{
    const THyperbolic y = Hyperbolic<P>(z.Imag);
    return CosParts<P>(y, SmallReal(z) ? TSinCos{z.Real, RealCos(z.Real)} : RealSinCos(z.Real));
}

// tan z = −i tanh(iz). A real argument has the library's tangent and the
// imaginary part +0; from 2^63 on, where the sine and cosine are 0, the
// quotient 0/0.
template <class P>
TComplex FnTan(TComplex z)
{
    if (z.Imag == 0) {
        if (std::fabs(z.Real) < TwoTo63)
            return Complex(P::Part(std::tan(z.Real)), 0.0L);
        const long double zero = Fpu::OpaqueZero();
        return Complex(P::Part(zero / zero), 0.0L);
    }
    const TComplex t = TanhParts<P>(-z.Imag, RealSinCos(z.Real));
    return Complex(t.Imag, -t.Real);
}

TComplex FnIf(TComplex condition, TComplex whenTrue, TComplex whenFalse)
{
    return RealOnly(condition.Real != 0 ? whenTrue : whenFalse, condition.Imag == 0);
}

// √(x² + y²), which overflows where x² or y² does; where the squares went
// below the normal range, the modulus scaled.
TComplex FnAbs(TComplex z)
{
    const long double r = std::sqrt(z.Real * z.Real + z.Imag * z.Imag);
    if (r >= SmallModulus || (z.Real == 0 && z.Imag == 0))
        return Complex(r, 0.0L);
    const TScaledModulus scaled = ScaledModulus(z);
    return Complex(std::ldexp(scaled.Modulus, scaled.Exponent), 0.0L);
}

namespace {

// √z of z off the real axis by the real formula that cancels nowhere:
// t = √((|x| + |z|)/2), and the other part |y|/(2t). For t both parts are
// scaled by an even power of two first where |z| or |x| + |z| could overflow or
// lose digits below the normal range.
TComplex RootOffTheRealAxis(TComplex z)
{
    long double x = std::fabs(z.Real), y = std::fabs(z.Imag);
    const long double larger = std::fmax(x, y);
    int half = 0; // the root is scaled back by 2^half
    // Zero (the larger of 0 and a NaN), infinities and NaN have no exponent
    // to scale by: ilogb gives INT_MIN or INT_MAX for them.
    const bool scalable = std::isfinite(larger) && larger != 0;
    if (scalable && (larger > 0x1p8000L || larger < 0x1p-8000L)) {
        half = std::ilogb(larger) / 2;
        x = std::ldexp(x, -2 * half);
        y = std::ldexp(y, -2 * half);
    }
    const long double t = std::ldexp(std::sqrt(0.5L * (x + std::sqrt(x * x + y * y))), half);
    const long double other = std::fabs(z.Imag) / (2 * t);
    const long double re = z.Real >= 0 ? t : other;
    const long double im = z.Real >= 0 ? other : t;
    return Complex(re, std::signbit(z.Imag) ? -im : im);
}

} // namespace

// A negative real argument keeps the power's root, whose real part is not
// exactly 0 (π/2 is not exact): Sqrt(−4) is 2i plus about −5e-20. Beyond the
// range where the power's logarithm can square it, the same root of the
// modulus and π/2.
template <class P>
TComplex FnSqrt(TComplex z)
{
    if (z.Imag != 0)
        return RootOffTheRealAxis(z);
    if (z.Real < 0 && z.Real > -0x1p8191L)
        return ComplexPower<P>(z, Complex(0.5L, 0.0L));
    if (z.Real < 0) {
        const long double root = std::sqrt(-z.Real);
        const TSinCos quarter = RealSinCos(Pi / 2);
        return Complex(P::Part(root * quarter.Cos), P::Part(root * quarter.Sin));
    }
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

template <class P>
TComplex FnCosh(TComplex z)
{
    const THyperbolic x = Hyperbolic<P>(z.Real);
    const TSinCos y = RealSinCos(z.Imag);
    const long double re = P::Part(x.Cosh * y.Cos);
    return Complex(re, P::Part(x.Sinh * y.Sin));
}

template <class P>
TComplex FnSinh(TComplex z)
{
    const THyperbolic x = Hyperbolic<P>(z.Real);
    const TSinCos y = RealSinCos(z.Imag);
    const long double re = P::Part(x.Sinh * y.Cos);
    return Complex(re, P::Part(x.Cosh * y.Sin));
}

// A real argument has tanh x and the imaginary part +0.
template <class P>
TComplex FnTanh(TComplex z)
{
    if (z.Imag == 0)
        return Complex(RealTanhOf<P>(z.Real), 0.0L);
    return TanhParts<P>(z.Real, RealSinCos(z.Imag));
}

TComplex FnRe(TComplex z) { return Complex(z.Real, 0.0L); }
TComplex FnIm(TComplex z) { return Complex(z.Imag, 0.0L); }

TComplex FnDiode(TComplex z) { return RealOnly(RealDiode, z); }

namespace {

bool OnRealBranch(TComplex z) { return z.Imag == 0 && z.Real >= -1 && z.Real <= 1; }

// Whether the arcsine's imaginary part is negative. On the real axis beyond
// ±1 (either zero) Asin(2) = π/2 − 1.3169578969i and Asin(−2) = −π/2 +
// 1.3169578969i: the cut takes the value from below on the right and from
// above on the left.
bool ArcsineImagNegative(TComplex z) { return z.Imag == 0 ? z.Real > 0 : std::signbit(z.Imag); }

} // namespace

template <class P>
TComplex FnAsin(TComplex z)
{
    if (OnRealBranch(z))
        return Complex(P::Part(std::asin(z.Real)), 0.0L);
    const TInverseParts a = ArcsineParts(std::fabs(z.Real), std::fabs(z.Imag), false);
    const long double re = P::Part(std::signbit(z.Real) ? -a.Real : a.Real);
    return Complex(re, P::Part(ArcsineImagNegative(z) ? -a.Imag : a.Imag));
}

// acos z = π/2 − asin z, its cut too: ACos(2) = 1.3169578969i, ACos(−2) = π − 1.3169578969i.
template <class P>
TComplex FnACos(TComplex z)
{
    if (OnRealBranch(z))
        return Complex(P::Part(std::acos(z.Real)), 0.0L);
    const TInverseParts a = ArcsineParts(std::fabs(z.Real), std::fabs(z.Imag), true);
    const long double re = P::Part(std::signbit(z.Real) ? Pi - a.Real : a.Real);
    return Complex(re, P::Part(ArcsineImagNegative(z) ? a.Imag : -a.Imag));
}

// atan z = −i atanh(iz), iz = u + iv = −y + ix. On the cut of the imaginary
// axis beyond ±i (x either zero) ATan(2i) = π/2 + 0.5493061443i and
// ATan(−2i) = −π/2 − 0.5493061443i; ATan(±i) is the division by zero of Ln(0).
template <class P>
TComplex FnATan(TComplex z)
{
    if (z.Imag == 0)
        return Complex(P::Part(std::atan(z.Real)), 0.0L);
    const long double u = -z.Imag, v = z.Real;
    const TInverseParts a = ArtanhParts(std::fabs(u), std::fabs(v));
    const bool onCut = v == 0 && std::fabs(u) > 1;
    const long double re = P::Part((onCut ? u > 0 : std::signbit(v)) ? -a.Imag : a.Imag);
    return Complex(re, P::Part(std::signbit(u) ? a.Real : -a.Real));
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
