#pragma once

#include "app/document/MathModel.h"
#include "kvMath/evaluator/Evaluator.h"

namespace kv {

// The variable that reads the plot's counter (a fixed name: model texts use it).
constexpr const char* CounterVariable = "C";

// A document and the evaluator that computes it, bound once: the counter C,
// then each saved setting's variable in file order (C_start, C_end, C_resol,
// X_start, X_end, Y_start, Y_end), real storage only, read live at every
// evaluation. The document is declared first so that it outlives the
// evaluator's variables, which point into it; neither may move, so the pair
// is neither copied nor moved.
class TBoundModel {
public:
    TBoundModel();
    TBoundModel(const TBoundModel&) = delete;
    TBoundModel& operator=(const TBoundModel&) = delete;

    // Takes the settings, the equations' texts (unbuilt), the syntax
    // characters and the evaluation paths of an evaluator bound to a document
    // as this pair is: a twin that computes the same values on another thread.
    void CopyFrom(const TkvMathEvaluator& evaluator, const TMathModel& document);

    TMathModel Document;
    TkvMathEvaluator Evaluator;
};

// Whether the evaluator holds exactly what a bound model's holds, the built-in
// registries and the document's variables, and no hook that changes how a
// text builds: then a TBoundModel copied from it computes what it computes.
bool BoundAsTwin(const TkvMathEvaluator& evaluator, const TMathModel& document);

} // namespace kv
