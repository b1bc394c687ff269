// The evaluation protocol: the guards around an evaluation, the first run
// without tests, the checked run that locates a fault, and evaluations nested
// in another on the same thread.
#include "kvMath/vm/Calls.h"
#include "kvMath/vm/RealLinker.h"

#include <cstring>

namespace kv {

namespace {

// While the host's cancellation hook runs, the evaluations it starts are
// nested ones (they keep the interrupted one's flags, draws and values aside).
class TAskingToCancel {
public:
    TAskingToCancel()
    {
        EvaluationState.AskingToCancel = true;
        ++EvaluationState.Depth;
    }
    ~TAskingToCancel()
    {
        EvaluationState.AskingToCancel = false;
        --EvaluationState.Depth;
    }
    TAskingToCancel(const TAskingToCancel&) = delete;
    TAskingToCancel& operator=(const TAskingToCancel&) = delete;
};

} // namespace

void ModelChanged()
{
    Abandon();
    throw EEvaluationEnded("The model changed during its evaluation");
}

void AskToCancel(const TkvMathEvaluator& evaluator)
{
    if (EvaluationState.AskingToCancel)
        return;
    const bool clean = !Fpu::Pending();
    const uint64_t revision = evaluator.CodeRevision();
    bool cancel;
    {
        TAskingToCancel asking;
        cancel = evaluator.OnCancelQuery();
    }
    if (evaluator.CodeRevision() != revision)
        ModelChanged();
    if (clean)
        Fpu::ClearIfSet();
    if (cancel)
        throw EEvaluationEnded("The evaluation was cancelled");
}

namespace {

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

// The whole protocol. A fault is raised here, once the protocol's frames have
// put everything back: it unwinds no frame of the machine's (several times
// faster than from the checked run).
[[gnu::always_inline]] inline TComplex Protocol(TEquation& equation, std::span<const TComplex> args,
                                                bool realPartOnly,
                                                TMachine::TStraight straight = TMachine::TStraight::Declined)
{
    int faults = 0;
    const TComplex result = TMachine::Evaluate(equation, args, realPartOnly, straight, faults);
    if (faults)
        Fpu::Throw(faults);
    return result;
}

} // namespace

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
// numbers, Declined where nothing ran: the whole protocol takes the
// evaluation from the start (the code again, the same flags; the hook, once
// asked, not again).
[[gnu::always_inline]] inline TMachine::TStraight TMachine::Straight(TEquation& equation, bool realPartOnly,
                                                                    TComplex& result)
{
    TProgram* program = Linked(equation);
    if (!program || EvaluationState.Depth > 0 || equation.FLocals.Count() != 0)
        return TStraight::Declined;
    if (program->CodePending)
        MakeCode(*program);
    const TkvMathEvaluator& evaluator = *program->Evaluator;
    const TGeneratedCode& code = program->RealCodeFor(realPartOnly);
    if (!code)
        return evaluator.OnCancelQuery ? TStraight::Declined : Interpreted(equation, *program, realPartOnly, result);
    if (!Fpu::FaultsMasked())
        return TStraight::Declined;
    long double real;
    {
        TEvaluating busy(&equation.Evaluator()->FEvaluating);
        if (evaluator.OnCancelQuery)
            AskFirst(evaluator);
        real = code();
    }
    if (Fpu::Pending())
        return TStraight::Flagged;
    if (real != real)
        return TStraight::LeftReal;
    result.Real = real;
    if (!realPartOnly) // copied as bytes: no trip through the x87 unit
        std::memcpy(&result.Imag, &program->RealImaginary, sizeof(long double));
    return TStraight::Done;
}

// Out of line: the straight way saves no registers for it.
[[gnu::noinline]] void TMachine::MakeCode(TProgram& program) { GenerateCode(program); }

// The question to the cancellation hook as the straight way starts, in the
// first run's state (the evaluations the hook makes are nested in it); what
// it raises ends the evaluation as the first run's does.
[[gnu::noinline]] void TMachine::AskFirst(const TkvMathEvaluator& evaluator)
{
    BeginFirstRun();
    try {
        AskToCancel(evaluator);
    } catch (...) {
        Ended();
        throw;
    }
}

// The interpreters' part of the straight way, out of line: the machine code's
// saves no registers for it.
[[gnu::noinline]] TMachine::TStraight TMachine::Interpreted(TEquation& equation, TProgram& program,
                                                            bool realPartOnly, TComplex& result)
{
    if (!program.Pure || program.CallsEquations || program.CallsHost || !Fpu::FaultsMasked())
        return TStraight::Declined;
    TEvaluating busy(&equation.Evaluator()->FEvaluating);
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

// TEquation's evaluation is defined here, beside the machine it runs, so that
// the equation's own folder depends on nothing below it. The machine code of
// an equation that needs nothing else runs first, in the caller's frame: a
// short evaluation costs little more than its arithmetic.
TComplex TEquation::Evaluate(std::span<const TComplex> args)
{
    TComplex result;
    if (!args.empty())
        result = Protocol(*this, args, false);
    else if (const auto straight = TMachine::Straight(*this, false, result); straight != TMachine::TStraight::Done)
        result = Protocol(*this, {}, false, straight);
    return result;
}

long double TEquation::EvaluateReal()
{
    TComplex result;
    if (const auto straight = TMachine::Straight(*this, true, result); straight != TMachine::TStraight::Done)
        result = Protocol(*this, {}, true, straight);
    return result.Real;
}

TComplex TMachine::Evaluate(TEquation& equation, std::span<const TComplex> args, bool realPartOnly,
                            TStraight straight, int& faults)
{
    TkvMathEvaluator* owner = equation.Evaluator();
    TEvaluating busy(owner ? &owner->FEvaluating : nullptr);
    return EvaluationState.Depth > 0 ? Nested(equation, args)
                                     : Outermost(equation, args, realPartOnly, straight, faults);
}

// An evaluation on a thread where none runs. A straight run that flagged a
// fault stands for the first run.
TComplex TMachine::Outermost(TEquation& equation, std::span<const TComplex> args, bool realPartOnly,
                             TStraight straight, int& faults)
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

// An evaluation asked for during another one on the same thread.
TComplex TMachine::Nested(TEquation& equation, std::span<const TComplex> args)
{
    TNestedState nested;
    const TComplex result = Run<true>(equation, args.data(), args.size());
    RaiseFaults();
    return result;
}

// What the first run starts: a generation of running marks, its count of
// messages shown, its record of Rand draws.
void TMachine::BeginFirstRun()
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
[[gnu::noinline]] TComplex TMachine::FirstRun(TEquation& equation, std::span<const TComplex> args,
                                              bool realPartOnly, bool asked, TOutcome& outcome)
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
            const bool generated = code && equation.FLocals.Count() == 0;
            if (generated || !program->CallsEquations) {
                if (!asked)
                    Poll(*equation.Evaluator());
                if (generated && program->CallsEquations)
                    state.Run = NextRun(); // its complex program, where the code gives NaN, calls them
                if (generated)
                    return ActivateGenerated(*program, code);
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
TComplex TMachine::CheckedRun(TEquation& equation, std::span<const TComplex> args, bool again, int& faults)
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

} // namespace kv
