#include "kvMath/vm/Machine.h"

#include "kvMath/evaluator/BuiltinTable.h"
#include "kvMath/builtins/ComplexMath.h"
#include "kvMath/builtins/Functions.h"
#include "kvMath/evaluator/Evaluator.h"
#include "kvMath/fpu/FloatingPoint.h"
#include "kvMath/vm/Linker.h"
#include "kvMath/vm/Program.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <type_traits>

namespace {

// Thrown inside an unchecked run that must not go on: a fault is already
// flagged, and what comes next (a message to the user) must not happen twice.
struct TFaultFlagged {};

// Errors after which no second run follows: the model is gone, or the host
// asked to stop.
class EEvaluationEnded : public EkvMathEvaluatorError {
public:
    using EkvMathEvaluatorError::EkvMathEvaluatorError;
};

// Moves on whenever an evaluation is abandoned because the model changed
// under it, so that the running marks it left on programs mean nothing.
std::atomic<uint32_t> Generations{1};

// The evaluation in progress on this thread.
struct TEvaluationState {
    int Depth = 0;           // equations running, outermost included
    bool Abandoned = false;  // the model changed under it: its programs may be gone
    uint32_t Generation = 0; // marks the programs it runs
    int MessagesShown = 0;   // failed callees' messages its unchecked run showed
    int MessagesToSkip = 0;  // those its checked run must not show again
    uint64_t Run = 0;        // the run in progress (first, checked or nested), for cached values
    bool AskingToCancel = false; // the host's cancellation hook is running
};

thread_local TEvaluationState State;

// Numbers of runs, never the same twice in the process: each thread takes a
// block at a time, so that numbering a run costs no locked instruction.
std::atomic<uint64_t> RunBlocks{0};
constexpr uint64_t RunBlock = 1u << 20;

uint64_t NextRun()
{
    thread_local uint64_t next = 0, end = 0;
    if (next == end) {
        next = RunBlocks.fetch_add(1, std::memory_order_relaxed) * RunBlock + 1; // 0 is no run
        end = next + RunBlock - 1;
    }
    return next++;
}

// A run of its own (a checked one, or one nested in another), and the run it
// interrupts afterwards.
class TRun {
public:
    TRun() : FOuter(State.Run) { State.Run = NextRun(); }
    ~TRun() { State.Run = FOuter; }
    TRun(const TRun&) = delete;
    TRun& operator=(const TRun&) = delete;

private:
    uint64_t FOuter;
};

// What a value held for the host is, read from the bits of the x87 format
// (an exponent of all ones is an infinity or a NaN). Invalid encodings are
// left to the arithmetic, which treats them alike in both programs.
uint16_t SignExponent(const long double& v)
{
    uint16_t word;
    std::memcpy(&word, reinterpret_cast<const char*>(&v) + 8, sizeof word);
    return word;
}

uint64_t Mantissa(const long double& v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

bool IsFinite(const long double& v) { return (SignExponent(v) & 0x7FFFu) != 0x7FFFu; }
bool IsZero(const long double& v) { return Mantissa(v) == 0 && (SignExponent(v) & 0x7FFFu) == 0; }
bool IsFiniteReal(const TComplex& v) { return IsFinite(v.Real) && IsZero(v.Imag); }

// The host's variables and constants that a real program reads: finite real
// parts (an infinity, say, would make the complex program's 0·inf an invalid
// operation that the real one does not compute) and imaginary parts +0.
bool InputsReal(const TProgram& program)
{
    unsigned beyond = 0; // bit 15 set by an exponent of all ones
    for (const long double* re : program.RealInputs)
        beyond |= (SignExponent(*re) & 0x7FFFu) + 1u;
    uint64_t imaginary = 0;
    for (const long double* im : program.ImaginaryInputs)
        imaginary |= Mantissa(*im) | SignExponent(*im);
    return !(beyond & 0x8000u) && imaginary == 0;
}

// The arguments bound to an equation's own parameters (missing ones are 0).
bool ArgumentsReal(const TComplex* args, std::size_t count, int32_t parameters)
{
    const std::size_t bound = std::min(count, static_cast<std::size_t>(std::max(parameters, 0)));
    for (std::size_t i = 0; i < bound; ++i) {
        if (!IsFiniteReal(args[i]))
            return false;
    }
    return true;
}

// A binary operation of a real program: the real form the opcode names, or
// for Operator the step's own.
template <TOpcode Op, TRealOperator Form>
[[gnu::always_inline]] inline long double RealOperation(const TStep& s, long double a, long double b)
{
    if constexpr (Op == TOpcode::Operator)
        return s.RealOperator(a, b);
    else
        return Form(a, b);
}

// Whether a real program may go on with the result of a binary operation: a
// routine's NaN says that its result is not real; a guarded product or
// quotient that is zero would take its sign from imaginary parts not followed.
template <TOpcode Op>
[[gnu::always_inline]] inline bool StaysReal(const TStep& s, long double v)
{
    if constexpr (Op == TOpcode::Multiply || Op == TOpcode::Divide)
        return !(s.Guarded && v == 0);
    else if constexpr (Op == TOpcode::Operator)
        return v == v;
    else
        return true;
}

// The value this run cached in an equation's program (one without
// parameters): from its complex program, or, where a real program asks, from
// either.
bool CachedValue(TProgram* program, bool real, TComplex& value, bool& exact)
{
    if (!program || program->CachedRun != State.Run || !(program->CachedExact || real))
        return false;
    for (std::size_t i = 0; i < program->BoundParameters.size(); ++i)
        *program->BoundParameters[i] = program->BoundValues[i];
    value = program->Cached;
    exact = program->CachedExact;
    return true;
}

void Cache(TProgram& program, const TComplex& value, bool exact)
{
    program.CachedRun = State.Run;
    program.Cached = value;
    program.CachedExact = exact;
    for (std::size_t i = 0; i < program.BoundParameters.size(); ++i)
        program.BoundValues[i] = *program.BoundParameters[i];
}

[[noreturn]] void Stale()
{
    throw EkvMathEvaluatorError("The model changed after this equation was built; build it again");
}

// The model changed under the evaluation: nothing of it may be touched while
// the error unwinds, and the programs it leaves marked running are not.
void Abandon()
{
    State.Abandoned = true;
    uint32_t next = Generations.fetch_add(1, std::memory_order_relaxed) + 1;
    while (next == 0) // 0 marks a program that is not running
        next = Generations.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Ends the evaluation whose model host code changed, touching nothing of it.
[[noreturn]] void ModelChanged()
{
    Abandon();
    throw EEvaluationEnded("The model changed during its evaluation");
}

// The model's code revision when a program started, to compare with on every
// return from a routine of the host's (checked runs only: a program that may
// call one runs checked).
struct TRevisionGuard {
    const TkvMathEvaluator* Evaluator;
    uint64_t Revision;
    void AfterHost() const
    {
        if (Evaluator && Evaluator->CodeRevision() != Revision)
            ModelChanged();
    }
};

// Calls a step's routine. A routine of the host's may have changed the model,
// which may have freed the program: that is found before the value is stored.
template <bool Checked, class TCall>
[[gnu::always_inline]] inline TComplex Routine(const TStep& s, const TRevisionGuard& guard, TCall call)
{
    if constexpr (!Checked) {
        return call();
    } else {
        const bool host = s.Builtin < 0;
        const TComplex value = call();
        if (host)
            guard.AfterHost();
        return value;
    }
}

// An evaluation ends with an error of its own or of the host's: the flags are
// left clear, and a model changed under it is behind it.
void Ended()
{
    Fpu::ClearIfSet();
    State.Abandoned = false;
}

// While the host's cancellation hook runs, the evaluations it starts are
// nested ones (they keep the interrupted one's flags, draws and values aside),
// and they do not ask the hook again.
class TAskingToCancel {
public:
    TAskingToCancel()
    {
        State.AskingToCancel = true;
        ++State.Depth;
    }
    ~TAskingToCancel()
    {
        State.AskingToCancel = false;
        --State.Depth;
    }
    TAskingToCancel(const TAskingToCancel&) = delete;
    TAskingToCancel& operator=(const TAskingToCancel&) = delete;
};

// Asks the host's cancellation hook; flags its own arithmetic raised are not
// the evaluation's.
[[gnu::noinline]] void AskToCancel(const TkvMathEvaluator& evaluator)
{
    if (State.AskingToCancel)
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

inline void Poll(const TkvMathEvaluator& evaluator)
{
    if (evaluator.OnCancelQuery)
        AskToCancel(evaluator);
}

// Marks a program running for the thread's evaluation, so that a second entry
// is seen as a cycle, and counts the depth of calls.
class TActivation {
public:
    explicit TActivation(TProgram& program) : FProgram(program)
    {
        FProgram.Running = State.Generation;
        ++State.Depth;
    }
    ~TActivation()
    {
        if (!State.Abandoned)
            FProgram.Running = 0;
        --State.Depth;
    }
    TActivation(const TActivation&) = delete;
    TActivation& operator=(const TActivation&) = delete;

private:
    TProgram& FProgram;
};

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

// A checked run starts from clear flags with the first run's draws to replay,
// and leaves the flags clear for the next evaluation, however it ends.
class TCheckedRun {
public:
    TCheckedRun()
    {
        State.Run = NextRun();
        RandomDraws.Replay();
        Fpu::Clear();
        Fpu::FirstFaults = 0;
    }
    ~TCheckedRun()
    {
        RandomDraws.StopReplay();
        Ended();
    }
    TCheckedRun(const TCheckedRun&) = delete;
    TCheckedRun& operator=(const TCheckedRun&) = delete;
};

// An evaluation asked for during another one on the same thread (by a host
// hook or routine) is one of its own: checked, raising its own faults, with
// the other's flags, messages to skip and Rand record kept aside meanwhile. It
// shares the other's depth and running marks, so that a cycle through the
// host is still seen.
class TNestedEvaluation {
public:
    TNestedEvaluation()
        : FFlags(Fpu::Pending()), FFirstFaults(Fpu::FirstFaults), FMessagesToSkip(State.MessagesToSkip),
          FAside(RandomDraws.SetAside(true))
    {
        Fpu::ClearIfSet();
        Fpu::FirstFaults = 0;
        State.MessagesToSkip = 0;
    }
    ~TNestedEvaluation()
    {
        Fpu::ClearIfSet();
        Fpu::Raise(FFlags);
        Fpu::FirstFaults = FFirstFaults;
        State.MessagesToSkip = FMessagesToSkip;
        RandomDraws.SetAside(FAside);
    }
    TNestedEvaluation(const TNestedEvaluation&) = delete;
    TNestedEvaluation& operator=(const TNestedEvaluation&) = delete;

private:
    int FFlags;
    int FFirstFaults;
    int FMessagesToSkip;
    bool FAside;
    TRun FRun;
};

// Raises the fault a checked run stopped at, if any: that of the first part
// that flagged one (a host routine's step has no parts: all its flags).
void RaiseFaults()
{
    if (const int faults = Fpu::Pending()) {
        Fpu::Clear();
        Fpu::Throw(Fpu::FirstFaults ? Fpu::FirstFaults : faults);
    }
}

// The routine a step calls: in a checked run, a built-in's form that tests
// each of its parts.
template <bool Checked>
TOperatorProc OperatorOf(const TStep& s)
{
    if constexpr (Checked)
        return s.Builtin >= 0 ? CheckedOperator(s.Builtin) : s.Operator;
    return s.Operator;
}

template <bool Checked>
TFunctionProc FunctionOf(const TStep& s)
{
    if constexpr (Checked)
        return s.Builtin >= 0 ? CheckedFunction(s.Builtin) : s.Function;
    return s.Function;
}

} // namespace

template <bool Checked>
void TMachine::Unbuilt(TEquation& equation)
{
    TEvaluationState& state = State;
    if (!Checked && Fpu::Pending())
        throw TFaultFlagged();
    if (Checked && state.MessagesToSkip > 0) {
        --state.MessagesToSkip; // the first run showed it
        return;
    }
    TkvMathEvaluator* evaluator = equation.Evaluator();
    if (!evaluator)
        return;
    const uint64_t revision = evaluator->CodeRevision();
    const std::string message = equation.Message(); // the hook may destroy the equation
    try {
        evaluator->ShowMessage(&equation, message);
    } catch (...) {
        if (evaluator->CodeRevision() != revision)
            Abandon();
        throw;
    }
    Fpu::ClearIfSet(); // flags were clear before: these are the hook's own (a window's arithmetic)
    if (!Checked)
        ++state.MessagesShown;
    if (evaluator->CodeRevision() != revision)
        ModelChanged();
}

// Builds an equation never built, shows the message of one that failed
// (nullptr), refuses a cycle and a nesting too deep, and links again after a
// change of the model.
template <bool Checked>
[[gnu::always_inline]] inline TProgram* TMachine::Enter(TEquation& equation)
{
    if (!equation.Built())
        equation.Build();
    if (equation.Status() != scOk) {
        Unbuilt<Checked>(equation);
        return nullptr;
    }
    const TkvMathEvaluator* evaluator = equation.Evaluator();
    if (!evaluator)
        throw EkvMathEvaluatorError("The equation belongs to no evaluator");
    Poll(*evaluator);
    TProgram* program = equation.FProgram.get();
    if (program && program->Running == State.Generation)
        throw EkvMathEvaluatorError("Equations call each other in a cycle");
    if (State.Depth >= MaxCallDepth)
        throw EkvMathEvaluatorError("Equation calls are nested too deeply");
    if (!program || program->Revision != evaluator->CodeRevision()) {
        program = TLinker::Current(equation);
        if (!program)
            Stale();
    }
    return program;
}

template <bool Checked>
TComplex TMachine::Run(TEquation& equation, const TComplex* args, std::size_t count)
{
    TProgram* program = Enter<Checked>(equation);
    return program ? Activate<Checked>(equation, *program, args, count) : Complex(0.0L, 0.0L);
}

[[gnu::always_inline]] inline void TMachine::BindParameters(TEquation& equation, const TComplex* args,
                                                             std::size_t count)
{
    TConstants& locals = equation.FLocals;
    for (int32_t i = 0; i < locals.Count(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        locals.Items(i)->Value() = at < count ? args[at] : Complex(0.0L, 0.0L);
    }
}

template <bool Checked>
[[gnu::always_inline]] inline TComplex TMachine::Activate(TEquation& equation, TProgram& program,
                                                          const TComplex* args, std::size_t count)
{
    BindParameters(equation, args, count);
    TActivation active(program);
    if constexpr (!Checked) {
        return Execute<false>(program);
    } else {
        try {
            return Execute<true>(program);
        } catch (const EEvaluationEnded&) {
            throw;
        } catch (const EkvMathEvaluatorError&) {
            if (Fpu::Pending())
                return Complex(0.0L, 0.0L); // the step faulted before it refused its operand
            throw;
        }
    }
}

// An unchecked activation that takes the equation's real program where it has
// one and its inputs are finite and real; the complex program where not, or
// from the start where the real one stops. exact: the complex program ran.
[[gnu::always_inline]] inline TComplex TMachine::ActivateReal(TEquation& equation, TProgram& program,
                                                              const TComplex* args, std::size_t count, bool& exact)
{
    BindParameters(equation, args, count);
    TActivation active(program);
    const long double real = program.Real && ArgumentsReal(args, count, equation.FLocals.Count()) &&
                                     InputsReal(program)
                                 ? ExecuteReal(program)
                                 : NotReal;
    exact = real != real;
    return exact ? Execute<false>(program) : Complex(real, 0.0L);
}

TComplex TMachine::RunReal(TEquation& equation, const TComplex* args, std::size_t count, bool& exact)
{
    TProgram* program = Enter<false>(equation);
    exact = true;
    return program ? ActivateReal(equation, *program, args, count, exact) : Complex(0.0L, 0.0L);
}

// A call of an equation without parameters whose value cannot change within
// a run: the first call computes it, the others reuse it.
template <bool Checked>
TComplex TMachine::CallCached(TEquation& callee)
{
    TComplex value;
    bool exact;
    if (CachedValue(callee.FProgram.get(), false, value, exact))
        return value;
    value = Run<Checked>(callee, nullptr, 0);
    Cache(*callee.FProgram, value, true);
    return value;
}

// TEquation's evaluation is defined here, beside the machine it runs, so that
// the equation's own folder depends on nothing below it.
TComplex TEquation::Evaluate(std::span<const TComplex> args) { return TMachine::Evaluate(*this, args); }

long double TEquation::EvaluateReal() { return Evaluate().Real; }

TComplex TMachine::Evaluate(TEquation& equation, std::span<const TComplex> args)
{
    TkvMathEvaluator* owner = equation.Evaluator();
    TEvaluating busy(owner ? &owner->FEvaluating : nullptr);
    if (State.Depth > 0)
        return Nested(equation, args);
    const Fpu::TMaskedFaults masked;
    TOutcome outcome = TOutcome::Done;
    TComplex result = FirstRun(equation, args, outcome);
    if (outcome == TOutcome::Done && !Fpu::Pending())
        return result;
    result = CheckedRun(equation, args, outcome != TOutcome::CallsHost);
    return result;
}

// An evaluation asked for during another one on the same thread.
TComplex TMachine::Nested(TEquation& equation, std::span<const TComplex> args)
{
    TNestedEvaluation nested;
    const TComplex result = Run<true>(equation, args.data(), args.size());
    RaiseFaults();
    return result;
}

// The first run, without tests. Faulted when an error came with a fault
// flagged before it; the caller finds a fault flagged on the way without error
// (flags the host left set before the evaluation included). Not inlined: the
// compiler would then carry the result through x87 registers, which costs a
// short evaluation more than the call.
[[gnu::noinline]] TComplex TMachine::FirstRun(TEquation& equation, std::span<const TComplex> args,
                                              TOutcome& outcome)
{
    TEvaluationState& state = State;
    state.Generation = Generations.load(std::memory_order_relaxed);
    state.MessagesShown = 0;
    RandomDraws.Record();
    try {
        // An equation built, linked at the present revision, that calls no
        // other equation and no routine of the host's needs nothing of the
        // bookkeeping for calls: the common case, and the cheapest.
        TProgram* program = equation.FProgram.get();
        const TkvMathEvaluator* evaluator = equation.Evaluator();
        if (program && evaluator && equation.Built() && equation.Status() == scOk &&
            program->Revision == evaluator->CodeRevision() && !program->CallsEquations && !program->CallsHost) {
            Poll(*evaluator);
            bool exact;
            return ActivateReal(equation, *program, args.data(), args.size(), exact);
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
        return ActivateReal(equation, *program, args.data(), args.size(), exact);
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
// host. It stops at the first fault and raises it once, here, leaving the
// flags clear for the next evaluation.
TComplex TMachine::CheckedRun(TEquation& equation, std::span<const TComplex> args, bool again)
{
    TEvaluationState& state = State;
    const int firstRunFaults = again ? Fpu::Pending() : 0;
    state.MessagesToSkip = again ? state.MessagesShown : 0;
    TCheckedRun checked;
    const TComplex result = Run<true>(equation, args.data(), args.size());
    RaiseFaults();
    // The second run missed some of the first run's draws and found no fault:
    // the first run's flags still tell what went wrong.
    if (firstRunFaults && !RandomDraws.Complete())
        Fpu::Throw(firstRunFaults);
    return result;
}

template <bool Checked>
TComplex TMachine::Execute(TProgram& program)
{
    using P = std::conditional_t<Checked, Fpu::TChecked, Fpu::TUnchecked>;
    TComplex* top = program.Stack.data(); // slot 0 holds the base value (0, 0)
    const TRevisionGuard guard{Checked ? program.Evaluator : nullptr, program.Revision};
    const TStep* const end = program.Steps.data() + program.Steps.size();
    for (const TStep* s = program.Steps.data(); s != end; ++s) {
        switch (s->Op) {
        case TOpcode::Push:
            *++top = s->A.Value();
            break;
#define KV_BINARY_STEPS(name, routine)                              \
    case TOpcode::name:                                             \
        --top;                                                      \
        *top = routine(top[0], top[1]);                             \
        break;                                                      \
    case TOpcode::name##Operand:                                    \
        *top = routine(*top, s->A.Value());                         \
        break;                                                      \
    case TOpcode::Push##name:                                       \
        *++top = routine(s->A.Value(), s->B.Value());               \
        break;
            KV_BINARY_STEPS(Add, ComplexSum<P>)
            KV_BINARY_STEPS(Subtract, ComplexDifference<P>)
            KV_BINARY_STEPS(Multiply, ComplexProduct<P>)
            KV_BINARY_STEPS(Divide, ComplexQuotient<P>)
#undef KV_BINARY_STEPS
        case TOpcode::Operator:
            --top;
            *top = Routine<Checked>(*s, guard, [&] { return OperatorOf<Checked>(*s)(top[0], top[1]); });
            break;
        case TOpcode::OperatorOperand:
            *top = Routine<Checked>(*s, guard, [&] { return OperatorOf<Checked>(*s)(*top, s->A.Value()); });
            break;
        case TOpcode::PushOperator: {
            const TComplex value =
                Routine<Checked>(*s, guard, [&] { return OperatorOf<Checked>(*s)(s->A.Value(), s->B.Value()); });
            *++top = value;
            break;
        }
        case TOpcode::Negate:
            *top = FnNeg(*top);
            break;
        case TOpcode::Call0: {
            const TComplex value = Routine<Checked>(*s, guard, [&] { return FunctionOf<Checked>(*s).Proc0(); });
            *++top = value;
            break;
        }
        case TOpcode::Call1:
            *top = Routine<Checked>(*s, guard, [&] { return FunctionOf<Checked>(*s).Proc1(*top); });
            break;
        case TOpcode::CallOperand1: {
            const TComplex value =
                Routine<Checked>(*s, guard, [&] { return FunctionOf<Checked>(*s).Proc1(s->A.Value()); });
            *++top = value;
            break;
        }
        case TOpcode::Call2:
            --top;
            *top = Routine<Checked>(*s, guard, [&] { return FunctionOf<Checked>(*s).Proc2(top[0], top[1]); });
            break;
        case TOpcode::Call3:
            top -= 2;
            *top = Routine<Checked>(*s, guard,
                                    [&] { return FunctionOf<Checked>(*s).Proc3(top[0], top[1], top[2]); });
            break;
        case TOpcode::Call4:
            top -= 3;
            *top = Routine<Checked>(*s, guard,
                                    [&] { return FunctionOf<Checked>(*s).Proc4(top[0], top[1], top[2], top[3]); });
            break;
        case TOpcode::CallEquation:
            top -= s->Count - 1; // the arguments are top[0] .. top[Count - 1]
            *top = s->Cached ? CallCached<Checked>(*s->Callee)
                             : Run<Checked>(*s->Callee, top, static_cast<std::size_t>(s->Count));
            break;
        case TOpcode::Bind:
            *s->Target = *top--;
            break;
        case TOpcode::Skip:
            break;
        case TOpcode::Poll:
            Poll(*s->Evaluator);
            break;
        default: // the opcodes of real programs
            break;
        }
        if constexpr (Checked) {
            Fpu::Settle(*top);
            if (Fpu::Pending())
                return *top;
        }
    }
    Fpu::Settle(*top);
    return *top;
}

// The real program: the top of the stack is held in acc, the values under it
// in the program's real stack. NaN where a value leaves the real numbers (a
// routine's NaN, a guarded product or quotient that is zero, a called
// equation's complex or infinite value): the complex program then runs from
// the start. (A NaN of its own comes only with a fault, which the complex
// program flags again.)
long double TMachine::ExecuteReal(TProgram& program)
{
    long double acc = 0.0L;
    long double* below = program.RealStack.data(); // slot 0 takes the first push's empty acc
    const TStep* const end = program.RealSteps.data() + program.RealSteps.size();
    for (const TStep* s = program.RealSteps.data(); s != end; ++s) {
        switch (s->Op) {
        case TOpcode::Push:
            *++below = acc;
            acc = *s->A.Re;
            break;
#define KV_REAL_BINARY_STEPS(unused, name, real)                          \
    case TOpcode::name:                                                   \
        acc = RealOperation<TOpcode::name, real>(*s, *below--, acc);      \
        if (!StaysReal<TOpcode::name>(*s, acc))                           \
            return NotReal;                                               \
        break;                                                            \
    case TOpcode::name##Operand:                                          \
        acc = RealOperation<TOpcode::name, real>(*s, acc, *s->A.Re);      \
        if (!StaysReal<TOpcode::name>(*s, acc))                           \
            return NotReal;                                               \
        break;                                                            \
    case TOpcode::Push##name:                                             \
        *++below = acc;                                                   \
        acc = RealOperation<TOpcode::name, real>(*s, *s->A.Re, *s->B.Re); \
        if (!StaysReal<TOpcode::name>(*s, acc))                           \
            return NotReal;                                               \
        break;
            KV_BINARY_OPERATIONS(KV_REAL_BINARY_STEPS, )
#undef KV_REAL_BINARY_STEPS
        case TOpcode::PowerIntOperand:
            acc = IntegralPower(acc, s->Count);
            break;
        case TOpcode::PushPowerInt:
            *++below = acc;
            acc = IntegralPower(*s->A.Re, s->Count);
            break;
        case TOpcode::Negate:
            acc = -acc;
            break;
        case TOpcode::If: {
            const long double whenTrue = *below--;
            const long double condition = *below--;
            acc = condition != 0 ? whenTrue : acc;
            break;
        }
        case TOpcode::Call1:
            acc = s->RealFunction(acc);
            if (acc != acc)
                return NotReal;
            break;
        case TOpcode::CallOperand1:
            *++below = acc;
            acc = s->RealFunction(*s->A.Re);
            if (acc != acc)
                return NotReal;
            break;
        case TOpcode::CallEquation: {
            // The arguments are below[2 - n] .. below[0] and acc.
            const int32_t n = s->Count;
            TComplex* args = program.Stack.data(); // the complex program's stack is free meanwhile
            for (int32_t i = 0; i < n; ++i)
                args[i] = Complex(i == n - 1 ? acc : below[i - n + 2], 0.0L);
            if (n == 0)
                *++below = acc;
            else
                below -= n - 1;
            bool exact;
            const TComplex value = CallFromReal(*s, args, static_cast<std::size_t>(n), exact);
            if (!IsFiniteReal(value) || (exact && s->Guarded))
                return NotReal; // the callee's complex program may have read a wrong sign of zero
            acc = value.Real;
            break;
        }
        case TOpcode::Bind:
            *s->Target = Complex(acc, 0.0L);
            acc = *below--;
            break;
        case TOpcode::Poll:
            Poll(*s->Evaluator);
            break;
        default: // Skip, and what only complex programs hold
            break;
        }
    }
    return acc;
}

// A call of an equation from a real program, its value cached where the step
// says. exact: the callee's complex program ran.
TComplex TMachine::CallFromReal(const TStep& s, const TComplex* args, std::size_t count, bool& exact)
{
    TComplex value;
    if (s.Cached && CachedValue(s.Callee->FProgram.get(), true, value, exact))
        return value;
    value = RunReal(*s.Callee, args, count, exact);
    if (s.Cached)
        Cache(*s.Callee->FProgram, value, exact);
    return value;
}
