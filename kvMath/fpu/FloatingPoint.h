#pragma once

#include <cfenv>
#include <cstdint>

// The floating-point faults that end an evaluation, read from the sticky
// exception flags of the x87 unit, which does the engine's arithmetic on 80-bit
// values, and of the SSE unit, which some library primitives use (the logarithm
// of zero flags its division there). Inexact, underflow and denormal flags are
// set by ordinary work and are never looked at.
namespace Fpu {

constexpr int Faults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW; // the x87 status word's bits

// Forces every computation that v depends on, and every pending store, to
// happen before what follows: GCC moves floating-point work across reads of the
// flags unless the value is tied to such a barrier.
template <class T>
inline void Settle(const T& v)
{
    asm volatile("" : : "m"(v) : "memory");
}

// Both status registers read directly: a few cycles, where fetestexcept, a
// library call, costs as much as the arithmetic it guards. The two units keep
// the three flags at the same bit positions.
inline int Pending()
{
    uint16_t x87;
    uint32_t sse;
    asm volatile("fnstsw %0\n\tstmxcsr %1" : "=am"(x87), "=m"(sse) : : "memory");
    return (x87 | sse) & Faults;
}

inline void Clear()
{
    uint32_t sse;
    asm volatile("fnclex\n\tstmxcsr %0" : "=m"(sse) : : "memory");
    sse &= ~static_cast<uint32_t>(FE_ALL_EXCEPT);
    asm volatile("ldmxcsr %0" : : "m"(sse) : "memory");
}

inline void ClearIfSet()
{
    if (Pending())
        Clear();
}

// Raises the error of the flags: a fault that produced an infinity or a NaN is
// the cause of an invalid operation flagged by the same step, so it wins.
[[noreturn]] void Throw(int flags);

inline void Check()
{
    if (const int flags = Pending())
        Throw(flags);
}

// Flags an invalid operation found by a test rather than by the hardware: an
// x87 division 0/0, so that it lands where Pending looks.
inline void RaiseInvalid()
{
    long double zero = 0.0L;
    asm volatile("" : "+t"(zero)); // hides the value: no constant folding of 0/0
    const long double nan = zero / zero;
    Settle(nan);
}

} // namespace Fpu
