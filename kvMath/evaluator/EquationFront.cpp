// The front of the pipeline, at the top of the core: an equation's build
// compiles its text against its evaluator's context and links the compiled
// form into a program; its evaluation runs the program on the machine.
#include "kvMath/compiler/Compiler.h"
#include "kvMath/equation/Equation.h"
#include "kvMath/evaluator/EvaluatorContext.h"
#include "kvMath/vm/Linker.h"
#include "kvMath/vm/Machine.h"

namespace kv {

bool TEquation::Build()
{
    Clear();
    FForm.Status = scOk;
    TContext* context = ContextOf(*this);
    if (!FText.empty() || FKind == ekExpression) { // an empty line is a blank one; an empty expression is incomplete
        FForm.CharClasses.clear();
        const std::string name =
            Compile(FText, context ? context->Syntax() : DefaultSyntax, context, this, FForm, FKind);
        if (FForm.Status == scOk)
            SetItemName(name);
    }
    FMessage = StatusMessage(FForm.Status);
    FBuilt = true;
    if (!context)
        return FForm.Status == scOk;
    if (FKind == ekLine) // nothing calls a bare expression: what the others linked stands
        context->NoteBuild();
    if (FForm.Status == scOk)
        Linker::Link(*this); // here rather than at the first evaluation, which must not allocate
    return FForm.Status == scOk;
}

// The machine code of an equation that needs nothing else runs first, in the
// caller's frame: a short evaluation costs little more than its arithmetic.
TComplex TEquation::Evaluate(std::span<const TComplex> args)
{
    using namespace Machine;
    TComplex result;
    if (!args.empty())
        result = Protocol(*this, args, false);
    else if (const auto straight = Straight(*this, false, result); straight != TStraight::Done)
        result = Protocol(*this, {}, false, straight);
    return result;
}

long double TEquation::EvaluateReal()
{
    using namespace Machine;
    TComplex result;
    if (const auto straight = Straight(*this, true, result); straight != TStraight::Done)
        result = Protocol(*this, {}, true, straight);
    return result.Real;
}

} // namespace kv
