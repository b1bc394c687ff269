#pragma once

#include "kvMath/core/Complex.h"

#include <utility>

namespace kv {

struct TProgram;

// A real program compiled to x87 machine code: the same operations in the same
// order as the real interpreter, so the same bits and the same sticky flags. It
// tests the host's values it reads as InputsReal does, and returns the
// program's value, or NaN where those are not real or the interpreter gives
// NotReal.
using TRealCode = long double (*)();

// A complex program compiled to x87 machine code: the same operations in the
// same order as the complex interpreter's run without tests, so the same bits
// and the same sticky flags. It writes the program's value at result and
// returns 0, or returns 1, having written nothing, where a built-in refused a
// complex argument: the interpreter runs the program then, and raises.
using TComplexRoutine = int (*)(TComplex* result);

// Gives back the pages of code (null: nothing).
void ReleaseCode(const void* entry);

// A routine of generated code, freed with its holder (the program). Its pages
// are mapped twice, writable for the generator and executable for the
// machine, never both at once through one address. CallsRoutines: it calls
// built-ins, which may use the SSE unit, whose exception masks the machine
// then reads too.
template <class TEntry>
class TCode {
public:
    TCode() = default;
    TCode(TEntry entry, bool callsRoutines) : FEntry(entry), FCallsRoutines(callsRoutines) {}
    ~TCode() { ReleaseCode(reinterpret_cast<const void*>(FEntry)); }
    TCode(TCode&& other) noexcept
        : FEntry(std::exchange(other.FEntry, nullptr)), FCallsRoutines(other.FCallsRoutines)
    {
    }
    TCode& operator=(TCode&& other) noexcept
    {
        if (this != &other) {
            ReleaseCode(reinterpret_cast<const void*>(FEntry));
            FEntry = std::exchange(other.FEntry, nullptr);
            FCallsRoutines = other.FCallsRoutines;
        }
        return *this;
    }
    TCode(const TCode&) = delete;
    TCode& operator=(const TCode&) = delete;

    explicit operator bool() const { return FEntry != nullptr; }
    template <class... TArguments>
    auto operator()(TArguments... arguments) const
    {
        return FEntry(arguments...);
    }
    bool CallsRoutines() const { return FCallsRoutines; }

private:
    TEntry FEntry = nullptr;
    bool FCallsRoutines = false;
};

using TGeneratedCode = TCode<TRealCode>;
using TComplexCode = TCode<TComplexRoutine>;

// The machine code of a program's real program, following the signs of
// imaginary zeros or not (as ExecuteReal<signs>). The equations it calls are
// computed in place (InlinedCalls.h); where one is not linked at the present
// revision yet, there is no code and the program's CodePending is set.
// None where the program has no real program, takes a step the generator
// leaves to the interpreter (a call of an equation with arguments, a question
// to the cancellation hook), or needs more registers than there are. None on
// a build without the generator, or with KV_JIT=0 in the environment.
TGeneratedCode GenerateRealCode(TProgram& program, bool signs);

// The machine code of a program's complex program, with the equations it
// calls without arguments computed in place, as for real programs. None where
// the program is not pure or may call a routine of the host's, or takes a
// step the generator leaves to the interpreter (as GenerateRealCode).
TComplexCode GenerateComplexCode(TProgram& program);

// Whether this build and this process generate code at all.
bool CanGenerateCode();

} // namespace kv
