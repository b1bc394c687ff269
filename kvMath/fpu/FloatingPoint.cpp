#include "kvMath/fpu/FloatingPoint.h"

#include "kvMath/core/Exception.h"

namespace kv {

namespace Fpu {

void Throw(int flags)
{
    if (flags & FE_OVERFLOW)
        throw EOverflow();
    if (flags & FE_DIVBYZERO)
        throw EZeroDivide();
    throw EInvalidOp();
}

} // namespace Fpu

} // namespace kv
