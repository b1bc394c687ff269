/*
 * Builds a host's lines into an evaluator's equation list in order, so that each line can use
 * those built before it. FailingLines continues on the list RebuildEquations left behind, and
 * relies on it being unchanged.
 */
#include "kvMath/model/Rebuild.h"

#include "kvMath/core/Strings.h"
#include "kvMath/evaluator/Evaluator.h"

namespace kv {

TRebuildResult RebuildEquations(TkvMathEvaluator& evaluator, const TStrings& lines, const TLineStep& afterLine)
{
    evaluator.Equations().Clear();
    for (int i = 0; i < lines.Count(); ++i) {
        TEquation* equation = evaluator.Equations().Add(lines.Strings(i));
        if (!equation->Build())
            return TRebuildResult{i + 1, equation->Position()};
        if (afterLine)
            afterLine();
    }
    return TRebuildResult{};
}

std::vector<TLineError> FailingLines(TkvMathEvaluator& evaluator, const TStrings& lines, const TRebuildResult& rebuilt,
                                    const TLineStep& afterLine)
{
    if (rebuilt.Ok())
        return {};
    TEquations& equations = evaluator.Equations();
    const int kept = equations.Count();
    std::vector<TLineError> failures{{rebuilt.ErrorLine, rebuilt.ErrorColumn, equations.Items(kept - 1)->Message()}};
    for (int i = rebuilt.ErrorLine; i < lines.Count(); ++i) {
        TEquation* equation = equations.Add(lines.Strings(i));
        if (afterLine)
            afterLine();
        if (equation->Build())
            continue;
        failures.push_back({i + 1, equation->Position(), equation->Message()});
        delete equation;
    }
    // Each deleted equation removes itself from the list, so Count() falls until the rebuild's own
    // equations remain.
    while (equations.Count() > kept)
        delete equations.Items(equations.Count() - 1);
    return failures;
}

} // namespace kv
