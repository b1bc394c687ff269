#pragma once

// The machine: runs equations' programs on their value stacks, on the
// caller's thread, against the context of the evaluator whose list holds
// them; what an evaluation in progress keeps is that thread's own.
//
// Floating-point faults are read from the FPU's sticky flags once per
// evaluation; only when one was flagged is the evaluation run again, testing
// the flags after every step and inside each built-in after each of its parts,
// to report the first fault exactly. That second run replays the first one's
// Rand draws and does not show a failed callee's message again. A program that
// may call a routine of the host's runs checked from the start instead, so that
// no such routine runs twice or after the step that faulted. The hot loop does
// no lookups, no string work and no heap allocation.
//
// The first run takes an equation's real program (TProgram) where it has one
// and its inputs are finite and real, and the complex program from the start
// where the real one stops; the checked run takes the complex programs only.
// Each run (first, checked, or nested in another) has a number of its own, by
// which a call of a pure equation without parameters takes the value an
// earlier call in the same run computed.
//
// Its parts, a file each, each using only those before it: how a run stops
// early (Stops.h); what an evaluation keeps on its thread, and what a nested
// or a checked run saves, restores or starts afresh (EvaluationState.h);
// entering an equation and the values a run caches (Calls.h); running what is
// entered, the complex and the real interpreter (Interpreter.h); and the
// evaluation protocol (guards, the straight way, first run, checked run,
// nested runs), here and in Machine.cpp.
#include "kvMath/context/Context.h"
#include "kvMath/equation/Equation.h"
#include "kvMath/fpu/FloatingPoint.h"
#include "kvMath/vm/Calls.h"
#include "kvMath/vm/Interpreter.h"
#include "kvMath/vm/Program.h"

#include <atomic>
#include <cstring>
#include <span>

namespace kv::Machine {

// How the straight way (an evaluation's first try) ended: with the result;
// before running anything; after its code ran and left the real numbers, the
// cancellation hook asked; after it ran with a fault flagged.
enum class TStraight { Done, Declined, LeftReal, Flagged };

// The whole protocol. realPartOnly: the caller reads the real part alone (the
// imaginary part returned may then be either zero where the value is real).
// The outermost evaluation on a thread gives a floating-point fault it found
// in faults, for the caller to raise (0 where none); a nested one raises it.
// straight: how the straight way ended, which the protocol goes on from.
TComplex Evaluate(TEquation& equation, std::span<const TComplex> args, bool realPartOnly, TStraight straight,
                  int& faults);

// The straight way's parts out of line, so that it saves no registers for
// them: making the code, asking the cancellation hook as it starts, and the
// interpreters.
//@{
[[gnu::noinline]] void MakeCode(TProgram& program);
[[gnu::noinline]] void AskFirst(const TContext& context);
[[gnu::noinline]] TStraight Interpreted(TProgram& program, bool realPartOnly, TComplex& result);
//@}

// Marks the evaluator busy while one of its equations is evaluated. Only the
// evaluating thread writes the count, so it needs no locked instruction.
class TEvaluating {
public:
    explicit TEvaluating(std::atomic<int>* count) : FCount(count)
    {
        if (FCount)
            FCount->store(FCount->load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    ~TEvaluating()
    {
        if (FCount)
            FCount->store(FCount->load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    }
    TEvaluating(const TEvaluating&) = delete;
    TEvaluating& operator=(const TEvaluating&) = delete;

private:
    std::atomic<int>* FCount;
};

// An equation that needs nothing else, on a thread where no evaluation runs
// and with every fault masked: built, linked at the present revision, without
// parameters. Its machine code runs here, after one question to the
// cancellation hook where there is one; where it has none, and there is no
// hook to ask, its programs, where it calls no equation and nothing of the
// host's and draws no Rand (there is then nothing to mark running, record or
// show). Done with its result where it ran without fault, error or leaving
// the real numbers (the real part alone where that is all the caller reads).
// Flagged where it ran with a fault flagged: what the first run would find,
// so the checked run follows at once. LeftReal where the code left the real
// numbers (or the complex program's code gave up), Declined where nothing
// ran: the whole protocol takes the evaluation from the start (the code
// again, the same flags; the hook, once asked, not again). The exception
// masks of the SSE unit are read only for code that calls routines: the
// code's own arithmetic is the x87 unit's.
[[gnu::always_inline]] inline TStraight Straight(TEquation& equation, bool realPartOnly, TComplex& result)
{
    TProgram* program = Linked(equation);
    if (!program || EvaluationState.Depth > 0 || equation.Locals().Count() != 0)
        return TStraight::Declined;
    if (program->CodePending)
        MakeCode(*program);
    const TContext& context = *program->Context;
    const TGeneratedCode& code = program->RealCodeFor(realPartOnly);
    const TComplexCode& complex = program->ComplexCode;
    if (!code && !complex)
        return context.CancelQuery() ? TStraight::Declined : Interpreted(*program, realPartOnly, result);
    if (!((code ? code.CallsRoutines() : complex.CallsRoutines()) ? Fpu::FaultsMasked() : Fpu::X87FaultsMasked()))
        return TStraight::Declined;
    long double real = 0.0L;
    int gaveUp = 0;
    {
        // The count through the equation, not the program's context: the
        // straight way then keeps no more registers across its calls, each
        // of which a fault's unwinding restores.
        TEvaluating busy(&ContextOf(equation)->Evaluations());
        if (context.CancelQuery())
            AskFirst(context);
        if (code)
            real = code();
        else
            gaveUp = complex(&result);
    }
    if (Fpu::Pending())
        return TStraight::Flagged;
    if (real != real || gaveUp)
        return TStraight::LeftReal;
    if (!code)
        return TStraight::Done;
    result.Real = real;
    if (!realPartOnly) // copied as bytes: no trip through the x87 unit
        std::memcpy(&result.Imag, &program->RealImaginary, sizeof(long double));
    return TStraight::Done;
}

// The protocol for the front. A fault is raised here, once the protocol's
// frames have put everything back: it unwinds no frame of the machine's
// (several times faster than from the checked run).
[[gnu::always_inline]] inline TComplex Protocol(TEquation& equation, std::span<const TComplex> args,
                                                bool realPartOnly, TStraight straight = TStraight::Declined)
{
    int faults = 0;
    const TComplex result = Evaluate(equation, args, realPartOnly, straight, faults);
    if (faults)
        Fpu::Throw(faults);
    return result;
}

} // namespace kv::Machine
