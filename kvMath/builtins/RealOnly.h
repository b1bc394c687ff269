#pragma once

#include "kvMath/core/Complex.h"
#include "kvMath/core/Exception.h"
#include "kvMath/builtins/RealForms.h"
#include "kvMath/fpu/FloatingPoint.h"

namespace kv {

// Refuses an argument whose imaginary part is not exactly zero.
inline void RequireReal(bool real)
{
    if (!real)
        throw EkvMathEvaluatorError("Number must be real");
}

// The result of a built-in that needs real arguments: computed first (so a fault
// of the computation wins), then refused when an imaginary part is not zero.
inline TComplex RealOnly(TComplex result, bool real)
{
    Fpu::Settle(result);
    RequireReal(real);
    return result;
}

inline TComplex Truth(bool value) { return Complex(TruthValue(value), 0.0L); }

// A real-only built-in: its real form, then the test of the imaginary part.
inline TComplex RealOnly(TRealFunction form, TComplex z)
{
    return RealOnly(Complex(form(z.Real), 0.0L), z.Imag == 0);
}

} // namespace kv
