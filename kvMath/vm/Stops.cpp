#include "kvMath/vm/Stops.h"

#include "kvMath/vm/EvaluationState.h"

namespace kv {

namespace {

// While the host's cancellation hook runs, the evaluations it starts are
// nested ones (they keep the interrupted one's flags, draws and values aside).
class TAskingToCancel {
public:
    TAskingToCancel()
    {
        EvaluationState.AskingToCancel = true;
        ++EvaluationState.Depth;
    }
    ~TAskingToCancel()
    {
        EvaluationState.AskingToCancel = false;
        --EvaluationState.Depth;
    }
    TAskingToCancel(const TAskingToCancel&) = delete;
    TAskingToCancel& operator=(const TAskingToCancel&) = delete;
};

} // namespace

void ModelChanged()
{
    Abandon();
    throw EEvaluationEnded("The model changed during its evaluation");
}

void AskToCancel(const TContext& context)
{
    if (EvaluationState.AskingToCancel)
        return;
    const bool clean = !Fpu::Pending();
    const uint64_t revision = context.CodeRevision();
    bool cancel;
    {
        TAskingToCancel asking;
        cancel = context.CancelQuery()();
    }
    if (context.CodeRevision() != revision)
        ModelChanged();
    if (clean)
        Fpu::ClearIfSet();
    if (cancel)
        throw EEvaluationEnded("The evaluation was cancelled");
}

} // namespace kv
