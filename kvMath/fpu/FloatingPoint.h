#pragma once

#include <cfenv>

// The floating-point faults that end an evaluation, read from the FPU's sticky
// exception flags. Inexact, underflow and denormal flags are set by ordinary
// work and are never looked at.
namespace Fpu {

constexpr int Faults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Forces every computation that v depends on, and every pending store, to
// happen before what follows: GCC moves floating-point work across calls that
// read the flags unless the value is tied to such a barrier.
template <class T>
inline void Settle(const T& v)
{
    asm volatile("" : : "m"(v) : "memory");
}

inline int Pending() { return std::fetestexcept(Faults); }
inline void Clear() { std::feclearexcept(Faults); }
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

// Flags an invalid operation found by a test rather than by the hardware.
inline void RaiseInvalid() { std::feraiseexcept(FE_INVALID); }

} // namespace Fpu
