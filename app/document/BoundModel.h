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

    TMathModel Document;
    TkvMathEvaluator Evaluator;
};

} // namespace kv
