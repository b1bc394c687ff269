// Calls of equations: the message of one that failed to build, and the values
// a run caches.
#include "kvMath/vm/Calls.h"

#include <string>

namespace kv {

bool CachedValue(TProgram* program, bool real, TComplex& value, bool& exact)
{
    if (!program || program->CachedRun != EvaluationState.Run || !(program->CachedExact || real))
        return false;
    for (std::size_t i = 0; i < program->BoundParameters.size(); ++i)
        *program->BoundParameters[i] = program->BoundValues[i];
    value = program->Cached;
    exact = program->CachedExact;
    return true;
}

void Cache(TProgram& program, const TComplex& value, bool exact)
{
    program.CachedRun = EvaluationState.Run;
    program.Cached = value;
    program.CachedExact = exact;
    for (std::size_t i = 0; i < program.BoundParameters.size(); ++i)
        program.BoundValues[i] = *program.BoundParameters[i];
}

void TooDeep() { throw EkvMathEvaluatorError("Equation calls are nested too deeply"); }

void Stale() { throw EkvMathEvaluatorError("The model changed after this equation was built; build it again"); }

template <bool Checked>
void Machine::Unbuilt(TEquation& equation)
{
    TEvaluationState& state = EvaluationState;
    if (!Checked && Fpu::Pending())
        throw TFaultFlagged();
    if (Checked && state.MessagesToSkip > 0) {
        --state.MessagesToSkip; // the first run showed it
        return;
    }
    const TContext* context = ContextOf(equation);
    if (!context)
        return;
    const uint64_t revision = context->CodeRevision();
    const std::string message = equation.Message(); // the hook may destroy the equation
    try {
        context->ShowMessage(&equation, message);
    } catch (...) {
        if (context->CodeRevision() != revision)
            Abandon();
        throw;
    }
    Fpu::ClearIfSet(); // flags were clear before: these are the hook's own (a window's arithmetic)
    if (!Checked)
        ++state.MessagesShown;
    if (context->CodeRevision() != revision)
        ModelChanged();
}

template void Machine::Unbuilt<false>(TEquation&);
template void Machine::Unbuilt<true>(TEquation&);

} // namespace kv
