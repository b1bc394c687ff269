/*
 * Declares the complex built-in functions, whose templates are instantiated in the source file for
 * Fpu::TUnchecked and Fpu::TChecked alone, so a third policy would compile against these
 * declarations but fail to link.
 */
#pragma once

#include "kvMath/core/Complex.h"
#include "kvMath/builtins/Random.h"
#include "kvMath/fpu/FloatingPoint.h"

namespace kv {

// The built-in functions of one argument (If takes three). Those built from
// several parts take the policy of ComplexMath.h: P::Part ends each part.
TComplex FnNeg(TComplex z);
TComplex FnNot(TComplex z);
template <class P = Fpu::TUnchecked>
TComplex FnSin(TComplex z);
template <class P = Fpu::TUnchecked>
TComplex FnCos(TComplex z);
template <class P = Fpu::TUnchecked>
TComplex FnTan(TComplex z);
TComplex FnIf(TComplex condition, TComplex whenTrue, TComplex whenFalse);
TComplex FnAbs(TComplex z);
template <class P = Fpu::TUnchecked>
TComplex FnSqrt(TComplex z);
TComplex FnU(TComplex z);
TComplex FnRect(TComplex z);
template <class P = Fpu::TUnchecked>
TComplex FnSinc(TComplex z);
// Reads the real part alone, so an imaginary part is ignored rather than refused.
TComplex FnImp(TComplex z);
TComplex FnRound(TComplex z);
TComplex FnInt(TComplex z);
TComplex FnOdd(TComplex z);
// The result is k/65000 of the argument with k from 0 to 64999: an argument of 2 gives 0 up to
// just below 2.
TComplex FnRand(TComplex z);
template <class P = Fpu::TUnchecked>
TComplex FnCosh(TComplex z);
template <class P = Fpu::TUnchecked>
TComplex FnSinh(TComplex z);
template <class P = Fpu::TUnchecked>
TComplex FnTanh(TComplex z);
TComplex FnRe(TComplex z);
TComplex FnIm(TComplex z);
TComplex FnDiode(TComplex z);
template <class P = Fpu::TUnchecked>
TComplex FnAsin(TComplex z);
template <class P = Fpu::TUnchecked>
TComplex FnACos(TComplex z);
template <class P = Fpu::TUnchecked>
TComplex FnATan(TComplex z);

} // namespace kv
