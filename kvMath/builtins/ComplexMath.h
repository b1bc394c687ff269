#pragma once

#include "kvMath/core/Complex.h"
#include "kvMath/fpu/FloatingPoint.h"

#include <cmath>

namespace kv {

// The complex primitives shared by the operators and the functions. Each part
// is computed separately, in the order the definitions give, and ends with
// P::Part (Fpu::TUnchecked by default, Fpu::TChecked where the machine locates
// a fault); faults are left in the FPU's flags for the machine to report.
template <class P = Fpu::TUnchecked>
inline TComplex ComplexSum(TComplex a, TComplex b)
{
    const long double re = P::Part(a.Real + b.Real);
    return Complex(re, P::Part(a.Imag + b.Imag));
}

template <class P = Fpu::TUnchecked>
inline TComplex ComplexDifference(TComplex a, TComplex b)
{
    const long double re = P::Part(a.Real - b.Real);
    return Complex(re, P::Part(a.Imag - b.Imag));
}

// The products inside a part are parts of their own, in the order written, so
// that the first operation to fault decides (0·inf is invalid before
// 1e3000·1e3000 overflows). Without tests the code is that of one expression.
template <class P = Fpu::TUnchecked>
inline TComplex ComplexProduct(TComplex a, TComplex b)
{
    const long double rr = P::Part(a.Real * b.Real);
    const long double re = P::Part(rr - P::Part(a.Imag * b.Imag));
    const long double ir = P::Part(a.Imag * b.Real);
    return Complex(re, P::Part(ir + P::Part(a.Real * b.Imag)));
}

// No scaling and no test for a zero divisor: a zero b is the invalid 0/0.
template <class P = Fpu::TUnchecked>
inline TComplex ComplexQuotient(TComplex a, TComplex b)
{
    const long double rr = P::Part(b.Real * b.Real);
    const long double d = P::Part(rr + P::Part(b.Imag * b.Imag));
    const long double ii = P::Part(a.Imag * b.Imag);
    const long double re = P::Part(P::Part(ii + P::Part(a.Real * b.Real)) / d);
    const long double ri = P::Part(b.Real * a.Imag);
    return Complex(re, P::Part(P::Part(ri - P::Part(a.Real * b.Imag)) / d));
}

template <class P = Fpu::TUnchecked>
TComplex ComplexPower(TComplex base, TComplex exponent);
template <class P = Fpu::TUnchecked>
TComplex ComplexExp(TComplex z);
template <class P = Fpu::TUnchecked>
TComplex ComplexLn(TComplex z);
template <class P = Fpu::TUnchecked>
TComplex ToPolar(TComplex z);

// Below it a modulus √(x² + y²) lost digits to squares below the normal range.
inline constexpr long double SmallModulus = 0x1p-8000L;

// |z|, scaled by 2^-Exponent so that it keeps its digits whatever the range
// of z; a z without a finite nonzero part is not scaled (Exponent 0).
struct TScaledModulus {
    long double Modulus;
    int Exponent;
};
TScaledModulus ScaledModulus(TComplex z);

// Real sine and cosine in extended precision; 0 at magnitudes of 2^63 or more,
// where the FPU's own instructions give up.
long double RealSin(long double x);
long double RealCos(long double x);

// Both of one argument from one argument reduction (sincosl gives the bits of
// sinl and cosl), and without the library for a zero, the imaginary part of a
// real argument: sin(±0) = ±0, cos(±0) = 1.
struct TSinCos {
    long double Sin;
    long double Cos;
};
TSinCos RealSinCos(long double x);

// e^t and e^-t, each a part of the routine that needs them; exactly 1 and 1,
// without the library, for a zero t.
struct TExpPair {
    long double Plus;
    long double Minus;
};

template <class P = Fpu::TUnchecked>
inline TExpPair ExpPair(long double t)
{
    if (t == 0)
        return {1.0L, 1.0L};
    const long double plus = P::Part(std::exp(t));
    return {plus, P::Part(std::exp(-t))};
}

} // namespace kv
