#pragma once

#include "kvMath/core/Export.h"

namespace kv KV_API {

// The one value type of the engine: two 80-bit extended floats, real part
// first. Nothing here raises.
struct TComplex {
    long double Real; // the real part
    long double Imag; // the imaginary part
};

// The value re + im·i.
inline TComplex Complex(long double re, long double im) { return TComplex{re, im}; }

} // namespace kv
