#pragma once

#include <cfenv>
#include <cstdint>

namespace kv {

// The floating-point faults that end an evaluation, read from the sticky
// exception flags of the x87 unit, which does all of the engine's arithmetic on
// 80-bit values. (The one library primitive that flags a fault elsewhere, the
// logarithm of zero, is not called with zero: see DivideByZero.) Inexact,
// underflow and denormal flags are set by ordinary work and are never looked at.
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

// The status word read directly: a few cycles, where fetestexcept, a library
// call that also reads the SSE unit, costs as much as the arithmetic it guards.
inline int Pending()
{
    uint16_t status;
    asm volatile("fnstsw %0" : "=am"(status) : : "memory");
    return status & Faults;
}

inline void Clear() { asm volatile("fnclex" : : : "memory"); }

inline void ClearIfSet()
{
    if (Pending())
        Clear();
}

// Whether every exception is masked in both units, as TMaskedFaults leaves
// them: then an evaluation may run without setting them.
inline constexpr uint16_t X87Masks = 0x3F;  // control word: the six exception masks
inline constexpr uint32_t SseMasks = 0x1F80; // MXCSR: the six exception masks

// The x87 unit's alone: a few cycles, where reading the SSE unit's costs
// about as much as the status word's read.
inline bool X87FaultsMasked()
{
    uint16_t control;
    asm volatile("fnstcw %0" : "=m"(control));
    return (control & X87Masks) == X87Masks;
}

inline bool FaultsMasked()
{
    uint16_t control;
    uint32_t sse;
    asm volatile("fnstcw %0" : "=m"(control));
    asm volatile("stmxcsr %0" : "=m"(sse));
    return (control & X87Masks) == X87Masks && (sse & SseMasks) == SseMasks;
}

// The engine reads the fault flags instead of trapping. A host may have
// unmasked exceptions (feenableexcept) in the x87 unit or the SSE unit: an
// evaluation masks them all while it runs and then puts the host's control
// words back, however it ends, with no flag of its own left pending to trap
// the host's next instruction. Two reads when nothing is unmasked.
class TMaskedFaults {
public:
    TMaskedFaults()
    {
        asm volatile("fnstcw %0" : "=m"(FControl));
        asm volatile("stmxcsr %0" : "=m"(FSse));
        FUnmasked = (FControl & X87Masks) != X87Masks || (FSse & SseMasks) != SseMasks;
        if (FUnmasked)
            Load(FControl | X87Masks, FSse | SseMasks);
    }
    ~TMaskedFaults()
    {
        if (!FUnmasked)
            return;
        asm volatile("fnclex" : : : "memory");
        Load(FControl, FSse);
    }
    TMaskedFaults(const TMaskedFaults&) = delete;
    TMaskedFaults& operator=(const TMaskedFaults&) = delete;

private:
    static void Load(uint16_t control, uint32_t sse)
    {
        asm volatile("fldcw %0" : : "m"(control) : "memory");
        asm volatile("ldmxcsr %0" : : "m"(sse) : "memory");
    }

    uint16_t FControl;
    uint32_t FSse;
    bool FUnmasked;
};

// Whether a value converts to a signed 32-bit integer; false for NaN. A value
// outside that range is the invalid operation of the conversion.
inline bool FitsInt32(long double v) { return v >= -2147483648.0L && v <= 2147483647.0L; }

// Raises the error of the flags: a fault that produced an infinity or a NaN is
// the cause of an invalid operation flagged by the same step, so it wins.
[[noreturn]] void Throw(int flags);

inline void Check()
{
    if (const int flags = Pending())
        Throw(flags);
}

// The faults of the first part that flagged any, in a checked run on this
// thread; 0 before. A step whose parts fault differently is reported by these.
inline thread_local int FirstFaults = 0;

// How a built-in routine ends each part of its computation: each value that
// its arithmetic names and computes on its own, in the order given there. In an
// evaluation's own run a part ends silently (TUnchecked: the same code as
// without parts) and faults wait in the sticky flags for one test at the end.
// When the machine locates a fault, each part ends with a test (TChecked) that
// keeps the faults of the first part that flagged one, so that a step whose
// parts fault differently reports the first: the quotient's 0/0 real part
// before its x/0 imaginary part.
struct TUnchecked {
    template <class T>
    static T Part(T value)
    {
        return value;
    }
};

struct TChecked {
    template <class T>
    static T Part(T value)
    {
        Settle(value);
        if (!FirstFaults)
            FirstFaults = Pending();
        return value;
    }
};

// An x87 zero that the compiler cannot see through, so the divisions below are
// really made and flag the x87 unit.
inline long double OpaqueZero()
{
    long double zero = 0.0L;
    asm volatile("" : "+t"(zero));
    return zero;
}

// Flags an invalid operation found by a test rather than by the hardware.
inline void RaiseInvalid()
{
    const long double zero = OpaqueZero();
    const long double nan = zero / zero;
    Settle(nan);
}

// -1/0: minus infinity with the division-by-zero flag, as the logarithm of zero.
inline long double DivideByZero() { return -1.0L / OpaqueZero(); }

// Sets the fault flags again, each by an operation that raises it.
inline void Raise(int flags)
{
    if (flags & FE_INVALID)
        RaiseInvalid();
    if (flags & FE_DIVBYZERO)
        Settle(DivideByZero());
    if (flags & FE_OVERFLOW) {
        long double largest = 1.0e4932L;
        asm volatile("" : "+t"(largest));
        Settle(largest * largest);
    }
}

// Rounds to a 64-bit integer with the FPU's rounding, to nearest with ties to
// even, in one instruction (nearbyint saves and restores the whole
// floating-point environment on every call). NaN, infinities and values beyond
// the 64-bit range give INT64_MIN and flag the invalid operation.
inline int64_t RoundToInt64(long double v)
{
    int64_t rounded;
    asm("fistpll %0" : "=m"(rounded) : "t"(v) : "st");
    return rounded;
}

// Rounds to nearest, ties to even, into the signed 32-bit range: false, with
// the invalid operation flagged, for a value that does not fit.
inline bool RoundToInt32(long double v, int32_t& rounded)
{
    const int64_t r = RoundToInt64(v);
    if (r < INT32_MIN || r > INT32_MAX) {
        RaiseInvalid();
        return false;
    }
    rounded = static_cast<int32_t>(r);
    return true;
}

} // namespace Fpu

} // namespace kv
