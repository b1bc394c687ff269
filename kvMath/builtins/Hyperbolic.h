#pragma once

#include "kvMath/builtins/ComplexMath.h"
#include "kvMath/core/Complex.h"
#include "kvMath/fpu/FloatingPoint.h"

namespace kv {

// sinh t and cosh t of a real t, each within about an ulp. Below 1 in
// magnitude both come from e^|t| − 1 (expm1), where e^t − e^−t would cancel;
// from 1 on from e^t and e^−t, which overflow where they always did: for |t|
// above about 11356.5, where e^|t| does. A zero t gives exactly +0 and 1.
struct THyperbolic {
    long double Sinh;
    long double Cosh;
};

template <class P = Fpu::TUnchecked>
THyperbolic Hyperbolic(long double t);

// tanh(t + iu) from t and the sine and cosine of u, by the quotient whose two
// terms never cancel: (sinh t cosh t + i sin u cos u) / (sinh² t + cos² u).
// From |t| = 25 on, tanh t is ±1 to the last bit and the imaginary part is
// 4 sin u cos u e^(−2|t|); there e^|t| is computed too, for its overflow
// above about 11356.5. Where the sine and cosine are both 0 (|u| ≥ 2^63) it is
// the invalid 0/0 of the plain quotient.
template <class P = Fpu::TUnchecked>
TComplex TanhParts(long double t, TSinCos u);

// tanh t of a real t: the library's below 25 in magnitude, ±1 from there on
// with the overflow of TanhParts; +0 for either zero.
template <class P = Fpu::TUnchecked>
long double RealTanhOf(long double t);

} // namespace kv
