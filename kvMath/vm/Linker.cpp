#include "kvMath/vm/Linker.h"

#include "kvMath/builtins/Functions.h"
#include "kvMath/context/Context.h"
#include "kvMath/registry/BuiltinTable.h"
#include "kvMath/vm/Program.h"
#include "kvMath/vm/ReachOfCalls.h"
#include "kvMath/vm/RealLinker.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace kv {

namespace {

int32_t Takes(const TStep& s)
{
    const int8_t takes = OpcodeInfo(s.Op).Takes;
    return takes == TakesCount ? s.Count : takes;
}

int32_t Leaves(const TStep& s) { return OpcodeInfo(s.Op).Leaves; }

TStep PushStep(TOperand operand, TSource source)
{
    TStep s{};
    s.Op = TOpcode::Push;
    s.A = operand;
    s.ASource = source;
    return s;
}

// A host's double is read as a double: its load is a step of its own, which
// the operands fused into a step (extended values all) never are.
TStep DoubleStep(const double* value)
{
    TStep s{};
    s.Op = TOpcode::PushDouble;
    s.Double = value;
    return s;
}

TStep OperatorStep(const TOperator& op)
{
    TStep s{};
    const TOperatorProc proc = op.Proc();
    s.Op = InlineComplexOperation(proc);
    s.Operator = proc;
    s.Builtin = BuiltinOperatorIndex(proc);
    return s;
}

// A call of a routine with state passes its arguments as a span: one step
// for every arity, beside the pointer forms' own.
TStep RoutineStep(const TFunction& f)
{
    TStep s{};
    const int32_t arity = f.ParamCount();
    if (arity < 0 || arity > MaxFunctionArity) {
        s.Op = TOpcode::Skip;
        return s;
    }
    s.Op = TOpcode::CallRoutine;
    s.Count = arity;
    s.Routine = &f.Routine();
    return s;
}

TStep FunctionStep(const TFunction& f)
{
    if (f.Routine())
        return RoutineStep(f);
    static constexpr TOpcode Calls[] = {TOpcode::Call0, TOpcode::Call1, TOpcode::Call2, TOpcode::Call3,
                                        TOpcode::Call4};
    static_assert(std::size(Calls) == MaxFunctionArity + 1);
    TStep s{};
    const int32_t arity = f.ParamCount();
    s.Op = arity >= 0 && arity <= MaxFunctionArity ? Calls[arity] : TOpcode::Skip;
    s.Function = f.Proc();
    s.Builtin = BuiltinFunctionIndex(f.Proc(), arity);
    if (arity == 1 && f.Proc().Proc1 == FnNeg)
        s.Op = TOpcode::Negate;
    return s;
}

// Whether a step runs a routine of the host's.
bool CallsHost(const TStep& s)
{
    switch (s.Op) {
    case TOpcode::CallRoutine: return true;
    case TOpcode::Skip: return false;
    default: return s.Builtin < 0;
    }
}

TStep CallStep(TEquation& callee)
{
    TStep s{};
    s.Op = TOpcode::CallEquation;
    s.Count = callee.Locals().Count();
    s.Callee = &callee;
    return s;
}

// The step after the pushes, with their operands fused in: the first as A,
// the second as B.
TStep FusedStep(const TStep* pushes, int count)
{
    TStep fused = pushes[count];
    fused.Op = fused.Op == TOpcode::Call1 ? TOpcode::CallOperand1 : Fused(fused.Op, count);
    fused.A = pushes[0].A;
    fused.ASource = pushes[0].ASource;
    if (count == 2) {
        fused.B = pushes[1].A;
        fused.BSource = pushes[1].ASource;
    }
    return fused;
}

// Folds operands into the step just appended, which consumes them: "a b op"
// becomes one step that pushes the result, "op b" after a computed value one
// that works in place, and "a F" for a one-argument function one that pushes
// F(a). Most code then needs about half the dispatches and stack traffic, and
// the list never holds the unfused steps.
void FuseOperands(std::vector<TStep>& steps)
{
    const std::size_t n = steps.size();
    const TOpcode op = steps[n - 1].Op;
    if (!IsBinary(op) && op != TOpcode::Call1)
        return;
    int pushes = 0;
    if (IsBinary(op) && n >= 3 && steps[n - 2].Op == TOpcode::Push && steps[n - 3].Op == TOpcode::Push)
        pushes = 2;
    else if (n >= 2 && steps[n - 2].Op == TOpcode::Push)
        pushes = 1;
    if (pushes == 0)
        return;
    const std::size_t first = n - 1 - static_cast<std::size_t>(pushes);
    steps[first] = FusedStep(&steps[first], pushes);
    steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(first) + 1, steps.end());
}

