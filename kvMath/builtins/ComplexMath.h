#pragma once

#include "kvMath/core/Complex.h"

// The complex primitives shared by the operators and the functions. Each part
// is computed separately, in the order the comments of the definitions give;
// faults are left in the FPU's flags for the machine to report.
inline TComplex ComplexSum(TComplex a, TComplex b) { return Complex(a.Real + b.Real, a.Imag + b.Imag); }

inline TComplex ComplexDifference(TComplex a, TComplex b) { return Complex(a.Real - b.Real, a.Imag - b.Imag); }

inline TComplex ComplexProduct(TComplex a, TComplex b)
{
    return Complex(a.Real * b.Real - a.Imag * b.Imag, a.Imag * b.Real + a.Real * b.Imag);
}

// No scaling and no test for a zero divisor: a zero b is the invalid 0/0.
inline TComplex ComplexQuotient(TComplex a, TComplex b)
{
    const long double d = b.Real * b.Real + b.Imag * b.Imag;
    return Complex((a.Imag * b.Imag + a.Real * b.Real) / d, (b.Real * a.Imag - a.Real * b.Imag) / d);
}

TComplex ComplexPower(TComplex base, TComplex exponent);
TComplex ComplexExp(TComplex z);
TComplex ComplexLn(TComplex z);
TComplex ToPolar(TComplex z);

// Real sine and cosine in extended precision; 0 at magnitudes of 2^63 or more,
// where the FPU's own instructions give up.
long double RealSin(long double x);
long double RealCos(long double x);
