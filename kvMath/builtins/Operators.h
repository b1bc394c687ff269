#pragma once

#include "kvMath/core/Complex.h"

namespace kv {

// The built-in binary operators besides the complex primitives (+ - * / ^).
// The real-only ones compute their result first, then refuse a complex operand.
TComplex OpRemainder(TComplex a, TComplex b);
TComplex OpGreater(TComplex a, TComplex b);
TComplex OpLess(TComplex a, TComplex b);
TComplex OpGreaterEqual(TComplex a, TComplex b);
TComplex OpLessEqual(TComplex a, TComplex b);
TComplex OpNotEqual(TComplex a, TComplex b);
TComplex OpEqual(TComplex a, TComplex b);
TComplex OpAnd(TComplex a, TComplex b);
TComplex OpOr(TComplex a, TComplex b);
TComplex OpXor(TComplex a, TComplex b);

} // namespace kv