// Builds the steps of one program: the equation's own list, with each call of
// an equation that calls no other one inlined as the binding of its parameters
// followed by its list. The result, the parameter values left behind and the
// order of all operations are those of a call; only the dispatch is saved. A
// callee whose list does not link is called instead, and reports it when run.
class TProgramBuilder {
public:
    TProgramBuilder(TProgram& program, const TContext& context, TEquation& root)
        : FProgram(program), FContext(context), FReach(context), FRoot(root)
    {
        FProgram.Steps.clear();
        FProgram.BoundParameters.clear();
        Called.clear();
    }

    // False when the list names an item that is gone, or a step would take
    // values that are not on the stack (a callee's parameters changed).
    bool Body(TEquation& equation)
    {
        for (const TInstruction* node = equation.First(); node; node = node->Next) {
            TStep step{};
            if (node->Kind == ikLocalFunction) {
                TEquation* callee = FContext.Equations().Items(node->Index);
                if (!callee)
                    return false;
                if (Inlinable(*callee) && Inline(*callee))
                    continue;
                const TReach reach = FReach.Of(node->Index, *callee);
                FReached.Add(reach);
                if (callee->Built() && callee->Status() == scOk) // one that fails to build does not run
                    FNesting = std::max(FNesting, 1 + FReach.Depth(node->Index, *callee));
                Called.push_back(node->Index);
                step = CallStep(*callee);
                step.Cached = reach.Pure && FContext.MayTake(epCachedCalls);
            } else if (!Translate(equation, *node, step)) {
                return false;
            }
            if (!Append(step))
                return false;
        }
        return true;
    }

    int32_t Deepest() const { return FDeepest; }
    // The program's TProgram::Depth.
    int32_t Nesting() const { return FNesting; }
    TReach Reached() const { return FReached; }

    // The parameters that evaluating a pure root binds, each once: its own,
    // those of the lists inlined and of every equation called, however deep.
    // Kept on the root for the callers linked after it. False where they are
    // more than MaxBoundParameters: the root's value is never reused then.
    bool FindBoundParameters()
    {
        std::vector<TComplex*>& parameters = FProgram.BoundParameters;
        TConstants& own = FRoot.Locals();
        for (int32_t i = 0; i < own.Count(); ++i)
            parameters.push_back(&own.Items(i)->Value());
        bool few = true;
        for (const int32_t place : Called)
            few = FReach.AddParameters(place, parameters) && few;
        std::sort(parameters.begin(), parameters.end());
        parameters.erase(std::unique(parameters.begin(), parameters.end()), parameters.end());
        few = few && parameters.size() <= Linker::MaxBoundParameters;
        if (!few)
            parameters.clear();
        FReach.KeepParameters(FRoot, parameters, few);
        return few;
    }

private:
    struct TMark {
        std::size_t Steps;
        std::size_t Parameters, Called;
        int32_t Depth, Floor, Deepest;
        TReach Reached;
    };

    TMark Mark() const
    {
        return {FProgram.Steps.size(), FProgram.BoundParameters.size(), Called.size(), FDepth, FFloor, FDeepest,
                FReached};
    }

    void Restore(const TMark& m)
    {
        FProgram.Steps.erase(FProgram.Steps.begin() + static_cast<std::ptrdiff_t>(m.Steps), FProgram.Steps.end());
        FProgram.BoundParameters.resize(m.Parameters);
        Called.resize(m.Called);
        FDepth = m.Depth;
        FFloor = m.Floor;
        FDeepest = m.Deepest;
        FReached = m.Reached;
    }

    static bool Inlinable(const TEquation& callee)
    {
        if (!callee.Built() || callee.Status() != scOk)
            return false;
        for (const TInstruction* node = callee.First(); node; node = node->Next)
            if (node->Kind == ikLocalFunction)
                return false;
        return true;
    }

    // The callee's list after its parameters are bound must leave exactly one
    // value and take none of the caller's.
    bool Inline(TEquation& callee)
    {
        const TMark before = Mark();
        TConstants& parameters = callee.Locals();
        for (int32_t k = parameters.Count() - 1; k >= 0; --k) {
            TStep bind{};
            bind.Op = TOpcode::Bind;
            bind.Target = &parameters.Items(k)->Value();
            FProgram.BoundParameters.push_back(bind.Target);
            if (!Append(bind)) {
                Restore(before);
                return false;
            }
        }
        FFloor = FDepth;
        if (!Body(callee) || FDepth != FFloor + 1) {
            Restore(before);
            return false;
        }
        FFloor = before.Floor;
        return true;
    }

    bool Append(const TStep& step)
    {
        if (FDepth - Takes(step) < FFloor)
            return false;
        FDepth += Leaves(step) - Takes(step);
        FDeepest = std::max(FDeepest, FDepth);
        FProgram.Steps.push_back(step);
        FuseOperands(FProgram.Steps);
        return true;
    }

