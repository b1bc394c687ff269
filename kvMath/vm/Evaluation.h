#pragma once

#include "kvMath/core/Exception.h"
#include "kvMath/evaluator/Evaluator.h"

namespace kv {

// What the evaluation protocol (Evaluation.cpp) shares with the calls and the
// interpreters: how a run stops, and the question to the host's cancellation
// hook.

// Thrown inside an unchecked run that must not go on: a fault is already
// flagged, and what comes next (a message to the user) must not happen twice.
struct TFaultFlagged {};

// Errors after which no second run follows: the model is gone, or the host
// asked to stop.
class EEvaluationEnded : public EkvMathEvaluatorError {
public:
    using EkvMathEvaluatorError::EkvMathEvaluatorError;
};

// Ends the evaluation whose model host code changed, touching nothing of it.
[[noreturn]] void ModelChanged();

// Asks the host's cancellation hook; flags its own arithmetic raised are not
// the evaluation's. The hook may evaluate equations of the model: those
// evaluations are nested ones and do not ask it again.
[[gnu::noinline]] void AskToCancel(const TkvMathEvaluator& evaluator);

inline void Poll(const TkvMathEvaluator& evaluator)
{
    if (evaluator.OnCancelQuery)
        AskToCancel(evaluator);
}

} // namespace kv
