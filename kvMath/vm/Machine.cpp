#include "kvMath/vm/Machine.h"

#include "kvMath/builtins/ComplexMath.h"
#include "kvMath/builtins/Functions.h"
#include "kvMath/evaluator/Evaluator.h"
#include "kvMath/fpu/FloatingPoint.h"
#include "kvMath/vm/Linker.h"

namespace {

// Thrown inside an unchecked run that must not go on: a fault is already
// flagged, and what comes next (a message to the user) must not happen twice.
struct TFaultFlagged {};

int Depth = 0;        // equations running, outermost included
bool Checking = false; // the mode of the evaluation in progress

class TActivation {
public:
    explicit TActivation(TProgram& program) : FProgram(program)
    {
        FProgram.Active = true;
        ++Depth;
    }
    ~TActivation()
    {
        FProgram.Active = false;
        --Depth;
    }
    TActivation(const TActivation&) = delete;
    TActivation& operator=(const TActivation&) = delete;

private:
    TProgram& FProgram;
};

// Marks the evaluator busy for the whole of an outermost evaluation.
class TEvaluating {
public:
    explicit TEvaluating(int* counter) : FCounter(counter)
    {
        if (FCounter)
            ++*FCounter;
    }
    ~TEvaluating()
    {
        if (FCounter)
            --*FCounter;
    }
    TEvaluating(const TEvaluating&) = delete;
    TEvaluating& operator=(const TEvaluating&) = delete;

private:
    int* FCounter;
};

class TCheckingMode {
public:
    TCheckingMode() { Checking = true; }
    ~TCheckingMode() { Checking = false; }
    TCheckingMode(const TCheckingMode&) = delete;
    TCheckingMode& operator=(const TCheckingMode&) = delete;
};

} // namespace

TComplex TMachine::Evaluate(TEquation& equation, std::span<const TComplex> args)
{
    if (Depth > 0) // a host hook evaluating during an evaluation joins its mode
        return Checking ? Run<true>(equation, args.data(), args.size())
                        : Run<false>(equation, args.data(), args.size());

    TkvMathEvaluator* owner = equation.Evaluator();
    TEvaluating busy(owner ? &owner->FEvaluating : nullptr);
    // Flags left set by the host before this evaluation only cost one checked run.
    const uint32_t randomState = RandomState();
    try {
        const TComplex result = Run<false>(equation, args.data(), args.size());
        if (!Fpu::Pending())
            return result;
    } catch (const TFaultFlagged&) {
    } catch (...) {
        if (!Fpu::Pending())
            throw;
    }
    // A fault was flagged somewhere: run again from the same state, checking
    // every step, so that the first fault is the one reported.
    // The checked run stops at the first step that leaves a fault flagged, and
    // every enclosing level stops with it; the error is raised here, once.
    RandomState() = randomState;
    Fpu::Clear();
    TCheckingMode checking;
    const TComplex result = Run<true>(equation, args.data(), args.size());
    Fpu::Check();
    return result;
}

template <bool Checked>
TComplex TMachine::Unbuilt(TEquation& equation)
{
    if (!Checked && Fpu::Pending())
        throw TFaultFlagged();
    TkvMathEvaluator* evaluator = equation.Evaluator();
    if (!evaluator)
        return Complex(0.0L, 0.0L);
    const unsigned revision = evaluator->CodeRevision();
    evaluator->ShowMessage(&equation, equation.Message());
    if (evaluator->CodeRevision() != revision)
        throw EkvMathEvaluatorError("The model changed during its evaluation");
    return Complex(0.0L, 0.0L);
}

template <bool Checked>
TComplex TMachine::Run(TEquation& equation, const TComplex* args, std::size_t count)
{
    if (!equation.Built())
        equation.Build();
    if (equation.Status() != scOk)
        return Unbuilt<Checked>(equation);

    TProgram& program = equation.FProgram;
    if (program.Active)
        throw EkvMathEvaluatorError("Equations call each other in a cycle");
    if (Depth >= MaxCallDepth)
        throw EkvMathEvaluatorError("Equation calls are nested too deeply");
    const TkvMathEvaluator* evaluator = equation.Evaluator();
    if (!evaluator)
        throw EkvMathEvaluatorError("The equation belongs to no evaluator");
    if (program.Revision != evaluator->CodeRevision())
        TLinker::Link(equation);

    TConstants& locals = equation.FLocals;
    for (int32_t i = 0; i < locals.Count(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        locals.Items(i)->Value() = at < count ? args[at] : Complex(0.0L, 0.0L);
    }
    TActivation active(program);
    if constexpr (!Checked) {
        return Execute<false>(program);
    } else {
        try {
            return Execute<true>(program);
        } catch (const EkvMathEvaluatorError&) {
            if (Fpu::Pending())
                return Complex(0.0L, 0.0L); // the step faulted before it refused its operand
            throw;
        }
    }
}

template <bool Checked>
TComplex TMachine::Execute(TProgram& program)
{
    TComplex* top = program.Stack.data(); // slot 0 holds the base value (0, 0)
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
            KV_BINARY_STEPS(Add, ComplexSum)
            KV_BINARY_STEPS(Subtract, ComplexDifference)
            KV_BINARY_STEPS(Multiply, ComplexProduct)
            KV_BINARY_STEPS(Divide, ComplexQuotient)
            KV_BINARY_STEPS(Operator, s->Operator)
#undef KV_BINARY_STEPS
        case TOpcode::Negate:
            *top = FnNeg(*top);
            break;
        case TOpcode::Call0:
            *++top = s->Function.Proc0();
            break;
        case TOpcode::Call1:
            *top = s->Function.Proc1(*top);
            break;
        case TOpcode::CallOperand1:
            *++top = s->Function.Proc1(s->A.Value());
            break;
        case TOpcode::Call2:
            --top;
            *top = s->Function.Proc2(top[0], top[1]);
            break;
        case TOpcode::Call3:
            top -= 2;
            *top = s->Function.Proc3(top[0], top[1], top[2]);
            break;
        case TOpcode::Call4:
            top -= 3;
            *top = s->Function.Proc4(top[0], top[1], top[2], top[3]);
            break;
        case TOpcode::CallEquation:
            top -= s->Count - 1; // the arguments are top[0] .. top[Count - 1]
            *top = Run<Checked>(*s->Callee, top, static_cast<std::size_t>(s->Count));
            break;
        case TOpcode::Bind:
            *s->Target = *top--;
            break;
        case TOpcode::Skip:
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