    bool Translate(TEquation& equation, const TInstruction& node, TStep& step)
    {
        switch (node.Kind) {
        // A literal's operand is its node's value, with a shared zero for the
        // other part: the list outlives the program linked from it.
        case ikRealNumber:
            step = PushStep(TOperand{&node.Value, &MissingPart}, TSource::Literal);
            return true;
        case ikImaginaryNumber:
            step = PushStep(TOperand{&MissingPart, &node.Value}, TSource::Literal);
            return true;
        case ikOperator:
            if (const TOperator* op = FContext.Operators().Items(node.Index)) {
                step = OperatorStep(*op);
                if (step.Builtin < 0)
                    FReached = TReach{true, false};
                return true;
            }
            return false;
        case ikConstant:
            if (const TConstant* c = FContext.Constants().Items(node.Index)) {
                step = PushStep(ValueOperand(c->Value()), TSource::Input);
                return true;
            }
            return false;
        case ikVariable:
            if (const TVariable* v = FContext.Variables().Items(node.Index)) {
                step = v->DoublePart() ? DoubleStep(v->DoublePart()) : PushStep(VariableOperand(*v), TSource::Input);
                return true;
            }
            return false;
        case ikLocalVariable:
            if (const TConstant* p = equation.Locals().Items(node.Index)) {
                step = PushStep(ValueOperand(p->Value()), &equation == &FRoot ? TSource::Parameter : TSource::Bound);
                return true;
            }
            return false;
        case ikFunction:
            if (const TFunction* f = FContext.Functions().Items(node.Index)) {
                step = FunctionStep(*f);
                if (CallsHost(step))
                    FReached = TReach{true, false};
                FReached.Pure = FReached.Pure && !IsRand(*f);
                return true;
            }
            return false;
        default:
            return false;
        }
    }

    TProgram& FProgram;
    const TContext& FContext;
    TReachOfCalls FReach;
    int32_t FDepth = 0;
    int32_t FFloor = 0; // values below it belong to the caller of an inlined list
    int32_t FDeepest = 0;
    int32_t FNesting = 1; // the calls' depth, as TProgram::Depth
    TReach FReached;
    TEquation& FRoot; // the equation linked; the others are inlined
    // The places of the equations the root calls without inlining them; the
    // thread's, so that it keeps its capacity from one link to the next.
    static inline thread_local std::vector<int32_t> Called;
};

// A long list asks the cancellation hook every PollInterval steps; a short one
// never does, so it pays nothing. In place, from the end.
void InsertPolls(std::vector<TStep>& steps, const TContext& context)
{
    const std::size_t n = steps.size();
    if (n <= Linker::PollInterval)
        return;
    TStep poll{};
    poll.Op = TOpcode::Poll;
    poll.Context = &context;
    steps.reserve(n + (n - 1) / Linker::PollInterval);
    steps.insert(steps.end(), (n - 1) / Linker::PollInterval, poll);
    for (std::size_t i = n; i-- > 1;) {
        const std::size_t at = i + i / Linker::PollInterval;
        steps[at] = steps[i];
        if (i % Linker::PollInterval == 0)
            steps[at - 1] = poll;
    }
}

} // namespace

void TProgramDeleter::operator()(TProgram* program) const { delete program; }

bool Linker::Link(TEquation& equation)
{
    const TContext* context = ContextOf(equation);
    if (!context)
        return false;
    if (!equation.Program())
        equation.SetProgram(std::unique_ptr<TProgram, TProgramDeleter>(new TProgram()));
    TProgram& program = *equation.Program();
    TProgramBuilder builder(program, *context, equation);
    if (!builder.Body(equation)) {
        equation.SetProgram(nullptr);
        return false;
    }
    InsertPolls(program.Steps, *context);
    program.Steps.shrink_to_fit(); // the program is kept as long as the model: no room to spare
    program.Stack.assign(static_cast<std::size_t>(builder.Deepest()) + 1, Complex(0.0L, 0.0L));
    program.Context = context;
    program.Revision = context->CodeRevision();
    program.CallsHost = builder.Reached().Host;
    program.Pure = builder.Reached().Pure;
    program.CallsEquations = std::any_of(program.Steps.begin(), program.Steps.end(),
                                         [](const TStep& s) { return s.Op == TOpcode::CallEquation; });
    program.Depth = builder.Nesting();
    program.Running = 0;
    program.CachedRun = 0;
    program.Reusable = program.Pure && builder.FindBoundParameters();
    if (!program.Reusable)
        program.BoundParameters.clear(); // its value is never reused
    program.BoundValues.resize(program.BoundParameters.size());
    program.CachedArguments.resize(static_cast<std::size_t>(equation.Locals().Count()));
    LinkRealProgram(program, builder.Deepest());
    return true;
}

TProgram* Linker::Current(TEquation& equation)
{
    const TContext* context = ContextOf(equation);
    TProgram* program = equation.Program();
    if (program && context && program->Revision == context->CodeRevision())
        return program;
    return Link(equation) ? equation.Program() : nullptr;
}

} // namespace kv
