#pragma once

#include "kvMath/core/Export.h"

namespace kv KV_API {

// The one value type of the engine: two 80-bit extended floats, real part first.
struct TComplex {
    long double Real;
    long double Imag;
};

inline TComplex Complex(long double re, long double im) { return TComplex{re, im}; }

} // namespace kv
