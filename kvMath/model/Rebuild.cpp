#include "kvMath/model/Rebuild.h"

#include "kvMath/core/Strings.h"
#include "kvMath/evaluator/Evaluator.h"

TRebuildResult RebuildEquations(TkvMathEvaluator& evaluator, const TStrings& lines)
{
    evaluator.Equations().Clear();
    for (int i = 0; i < lines.Count(); ++i) {
        TEquation* equation = evaluator.Equations().Add(lines.Strings(i));
        if (!equation->Build())
            return TRebuildResult{i + 1, equation->Position()};
    }
    return TRebuildResult{};
}
