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

TComplex FnSin(TComplex z)
{
    const long double ey = std::exp(z.Imag), eny = std::exp(-z.Imag);
    return Complex(RealSin(z.Real) * (ey + eny) * 0.5L, RealCos(z.Real) * (ey - eny) * 0.5L);
}

TComplex FnCos(TComplex z)
{
    const long double ey = std::exp(z.Imag), eny = std::exp(-z.Imag);
    return Complex(RealCos(z.Real) * (eny + ey) * 0.5L, RealSin(z.Real) * (eny - ey) * 0.5L);
}

TComplex FnTan(TComplex z) { return ComplexQuotient(FnSin(z), FnCos(z)); }

TComplex FnIf(TComplex condition, TComplex whenTrue, TComplex whenFalse)
{
    return RealOnly(condition.Real != 0 ? whenTrue : whenFalse, condition.Imag == 0);
}

TComplex FnAbs(TComplex z) { return Complex(std::sqrt(z.Real * z.Real + z.Imag * z.Imag), 0.0L); }

TComplex FnSqrt(TComplex z)
{
    if (z.Imag != 0 || z.Real < 0)
        return ComplexPower(z, Complex(0.5L, 0.0L));
    if (z.Real > 0)
        return Complex(std::sqrt(z.Real), 0.0L);
    return Complex(0.0L, 0.0L);
}

TComplex FnU(TComplex z) { return RealOnly(Truth(z.Real >= 0), z.Imag == 0); }

TComplex FnRect(TComplex z) { return RealOnly(Truth(std::fabs(z.Real) <= 0.5L), z.Imag == 0); }

// The normalised sinc, with no special case at 0 (where it is the invalid 0/0).
TComplex FnSinc(TComplex z)
{
    const TComplex w = ComplexProduct(z, Complex(Pi, 0.0L));
    return ComplexQuotient(FnSin(w), w);
}

TComplex FnImp(TComplex z) { return Truth(std::fabs(z.Real) < ImpulseWidth); }

TComplex FnRound(TComplex z) { return RealOnly(Complex(RoundToInt32(z.Real), 0.0L), z.Imag == 0); }

TComplex FnInt(TComplex z) { return RealOnly(Complex(std::trunc(z.Real), 0.0L), z.Imag == 0); }

TComplex FnOdd(TComplex z) { return RealOnly(Truth(RoundToInt32(z.Real) & 1), z.Imag == 0); }

// A linear congruential draw; the imaginary part is checked before the state moves.
TComplex FnRand(TComplex z)
{
    RequireReal(z.Imag == 0);
    uint32_t& state = RandomState();
    state = state * 134775813u + 1u;
    const auto k = static_cast<uint32_t>((static_cast<uint64_t>(state) * 65000u) >> 32);
    return Complex(k * RandomScale * z.Real, 0.0L);
}

TComplex FnCosh(TComplex z)
{
    const long double ex = std::exp(z.Real), enx = std::exp(-z.Real);
    return Complex((ex + enx) * RealCos(z.Imag) * 0.5L, (ex - enx) * RealSin(z.Imag) * 0.5L);
}

TComplex FnSinh(TComplex z)
{
    const long double ex = std::exp(z.Real), enx = std::exp(-z.Real);
    return Complex((ex - enx) * RealCos(z.Imag) * 0.5L, (ex + enx) * RealSin(z.Imag) * 0.5L);
}

TComplex FnTanh(TComplex z) { return ComplexQuotient(FnSinh(z), FnCosh(z)); }

TComplex FnRe(TComplex z) { return Complex(z.Real, 0.0L); }
TComplex FnIm(TComplex z) { return Complex(z.Imag, 0.0L); }

TComplex FnDiode(TComplex z) { return RealOnly(Complex(z.Real > 0 ? z.Real : 0.0L, 0.0L), z.Imag == 0); }

namespace {

bool OnRealBranch(TComplex z) { return z.Imag == 0 && z.Real >= -1 && z.Real <= 1; }

TComplex RootOfOneMinusSquare(TComplex z) { return FnSqrt(ComplexDifference(One, ComplexProduct(z, z))); }

} // namespace

TComplex FnAsin(TComplex z)
{
    if (OnRealBranch(z))
        return Complex(std::atan2(z.Real, std::sqrt(1.0L - z.Real * z.Real)), 0.0L);
    const TComplex w = RootOfOneMinusSquare(z);
    return ComplexProduct(MinusI, ComplexLn(ComplexSum(ComplexProduct(I, z), w)));
}

TComplex FnACos(TComplex z)
{
    if (OnRealBranch(z))
        return Complex(std::atan2(std::sqrt(1.0L - z.Real * z.Real), z.Real), 0.0L);
    const TComplex w = RootOfOneMinusSquare(z);
    return ComplexProduct(MinusI, ComplexLn(ComplexSum(z, ComplexProduct(I, w))));
}

TComplex FnATan(TComplex z)
{
    if (z.Imag == 0)
        return Complex(std::atan(z.Real), 0.0L);
    const TComplex t = ComplexProduct(z, I);
    const TComplex a = ComplexLn(ComplexDifference(One, t));
    const TComplex b = ComplexLn(ComplexSum(One, t));
    return ComplexQuotient(ComplexDifference(b, a), Complex(0.0L, 2.0L));
}
