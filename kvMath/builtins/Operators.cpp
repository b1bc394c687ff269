/*
 * Implements the binary operators that yield a remainder or a 0/1 truth value; all but equality
 * and inequality run a real form on the real parts, then throw if either imaginary part is
 * nonzero.
 */
#include "kvMath/builtins/Operators.h"

#include "kvMath/builtins/RealOnly.h"

namespace kv {

namespace {

// A real-only operator: its real form on the real parts, then the test of the
// imaginary parts.
TComplex RealOnly(TRealOperator form, TComplex a, TComplex b)
{
    return RealOnly(Complex(form(a.Real, b.Real), 0.0L), a.Imag == 0 && b.Imag == 0);
}

} // namespace

// For -7 and 3 the quotient truncates to -2, leaving -7 + 6 = -1.
TComplex OpRemainder(TComplex a, TComplex b) { return RealOnly(RealRemainder, a, b); }

TComplex OpGreater(TComplex a, TComplex b) { return RealOnly(RealGreater, a, b); }
TComplex OpLess(TComplex a, TComplex b) { return RealOnly(RealLess, a, b); }
TComplex OpGreaterEqual(TComplex a, TComplex b) { return RealOnly(RealGreaterEqual, a, b); }
TComplex OpLessEqual(TComplex a, TComplex b) { return RealOnly(RealLessEqual, a, b); }

// Both parts are compared, so complex operands are accepted here.
TComplex OpNotEqual(TComplex a, TComplex b) { return Truth(a.Real != b.Real || a.Imag != b.Imag); }
TComplex OpEqual(TComplex a, TComplex b) { return Truth(a.Real == b.Real && a.Imag == b.Imag); }

// Both operands arrive already evaluated, so nothing short-circuits.
TComplex OpAnd(TComplex a, TComplex b) { return RealOnly(RealAnd, a, b); }
TComplex OpOr(TComplex a, TComplex b) { return RealOnly(RealOr, a, b); }
TComplex OpXor(TComplex a, TComplex b) { return RealOnly(RealXor, a, b); }

} // namespace kv
