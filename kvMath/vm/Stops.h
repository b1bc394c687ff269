#pragma once

// How a run stops before its last step, for the evaluation protocol, the
// calls and the interpreters alike: a fault already flagged, the model
// changed under it, the host's cancellation hook asked to stop.
#include "kvMath/context/Context.h"
#include "kvMath/core/Exception.h"

namespace kv {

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
[[gnu::noinline]] void AskToCancel(const TContext& context);

inline void Poll(const TContext& context)
{
    if (context.CancelQuery())
        AskToCancel(context);
}

} // namespace kv
