// TEquation::Build is defined here, beside the compiler it runs, so that the
// equation's own folder depends on nothing below it.
#include "kvMath/compiler/Compiler.h"
#include "kvMath/equation/Equation.h"
#include "kvMath/evaluator/Evaluator.h"
#include "kvMath/vm/Linker.h"

namespace kv {

bool TEquation::Build()
{
    Clear();
    FStatus = scOk;
    if (!FText.empty()) {
        FCharClasses.clear();
        TCompiler(*this).Run();
    }
    FMessage = StatusMessage(FStatus);
    FBuilt = true;
    TkvMathEvaluator* evaluator = Evaluator();
    if (!evaluator)
        return FStatus == scOk;
    evaluator->NoteBuild();
    if (FStatus == scOk)
        TLinker::Link(*this); // here rather than at the first evaluation, which must not allocate
    return FStatus == scOk;
}

} // namespace kv
