#include "kvMath/builtins/RealForms.h"

#include "kvMath/builtins/ComplexMath.h"
#include "kvMath/builtins/Constants.h"
#include "kvMath/builtins/Functions.h"

#include <cmath>

namespace kv {

// Where the complex routine of a function decides on its own real branch, or
// its arithmetic reduces to the real part's without depending on the sign of
// the zero imaginary part, the real form is that routine's real part for +0.

long double RealRemainder(long double a, long double b)
{
    if (b == 0)
        return 0.0L;
    const long double q = std::trunc(a / b);
    if (Fpu::FitsInt32(q))
        return a - q * b;
    Fpu::RaiseInvalid();
    return 0.0L;
}

bool RealPowerCase(long double base, long double exponent, long double& power)
{
    if (exponent - std::trunc(exponent) == 0) {
        if (Fpu::FitsInt32(exponent)) {
            power = IntegralPower(base, static_cast<int32_t>(exponent));
        } else {
            Fpu::RaiseInvalid();
            power = NotReal;
        }
        return true;
    }
    // The library's power keeps the digits that e^(b·ln a) loses to the
    // rounding of b·ln a; a NaN exponent gives NaN, even where 1^NaN is 1 there.
    if (base > 0) {
        power = std::isnan(exponent) ? exponent : std::pow(base, exponent);
        return true;
    }
    return false;
}

long double RealPower(long double base, long double exponent)
{
    long double power;
    return RealPowerCase(base, exponent, power) ? power : NotReal;
}

long double RealNot(long double x) { return TruthValue(x == 0); }
// The complex routine's real part is e^x·cos 0: e^x exactly. Its faults are
// e^x's (the imaginary part's e^x·0 adds invalid only after e^x overflowed).
long double RealExp(long double x) { return std::exp(x); }

// The sine's and cosine's zero imaginary parts have the signs of the cosine
// and the sine, so the quotient's 0·0 term has the sign of sin x · cos x.
long double RealTan(long double x) { return FnTan(Complex(x, 0.0L)).Real; }

long double RealAbs(long double x) { return FnAbs(Complex(x, 0.0L)).Real; }

long double RealSqrt(long double x)
{
    if (x < 0)
        return NotReal;
    return x > 0 ? std::sqrt(x) : 0.0L;
}

long double RealU(long double x) { return TruthValue(x >= 0); }
long double RealRect(long double x) { return TruthValue(std::fabs(x) <= 0.5L); }

// A zero quotient (the sine of a product of 2^63 or more) takes its sign from
// the argument's zero imaginary part.
long double RealSinc(long double x)
{
    const long double sinc = FnSinc(Complex(x, 0.0L)).Real;
    return sinc == 0 ? NotReal : sinc;
}

long double RealLn(long double x) { return x >= 0 ? ComplexLn(Complex(x, 0.0L)).Real : NotReal; }
long double RealImp(long double x) { return TruthValue(std::fabs(x) < ImpulseWidth); }

long double RealRound(long double x)
{
    int32_t rounded;
    return Fpu::RoundToInt32(x, rounded) ? static_cast<long double>(rounded) : 0.0L;
}

long double RealInt(long double x) { return std::trunc(x); }

long double RealOdd(long double x)
{
    int32_t rounded;
    return TruthValue(Fpu::RoundToInt32(x, rounded) && (rounded & 1));
}

long double RealCosh(long double x) { return FnCosh(Complex(x, 0.0L)).Real; }
long double RealSinh(long double x) { return FnSinh(Complex(x, 0.0L)).Real; }

// As for Tan: the zero imaginary parts of the sine and cosine have matching signs.
long double RealTanh(long double x) { return FnTanh(Complex(x, 0.0L)).Real; }

long double RealRe(long double x) { return x; }
long double RealDiode(long double x) { return x > 0 ? x : 0.0L; }

// e^x·(±0) and (e^x + e^-x)/2·(±0): the argument's zero, times a positive value.
long double SignedRealExp(long double x, unsigned&) { return RealExp(x); }
long double SignedRealSinh(long double x, unsigned&) { return RealSinh(x); }

// The sine's imaginary part is the cosine times +0, the cosine's the sine
// times +0 (FnSin, FnCos): below CosinePositive in magnitude their stand-ins
// are 1 and the argument; from 2^63 on both are 0.
long double SignedRealSin(long double x, unsigned& sign)
{
    if (std::fabs(x) < CosinePositive) {
        sign = 0;
        return RealSin(x);
    }
    const TSinCos t = RealSinCos(x);
    sign = std::signbit(t.Cos) ? 1u : 0u;
    return t.Sin;
}

long double SignedRealCos(long double x, unsigned& sign)
{
    if (std::fabs(x) < CosinePositive) {
        sign = std::signbit(x) ? 1u : 0u;
        return RealCos(x);
    }
    const TSinCos t = RealSinCos(x);
    sign = std::signbit(t.Sin) ? 1u : 0u;
    return t.Cos;
}

namespace {

bool OnRealBranch(long double x) { return x >= -1 && x <= 1; }

} // namespace

long double RealAsin(long double x) { return OnRealBranch(x) ? FnAsin(Complex(x, 0.0L)).Real : NotReal; }
long double RealACos(long double x) { return OnRealBranch(x) ? FnACos(Complex(x, 0.0L)).Real : NotReal; }
long double RealATan(long double x) { return FnATan(Complex(x, 0.0L)).Real; }

} // namespace kv
