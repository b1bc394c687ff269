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

// Values a step leaves on the stack, less those it takes.
int32_t StackEffect(const TStep& s)
{
    switch (s.Op) {
    case TOpcode::Literal:
    case TOpcode::Load:
    case TOpcode::LoadVariable:
    case TOpcode::Call0:
        return 1;
    case TOpcode::Add:
    case TOpcode::Subtract:
    case TOpcode::Multiply:
    case TOpcode::Divide:
    case TOpcode::Operator:
    case TOpcode::Call2:
        return -1;
    case TOpcode::Call3:
        return -2;
    case TOpcode::Call4:
        return -3;
    case TOpcode::CallEquation:
        return 1 - s.Count;
    default:
        return 0;
    }
}

// Values a step needs on the stack before it runs.
int32_t StackNeed(const TStep& s)
{
    switch (s.Op) {
    case TOpcode::Negate:
    case TOpcode::Call1:
        return 1;
    case TOpcode::Call3:
        return 3;
    case TOpcode::Call4:
        return 4;
    case TOpcode::CallEquation:
        return s.Count;
    case TOpcode::Literal:
    case TOpcode::Load:
    case TOpcode::LoadVariable:
    case TOpcode::Call0:
    case TOpcode::Skip:
        return 0;
    default:
        return 2;
    }
}

TStep Translate(TEquation& equation, const TkvMathEvaluator& evaluator, const TInstruction& node)
{
    TStep s{};
    switch (node.Kind) {
    case ikRealNumber:
        s.Op = TOpcode::Literal;
        s.Literal = Complex(node.Value, 0.0L);
        return s;
    case ikImaginaryNumber:
        s.Op = TOpcode::Literal;
        s.Literal = Complex(0.0L, node.Value);
        return s;
    case ikOperator:
        return OperatorStep(Resolve(evaluator.Operators(), node.Index));
    case ikConstant:
        s.Op = TOpcode::Load;
        s.Value = &Resolve(evaluator.Constants(), node.Index).Value();
        return s;
    case ikVariable: {
        const TVariable& v = Resolve(evaluator.Variables(), node.Index);
        s.Op = TOpcode::LoadVariable;
        s.Var.Re = v.RealPart() ? v.RealPart() : &Zero;
        s.Var.Im = v.ImagPart() ? v.ImagPart() : &Zero;
        return s;
    }
    case ikLocalVariable:
        s.Op = TOpcode::Load;
        s.Value = &Resolve(equation.Locals(), node.Index).Value();
        return s;
    case ikFunction:
        return FunctionStep(Resolve(evaluator.Functions(), node.Index));
    case ikLocalFunction: {
        TEquation& callee = Resolve(evaluator.Equations(), node.Index);
        s.Op = TOpcode::CallEquation;
        s.Count = callee.Locals().Count();
        s.Callee = &callee;
        return s;
    }
    default:
        Stale();
    }
}

bool IsArithmetic(TOpcode op)
{
    return op == TOpcode::Add || op == TOpcode::Subtract || op == TOpcode::Multiply || op == TOpcode::Divide;
}

// The fused form of an arithmetic step whose right operand comes from `operand`.
TOpcode Fused(TOpcode arithmetic, TOpcode operand)
{
    const int offset = static_cast<int>(arithmetic) - static_cast<int>(TOpcode::Add);
    const TOpcode first = operand == TOpcode::LoadVariable ? TOpcode::AddVariable : TOpcode::AddLoad;
    return static_cast<TOpcode>(static_cast<int>(first) + offset);
}

// Folds each operand step into the arithmetic step that follows it, halving the
// dispatches of typical code. The stack depth found before stays an upper bound.
void FuseOperands(TProgram& program)
{
    std::vector<TStep>& steps = program.Steps;
    program.Literals.clear();
    program.Literals.reserve(steps.size()); // literals are referred to by address
    std::size_t out = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        TStep step = steps[i];
        const bool operand =
            step.Op == TOpcode::Literal || step.Op == TOpcode::Load || step.Op == TOpcode::LoadVariable;
        if (operand && i + 1 < steps.size() && IsArithmetic(steps[i + 1].Op)) {
            if (step.Op == TOpcode::Literal) {
                program.Literals.push_back(step.Literal);
                step.Value = &program.Literals.back();
                step.Op = TOpcode::Load;
            }
            step.Op = Fused(steps[++i].Op, step.Op);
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
    program.Steps.clear();
    int32_t depth = 0, deepest = 0;
    for (const TInstruction* node = equation.First(); node; node = node->Next) {
        const TStep step = Translate(equation, evaluator, *node);
        if (depth < StackNeed(step))
            Stale(); // a callee's parameter count changed since this list was compiled
        depth += StackEffect(step);
        deepest = std::max(deepest, depth);
        program.Steps.push_back(step);
    }
    FuseOperands(program);
    program.Stack.assign(static_cast<std::size_t>(deepest) + 1, Complex(0.0L, 0.0L));
    program.Revision = evaluator.CodeRevision();
}
