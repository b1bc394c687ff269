#include "kvMath/builtins/Operators.h"

#include "kvMath/builtins/RealOnly.h"

#include <cmath>
#include <cstdint>

namespace {

bool BothReal(TComplex a, TComplex b) { return a.Imag == 0 && b.Imag == 0; }

} // namespace

// Remainder of the truncated quotient, with the sign of a; 0 for a zero divisor.
TComplex OpRemainder(TComplex a, TComplex b)
{
    long double r = 0.0L;
    if (b.Real != 0) {
        const long double q = std::trunc(a.Real / b.Real);
        if (Fpu::FitsInt32(q))
            r = a.Real - q * b.Real;
        else
            Fpu::RaiseInvalid();
    }
    return RealOnly(Complex(r, 0.0L), BothReal(a, b));
}

TComplex OpGreater(TComplex a, TComplex b) { return RealOnly(Truth(a.Real > b.Real), BothReal(a, b)); }
TComplex OpLess(TComplex a, TComplex b) { return RealOnly(Truth(a.Real < b.Real), BothReal(a, b)); }
TComplex OpGreaterEqual(TComplex a, TComplex b) { return RealOnly(Truth(a.Real >= b.Real), BothReal(a, b)); }
TComplex OpLessEqual(TComplex a, TComplex b) { return RealOnly(Truth(a.Real <= b.Real), BothReal(a, b)); }

TComplex OpNotEqual(TComplex a, TComplex b) { return Truth(a.Real != b.Real || a.Imag != b.Imag); }
TComplex OpEqual(TComplex a, TComplex b) { return Truth(a.Real == b.Real && a.Imag == b.Imag); }

TComplex OpAnd(TComplex a, TComplex b) { return RealOnly(Truth(a.Real != 0 && b.Real != 0), BothReal(a, b)); }
TComplex OpOr(TComplex a, TComplex b) { return RealOnly(Truth(a.Real != 0 || b.Real != 0), BothReal(a, b)); }
TComplex OpXor(TComplex a, TComplex b) { return RealOnly(Truth((a.Real != 0) != (b.Real != 0)), BothReal(a, b)); }
