// The evaluation protocol: the guards around an evaluation, the first run
// without tests, the checked run that locates a fault, and evaluations nested
// in another on the same thread.
#include "kvMath/vm/Machine.h"

#include "kvMath/vm/RealLinker.h"

namespace kv::Machine {

namespace {

// How the first run ended: without error (its flags still to be read), with
// an error that came with a fault flagged before it, or before anything ran
// because the program may call a routine of the host's.
enum class TOutcome { Done, Faulted, CallsHost };

// The fault a checked run stopped at, 0 where none: that of the first part
// that flagged one (a host routine's step has no parts: all its flags). The
// flags are left clear.
int TakeFaults()
{
    const int faults = Fpu::Pending();
    if (!faults)
        return 0;
    Fpu::Clear();
    return Fpu::FirstFaults ? Fpu::FirstFaults : faults;
}

void RaiseFaults()
{
    if (const int faults = TakeFaults())
        Fpu::Throw(faults);
}

// What the first run starts: a generation of running marks, its count of
// messages shown, its record of Rand draws.
void BeginFirstRun()
{
    EvaluationState.Generation = Generations.load(std::memory_order_relaxed);
    EvaluationState.MessagesShown = 0;
    RandomDraws.Record();
}

// The first run, without tests. Faulted when an error came with a fault
// flagged before it; the caller finds a fault flagged on the way without error
// (flags the host left set before the evaluation included). asked: the
// straight way asked the cancellation hook already. Not inlined: the
// compiler would then carry the result through x87 registers, which costs a
// short evaluation more than the call.
[[gnu::noinline]] TComplex FirstRun(TEquation& equation, std::span<const TComplex> args, bool realPartOnly,
                                    bool asked, TOutcome& outcome)
{
    outcome = TOutcome::Done;
    BeginFirstRun();
    TEvaluationState& state = EvaluationState;
    try {
        // An equation built, linked at the present revision, that calls no
        // other equation and no routine of the host's, or whose machine code
        // computes the equations it calls in place, needs nothing of the
        // bookkeeping for calls: the common case, and the cheapest.
        TProgram* program = Linked(equation);
        if (program && !program->CallsHost) {
            if (program->CodePending)
                MakeCode(*program);
            const TGeneratedCode& code = program->RealCodeFor(realPartOnly);
            const bool generated = (code || program->ComplexCode) && equation.Locals().Count() == 0;
            if (generated || !program->CallsEquations) {
                if (!asked)
                    Poll(*program->Context);
                if (generated && program->CallsEquations)
                    state.Run = NextRun(); // its complex program, where the code gives up, calls them
                if (generated)
                    return code ? ActivateGenerated(*program, code) : ActivateComplexCode(*program);
                bool exact;
                return ActivateReal(equation, *program, args.data(), args.size(), exact, realPartOnly);
            }
        }
        state.Run = NextRun();
        program = Enter<false>(equation);
        if (!program)
            return Complex(0.0L, 0.0L);
        if (program->CallsHost) {
            outcome = TOutcome::CallsHost;
            return Complex(0.0L, 0.0L);
        }
        bool exact;
        return ActivateReal(equation, *program, args.data(), args.size(), exact, realPartOnly);
    } catch (const TFaultFlagged&) {
    } catch (const EEvaluationEnded&) {
        Ended();
        throw;
    } catch (const EkvMathEvaluatorError&) {
        if (!Fpu::Pending())
            throw;
        // a fault flagged before this error may come first
    } catch (...) {
        Ended();
        throw;
    }
    outcome = TOutcome::Faulted;
    return Complex(0.0L, 0.0L);
}

// The run that tests every step: again after a flagged fault, from the same
// state, to report the first; or the only run of a program that calls the
// host. It stops at the first fault and gives it for the caller to raise
// once (faults), leaving the flags clear for the next evaluation.
TComplex CheckedRun(TEquation& equation, std::span<const TComplex> args, bool again, int& faults)
{
    TEvaluationState& state = EvaluationState;
    const int firstRunFaults = again ? Fpu::Pending() : 0;
    state.MessagesToSkip = again ? state.MessagesShown : 0;
    TCheckedState checked;
    const TComplex result = Run<true>(equation, args.data(), args.size());
    faults = TakeFaults();
    // The second run missed some of the first run's draws and found no fault:
    // the first run's flags still tell what went wrong.
    if (!faults && firstRunFaults && !RandomDraws.Complete())
        faults = firstRunFaults;
    return result;
}

// An evaluation asked for during another one on the same thread.
TComplex Nested(TEquation& equation, std::span<const TComplex> args)
{
    TNestedState nested;
    const TComplex result = Run<true>(equation, args.data(), args.size());
    RaiseFaults();
    return result;
}

// An evaluation on a thread where none runs. A straight run that flagged a
// fault stands for the first run.
TComplex Outermost(TEquation& equation, std::span<const TComplex> args, bool realPartOnly, TStraight straight,
                   int& faults)
{
    const Fpu::TMaskedFaults masked;
    TOutcome outcome = TOutcome::Faulted;
    TComplex result{};
    if (straight == TStraight::Flagged)
        BeginFirstRun();
    else
        result = FirstRun(equation, args, realPartOnly, straight == TStraight::LeftReal, outcome);
    if (outcome != TOutcome::Done || Fpu::Pending())
        result = CheckedRun(equation, args, outcome != TOutcome::CallsHost, faults);
    // The equations it calls are linked now: its code can compute them in
    // place. Tried once: what still waits then waits for the next link.
    if (TProgram* program = Linked(equation); program && program->CodePending) {
        GenerateCode(*program);
        program->CodePending = false;
    }
    return result;
}

} // namespace

void MakeCode(TProgram& program) { GenerateCode(program); }

// The question to the cancellation hook as the straight way starts, in the
// first run's state (the evaluations the hook makes are nested in it); what
// it raises ends the evaluation as the first run's does.
void AskFirst(const TContext& context)
{
    BeginFirstRun();
    try {
        AskToCancel(context);
    } catch (...) {
        Ended();
        throw;
    }
}

// The interpreters' part of the straight way.
TStraight Interpreted(TProgram& program, bool realPartOnly, TComplex& result)
{
    if (!program.Pure || program.CallsEquations || program.CallsHost || !Fpu::FaultsMasked())
        return TStraight::Declined;
    TEvaluating busy(&program.Context->Evaluations());
    try {
        long double real = NotReal;
        if (program.Real && InputsReal(program))
            real = program.FollowsSigns(realPartOnly) ? ExecuteReal<true>(program) : ExecuteReal<false>(program);
        result = real == real ? Complex(real, program.RealImaginary) : Execute<false>(program);
    } catch (const Exception&) {
        return TStraight::Declined; // the protocol raises it, or a fault flagged before it
    }
    return Fpu::Pending() ? TStraight::Flagged : TStraight::Done;
}

TComplex Evaluate(TEquation& equation, std::span<const TComplex> args, bool realPartOnly, TStraight straight,
                  int& faults)
{
    const TContext* context = ContextOf(equation);
    TEvaluating busy(context ? &context->Evaluations() : nullptr);
    return EvaluationState.Depth > 0 ? Nested(equation, args)
                                     : Outermost(equation, args, realPartOnly, straight, faults);
}

} // namespace kv::Machine
