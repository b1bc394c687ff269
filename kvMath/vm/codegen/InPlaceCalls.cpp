// The equations a real program calls without arguments, computed in place
// (InlinedCalls.h finds them): each at its first call, as the interpreter
// computes them once per run, its value kept as a hidden entry for the later
// calls and the last call taking it.
#include "kvMath/vm/codegen/CodeGenerator.h"

#include "kvMath/vm/Calls.h"

#include <utility>

namespace kv {

using namespace x86;

TCodeGenerator::TCalleeState* TCodeGenerator::CalleeState(const long double* value)
{
    for (TCalleeState& c : Callees) {
        if (&c.Program->InlinedValue == value)
            return &c;
    }
    return nullptr;
}

// A call of an equation computed in place: the first computes it here, the
// others read the value it left. The program stops where its imaginary zero
// is -0, following signs or not, as the real interpreter does: its own linker
// took it for +0. Where the callee's linker knows it is -0, there is no code.
bool TCodeGenerator::CallEquation(const TStep& s)
{
    const TProgram* callee = s.Callee->Program();
    TCalleeState* state = callee ? CalleeState(&callee->InlinedValue) : nullptr;
    if (!state)
        return false;
    const bool known = !callee->RealSignOfResult;
    if (known && SignExponent(callee->RealImaginary) >> 15)
        return false;
    if (!(state->Computed ? Reload(*state) : Compute(*state)))
        return false;
    if (!known) {
        FEmit.Cmp(frame::CalleeSign(static_cast<std::size_t>(state - Callees.data())), 0);
        FEmit.Jump(TCondition::NotEqual, Exit());
    }
    FStack[FStack.Size() - 1].Sign = 0;
    return true;
}

// The callee's steps over the values there are; where a later call reads the
// value, a copy stays under it as a hidden entry. Where its linker does not
// know the sign of its value's imaginary zero, the callee follows signs as it
// runs.
bool TCodeGenerator::Compute(TCalleeState& state)
{
    const bool caller = FSigns;
    FSigns = caller || state.Program->RealSignOfResult;
    const bool computed = CalleeValue(state);
    FSigns = caller;
    if (!computed)
        return false;
    state.Computed = true;
    if (--state.Remaining == 0)
        return true;
    if (!FStack.PushNumber([this] { FEmit.Fld(St(0)); }))
        return false;
    FCopiedAt = FEmit.Code().size();
    TEntry& kept = FStack[FStack.Size() - 2];
    kept.Parameter = &state.Program->InlinedValue;
    kept.CalleeStored = &state.InMemory;
    kept.Reused = true;
    kept.Stored = false;
    FStack.Top().Sign = kept.Sign;
    return true;
}

// The callee's value on top, as a number; the sign of its imaginary zero in
// the callee's slot where the linker does not know it.
bool TCodeGenerator::CalleeValue(const TCalleeState& state)
{
    const TProgram& callee = *state.Program;
    for (const TStep& s : callee.RealSteps) {
        if (!Step(s))
            return false;
    }
    if (callee.RealSteps.empty() && !FStack.PushNumber([this] { FEmit.Fldz(); }))
        return false;
    if (!FStack.AsNumbers(1))
        return false;
    if (callee.RealSignOfResult) {
        FStack.GetSign(FStack.Size() - 1, Ecx);
        FEmit.Mov(frame::CalleeSign(static_cast<std::size_t>(&state - Callees.data())), Ecx);
    }
    return true;
}

// Whether the hidden entry at index at can trade places with the top one:
// just under it, the top a number whose sign is not in the frame.
bool TCodeGenerator::Takeable(std::size_t at) const
{
    const TEntry& top = FStack[FStack.Size() - 1];
    return at + 2 == FStack.Size() && !top.Truth && top.Sign != Dynamic;
}

bool TCodeGenerator::Reload(TCalleeState& state)
{
    if (!FStack.RoomForEntry()) // first: the entries' places move as hidden ones go
        return false;
    const long double* value = &state.Program->InlinedValue;
    const bool last = --state.Remaining == 0;
    if (TEntry* kept = FStack.HiddenEntry(value)) {
        const std::size_t at = FStack.IndexOf(*kept);
        if (last && Takeable(at)) {
            // The last call takes the kept value itself, from under the top;
            // where nothing ran since the top was copied from it, the two
            // registers hold the same value and need no exchange.
            if (FEmit.Code().size() != FCopiedAt)
                FEmit.Fxch(St(1));
            std::swap(FStack[at], FStack.Top());
            FStack.Top() = TEntry{};
            return true;
        }
        const uint32_t k = FStack.Register(at);
        kept->Reused = !last;
        return FStack.PushNumber([&] { FEmit.Fld(St(k)); });
    }
    if (!state.InMemory)
        return false;
    return FStack.PushNumber([&] {
        FEmit.MovAddress(Rax, value);
        FEmit.Fld(Tword(Rax));
    });
}

} // namespace kv
