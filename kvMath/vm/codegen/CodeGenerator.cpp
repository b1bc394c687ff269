// The routine around a real program's steps: its frame, the test of the
// host's values it reads, the exits where it leaves the real numbers, and the
// entry from the machine (GenerateRealCode).
#include "kvMath/vm/codegen/CodeGenerator.h"

#include "kvMath/builtins/RealForms.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kv {

bool CanGenerateCode()
{
    static const bool allowed = [] {
        const char* setting = std::getenv("KV_JIT");
        return !(setting && std::strcmp(setting, "0") == 0);
    }();
    return allowed;
}

TRealCode TCodeGenerator::Program(const TProgram& program, const std::vector<TInlinedCallee>& callees,
                                  const std::vector<const long double*>& realInputs,
                                  const std::vector<const long double*>& imaginaryInputs)
{
    Callees.clear();
    for (const TInlinedCallee& c : callees)
        Callees.push_back({c.Program, c.Uses, false, false});
    FFrame = frame::Bytes(callees.size());
    return Body(program, realInputs, imaginaryInputs) ? FEmit.Finish<TRealCode>() : nullptr;
}

bool TCodeGenerator::Body(const TProgram& program, const std::vector<const long double*>& realInputs,
                          const std::vector<const long double*>& imaginaryInputs)
{
    const std::vector<TStep>& steps = program.RealSteps;
    FindLastBindings(steps);
    UnwrittenReads.clear();
    CountReads(steps);
    for (const TCalleeState& c : Callees)
        CountReads(c.Program->RealSteps);
    FEmit.Sub(x86::Rsp, FFrame);
    Inputs(realInputs, imaginaryInputs);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const TStep& s = steps[i];
        if (s.Op == TOpcode::Bind ? !Bind(s, LastBinding[i]) : !Step(s))
            return false;
    }
    if (steps.empty() && !FStack.PushNumber([this] { FEmit.Fldz(); }))
        return false;
    FStack.DropHidden();
    if (FStack.Size() != 1 || !FStack.AsNumbers(1))
        return false;
    if (FSigns)
        StoreZero(&program.RealImaginary, 0);
    FEmit.Add(x86::Rsp, FFrame);
    FEmit.Ret();
    Exits();
    FConstants.Emit();
    return true;
}

// Which Bind steps bind their parameter for the last time in the program:
// the value the parameter is left with.
void TCodeGenerator::FindLastBindings(const std::vector<TStep>& steps)
{
    LastBinding.assign(steps.size(), false);
    Seen.clear();
    for (std::size_t i = steps.size(); i > 0; --i) {
        const TStep& s = steps[i - 1];
        if (s.Op != TOpcode::Bind || std::find(Seen.begin(), Seen.end(), s.Target) != Seen.end())
            continue;
        Seen.push_back(s.Target);
        LastBinding[i - 1] = true;
    }
}

// How often the steps read each host's value and the program's own
// parameters (its callees' steps are computed once).
void TCodeGenerator::CountReads(const std::vector<TStep>& steps)
{
    for (const TStep& s : steps) {
        for (const auto& [operand, source] : {std::pair{&s.A, s.ASource}, std::pair{&s.B, s.BSource}}) {
            if (source == TSource::Input || source == TSource::Parameter)
                ++Reads(operand->Re);
        }
    }
}

int& TCodeGenerator::Reads(const long double* address)
{
    for (TReads& r : UnwrittenReads) {
        if (r.Address == address)
            return r.Count;
    }
    UnwrittenReads.push_back({address, 0});
    return UnwrittenReads.back().Count;
}

// InputsReal (Calls.h) on the addresses the program reads: finite real
// parts in encodings the unit produces, imaginary parts +0; NaN where not.
void TCodeGenerator::Inputs(const std::vector<const long double*>& realInputs,
                            const std::vector<const long double*>& imaginaryInputs)
{
    using namespace x86;
    if (realInputs.empty() && imaginaryInputs.empty())
        return;
    // The values are read relative to the last address put in rax, while
    // they lie within reach of a displacement (a host's variables side by
    // side, say).
    const char* base = nullptr;
    const auto at = [&](const long double* value) {
        const char* address = reinterpret_cast<const char*>(value);
        if (!base || address - base < INT32_MIN / 2 || address - base > INT32_MAX / 2) {
            FEmit.MovAddress(Rax, value);
            base = address;
        }
        return static_cast<int32_t>(address - base);
    };
    FEmit.Xor(R9d, R9d);
    for (const long double* re : realInputs) {
        const int32_t d = at(re);
        FEmit.Movzx(Ecx, Word(Rax, d + 8)); // the sign and exponent
        FEmit.Movzx(Edx, Word(Rax, d + 6)); // the mantissa's top 16 bits: the integer bit at 15
        FEmit.And(Ecx, 0x7FFF);
        FEmit.Lea(R8d, Address(Rcx, 1)); // bit 15: an exponent of all ones
        FEmit.Add(Ecx, 0x7FFF);          // bit 15: an exponent not zero,
        FEmit.Xor(Ecx, Edx);             // then: the integer bit not as it
        FEmit.Or(R9d, R8d);
        FEmit.Or(R9d, Ecx);
    }
    FEmit.And(R9d, 0x8000);
    for (const long double* im : imaginaryInputs) {
        const int32_t d = at(im);
        FEmit.Movzx(Ecx, Word(Rax, d + 8));
        FEmit.Or(Rcx, Qword(Rax, d));
        FEmit.Or(R9, Rcx);
    }
    FEmit.Test(R9, R9);
    FEmit.Jump(TCondition::NotEqual, Exit());
}

// Where the program leaves the real numbers with the present numbers on the
// x87 registers: they are dropped and NaN returned.
TLabel TCodeGenerator::Exit()
{
    TLabel& exit = FExits[FStack.Numbers()];
    if (!exit.Valid())
        exit = FEmit.NewLabel();
    return exit;
}

void TCodeGenerator::Exits()
{
    for (int numbers = 0; numbers <= frame::Registers; ++numbers) {
        if (!FExits[numbers].Valid())
            continue;
        FEmit.Bind(FExits[numbers]);
        for (int i = 0; i < numbers; ++i)
            FEmit.Fstp(St(0));
        FEmit.Jump(FNotReal);
    }
    FEmit.Bind(FNotReal);
    FEmit.Fld(FConstants.Extended(NotReal));
    FEmit.Add(x86::Rsp, FFrame);
    FEmit.Ret();
}

namespace {

// The thread's, so that a relink keeps their capacity.
thread_local std::vector<TInlinedCallee> FoundCallees;
thread_local std::vector<const long double*> FoundRealInputs, FoundImaginaryInputs;

} // namespace

TGeneratedCode GenerateRealCode(TProgram& program, bool signs)
{
    if (!program.Real || !CanGenerateCode() || !program.Context->MayTake(epGeneratedCode))
        return {};
    const TCallees callees = FindInlinedCallees(program, FoundCallees, FoundRealInputs, FoundImaginaryInputs);
    program.CodePending = callees == TCallees::NotCurrent;
    if (callees != TCallees::Inlinable)
        return {};
    TCodeGenerator generator(signs);
    const TRealCode entry = generator.Program(program, FoundCallees, FoundRealInputs, FoundImaginaryInputs);
    return TGeneratedCode(entry, generator.CallsRoutines());
}

} // namespace kv
