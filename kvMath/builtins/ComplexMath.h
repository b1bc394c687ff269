#pragma once

#include "kvMath/core/Complex.h"

// The complex primitives shared by the operators and the functions. Each part
// is computed separately, in the order the comments of the definitions give;
// faults are left in the FPU's flags for the machine to report.
TComplex ComplexSum(TComplex a, TComplex b);
TComplex ComplexDifference(TComplex a, TComplex b);
TComplex ComplexProduct(TComplex a, TComplex b);
TComplex ComplexQuotient(TComplex a, TComplex b);
TComplex ComplexPower(TComplex base, TComplex exponent);
TComplex ComplexExp(TComplex z);
TComplex ComplexLn(TComplex z);
TComplex ToPolar(TComplex z);

// Real sine and cosine in extended precision; 0 at magnitudes of 2^63 or more,
// where the FPU's own instructions give up.
long double RealSin(long double x);
long double RealCos(long double x);
