#include "kvMath/vm/Linker.h"

#include "kvMath/builtins/ComplexMath.h"
#include "kvMath/builtins/Functions.h"
#include "kvMath/evaluator/Evaluator.h"

#include <algorithm>

namespace {

const long double Zero = 0.0L;

[[noreturn]] void Stale()
{
    throw EkvMathEvaluatorError("The model changed after this equation was built; build it again");
}

template <class TItem>
TItem& Resolve(const TNamedList<TItem>& list, int32_t index)
{
    TItem* item = list.Items(index);
    if (!item)
        Stale();
    return *item;
}

TStep PushStep(const TComplex& value)
{
    TStep s{};
    s.Op = TOpcode::Push;
    s.A = TOperand{&value.Real, &value.Imag};
    return s;
}

TStep OperatorStep(const TOperator& op)
{
    TStep s{};
    const TOperatorProc proc = op.Proc();
    s.Op = proc == ComplexSum          ? TOpcode::Add
           : proc == ComplexDifference ? TOpcode::Subtract
           : proc == ComplexProduct    ? TOpcode::Multiply
           : proc == ComplexQuotient   ? TOpcode::Divide
                                       : TOpcode::Operator;
    s.Operator = proc;
    return s;
}

TStep FunctionStep(const TFunction& f)
{
    static constexpr TOpcode Calls[] = {TOpcode::Call0, TOpcode::Call1, TOpcode::Call2, TOpcode::Call3,
                                        TOpcode::Call4};
    TStep s{};
    const int32_t arity = f.ParamCount();
    s.Op = arity >= 0 && arity <= 4 ? Calls[arity] : TOpcode::Skip;
    s.Function = f.Proc();
    if (arity == 1 && f.Proc().Proc1 == FnNeg)
        s.Op = TOpcode::Negate;
    return s;
}

bool IsBinary(TOpcode op)
{
    switch (op) {
#define KV_BINARY_CASE(name) case TOpcode::name:
        KV_BINARY_OPERATIONS(KV_BINARY_CASE)
#undef KV_BINARY_CASE
        return true;
    default:
        return false;
    }
}

// Values a step leaves on the stack less those it takes, and those it needs
// there, for the steps as translated (before any fusion).
int32_t StackEffect(const TStep& s)
{
    if (IsBinary(s.Op))
        return -1;
    switch (s.Op) {
    case TOpcode::Push:
    case TOpcode::Call0:
        return 1;
    case TOpcode::Call2:
        return -1;
    case TOpcode::Call3:
        return -2;
    case TOpcode::Call4:
        return -3;
    case TOpcode::CallEquation:
        return 1 - s.Count;
    case TOpcode::Bind:
        return -1;
    default:
        return 0;
    }
}

int32_t StackNeed(const TStep& s)
{
    if (IsBinary(s.Op))
        return 2;
    switch (s.Op) {
    case TOpcode::Negate:
    case TOpcode::Call1:
    case TOpcode::Bind:
        return 1;
    case TOpcode::Call2:
        return 2;
    case TOpcode::Call3:
        return 3;
    case TOpcode::Call4:
        return 4;
    case TOpcode::CallEquation:
        return s.Count;
    default:
        return 0;
    }
}

// The stack effect of an equation's list with the arities it calls; it is
// well formed when it never takes more than it has and leaves exactly one value.
bool LeavesOneValue(const TEquation& equation, const TkvMathEvaluator& evaluator)
{
    int32_t depth = 0;
    for (const TInstruction* node = equation.First(); node; node = node->Next) {
        int32_t takes = 0, leaves = 1;
        if (node->Kind == ikOperator) {
            takes = 2;
        } else if (node->Kind == ikFunction) {
            const TFunction* f = evaluator.Functions().Items(node->Index);
            if (!f || f->ParamCount() < 0 || f->ParamCount() > 4)
                return false;
            takes = f->ParamCount();
        } else if (node->Kind == ikLocalFunction) {
            return false;
        }
        if (depth < takes)
            return false;
        depth += leaves - takes;
    }
    return depth == 1;
}

// Builds the steps of one program: the equation's own list, with each call of
// an equation that calls no other one inlined as the binding of its parameters
// followed by its list. The result, the parameter values left behind and the
// order of all operations are those of a call; only the dispatch is saved.
class TProgramBuilder {
public:
    TProgramBuilder(TProgram& program, const TkvMathEvaluator& evaluator) : FProgram(program), FEvaluator(evaluator)
    {
        FProgram.Steps.clear();
        FProgram.Literals.clear();
    }

