#pragma once

#include "kvMath/core/Complex.h"

#include <cstdint>

// The built-in functions of one argument (If takes three).
TComplex FnNeg(TComplex z);
TComplex FnNot(TComplex z);
TComplex FnSin(TComplex z);
TComplex FnCos(TComplex z);
TComplex FnTan(TComplex z);
TComplex FnIf(TComplex condition, TComplex whenTrue, TComplex whenFalse);
TComplex FnAbs(TComplex z);
TComplex FnSqrt(TComplex z);
TComplex FnU(TComplex z);
TComplex FnRect(TComplex z);
TComplex FnSinc(TComplex z);
TComplex FnImp(TComplex z);
TComplex FnRound(TComplex z);
TComplex FnInt(TComplex z);
TComplex FnOdd(TComplex z);
TComplex FnRand(TComplex z);
TComplex FnCosh(TComplex z);
TComplex FnSinh(TComplex z);
TComplex FnTanh(TComplex z);
TComplex FnRe(TComplex z);
TComplex FnIm(TComplex z);
TComplex FnDiode(TComplex z);
TComplex FnAsin(TComplex z);
TComplex FnACos(TComplex z);
TComplex FnATan(TComplex z);

// The process-wide state of Rand: 0 at start, never reseeded. The machine saves
// and restores it when it runs an evaluation a second time to locate a fault.
inline uint32_t& RandomState()
{
    static uint32_t state = 0;
    return state;
}
