#include "kvMath/fpu/FloatingPoint.h"

#include "kvMath/core/Exception.h"

namespace kv {

namespace Fpu {

// Each fault is raised as a copy of one error made once: a copy shares its
// message text, so a faulting evaluation allocates nothing of its own (the C++
// runtime still takes the thrown object's block from malloc).
void Throw(int flags)
{
    static const EOverflow overflow;
    static const EZeroDivide zeroDivide;
    static const EInvalidOp invalid;
    if (flags & FE_OVERFLOW)
        throw overflow;
    if (flags & FE_DIVBYZERO)
        throw zeroDivide;
    throw invalid;
}

} // namespace Fpu

} // namespace kv