    void Body(TEquation& equation)
    {
        for (const TInstruction* node = equation.First(); node; node = node->Next) {
            if (node->Kind == ikLocalFunction) {
                TEquation& callee = Resolve(FEvaluator.Equations(), node->Index);
                if (Inlinable(callee)) {
                    Inline(callee);
                    continue;
                }
            }
            Append(Translate(equation, *node));
        }
    }

    int32_t Deepest() const { return FDeepest; }

private:
    bool Inlinable(const TEquation& callee) const
    {
        return callee.Built() && callee.Status() == scOk && LeavesOneValue(callee, FEvaluator);
    }

    void Inline(TEquation& callee)
    {
        TConstants& parameters = callee.Locals();
        for (int32_t k = parameters.Count() - 1; k >= 0; --k) {
            TStep bind{};
            bind.Op = TOpcode::Bind;
            bind.Target = &parameters.Items(k)->Value();
            Append(bind);
        }
        Body(callee);
    }

    void Append(const TStep& step)
    {
        if (FDepth < StackNeed(step))
            Stale(); // a callee's parameter count changed since this list was compiled
        FDepth += StackEffect(step);
        FDeepest = std::max(FDeepest, FDepth);
        FProgram.Steps.push_back(step);
    }

    TStep Literal(TComplex value)
    {
        FProgram.Literals.push_back(value);
        return PushStep(FProgram.Literals.back());
    }

    TStep Translate(TEquation& equation, const TInstruction& node)
    {
        switch (node.Kind) {
        case ikRealNumber:
            return Literal(Complex(node.Value, 0.0L));
        case ikImaginaryNumber:
            return Literal(Complex(0.0L, node.Value));
        case ikOperator:
            return OperatorStep(Resolve(FEvaluator.Operators(), node.Index));
        case ikConstant:
            return PushStep(Resolve(FEvaluator.Constants(), node.Index).Value());
        case ikVariable: {
            const TVariable& v = Resolve(FEvaluator.Variables(), node.Index);
            TStep s{};
            s.Op = TOpcode::Push;
            s.A = TOperand{v.RealPart() ? v.RealPart() : &Zero, v.ImagPart() ? v.ImagPart() : &Zero};
            return s;
        }
        case ikLocalVariable:
            return PushStep(Resolve(equation.Locals(), node.Index).Value());
        case ikFunction:
            return FunctionStep(Resolve(FEvaluator.Functions(), node.Index));
        case ikLocalFunction: {
            TEquation& callee = Resolve(FEvaluator.Equations(), node.Index);
            TStep s{};
            s.Op = TOpcode::CallEquation;
            s.Count = callee.Locals().Count();
            s.Callee = &callee;
            return s;
        }
        default:
            Stale();
        }
    }

    TProgram& FProgram;
    const TkvMathEvaluator& FEvaluator;
    int32_t FDepth = 0;
    int32_t FDeepest = 0;
};

// The form of a binary step with one or two operands fused in.
TOpcode Fused(TOpcode binary, int operands) { return static_cast<TOpcode>(static_cast<int>(binary) + operands); }

// Folds operands into the step that consumes them: "a b op" becomes one step
// that pushes the result, "op b" after a computed value one that works in
// place, and "a F" for a one-argument function one that pushes F(a). Most
// code then needs about half the dispatches and stack traffic.
void FuseOperands(std::vector<TStep>& steps)
{
    std::size_t out = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        TStep step = steps[i];
        const auto next = [&](std::size_t k) { return i + k < steps.size() ? steps[i + k].Op : TOpcode::Skip; };
        if (step.Op == TOpcode::Push && next(1) == TOpcode::Push && IsBinary(next(2))) {
            TStep fused = steps[i + 2];
            fused.Op = Fused(fused.Op, 2);
            fused.A = step.A;
            fused.B = steps[i + 1].A;
            step = fused;
            i += 2;
        } else if (step.Op == TOpcode::Push && IsBinary(next(1))) {
            TStep fused = steps[i + 1];
            fused.Op = Fused(fused.Op, 1);
            fused.A = step.A;
            step = fused;
            i += 1;
        } else if (step.Op == TOpcode::Push && next(1) == TOpcode::Call1) {
            TStep fused = steps[i + 1];
            fused.Op = TOpcode::CallOperand1;
            fused.A = step.A;
            step = fused;
            i += 1;
        }
        steps[out++] = step;
    }
    steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(out), steps.end());
}

} // namespace

void TLinker::Link(TEquation& equation)
{
    const TkvMathEvaluator& evaluator = *equation.Evaluator();
    TProgram& program = equation.FProgram;
    TProgramBuilder builder(program, evaluator);
    builder.Body(equation);
    FuseOperands(program.Steps);
    program.Stack.assign(static_cast<std::size_t>(builder.Deepest()) + 1, Complex(0.0L, 0.0L));
    program.Revision = evaluator.CodeRevision();
}
