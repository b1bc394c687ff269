// Calls of equations: entering one (Calls.h), running it on either program,
// the message of one that failed to build, and the values a run caches.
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

void Stale() { throw EkvMathEvaluatorError("The model changed after this equation was built; build it again"); }

template <bool Checked>
void TMachine::Unbuilt(TEquation& equation)
{
    TEvaluationState& state = EvaluationState;
    if (!Checked && Fpu::Pending())
        throw TFaultFlagged();
    if (Checked && state.MessagesToSkip > 0) {
        --state.MessagesToSkip; // the first run showed it
        return;
    }
    TkvMathEvaluator* evaluator = equation.Evaluator();
    if (!evaluator)
        return;
    const uint64_t revision = evaluator->CodeRevision();
    const std::string message = equation.Message(); // the hook may destroy the equation
    try {
        evaluator->ShowMessage(&equation, message);
    } catch (...) {
        if (evaluator->CodeRevision() != revision)
            Abandon();
        throw;
    }
    Fpu::ClearIfSet(); // flags were clear before: these are the hook's own (a window's arithmetic)
    if (!Checked)
        ++state.MessagesShown;
    if (evaluator->CodeRevision() != revision)
        ModelChanged();
}

template void TMachine::Unbuilt<false>(TEquation&);
template void TMachine::Unbuilt<true>(TEquation&);

template <bool Checked>
TComplex TMachine::Run(TEquation& equation, const TComplex* args, std::size_t count)
{
    TProgram* program = Enter<Checked>(equation);
    return program ? Activate<Checked>(equation, *program, args, count) : Complex(0.0L, 0.0L);
}

template TComplex TMachine::Run<false>(TEquation&, const TComplex*, std::size_t);
template TComplex TMachine::Run<true>(TEquation&, const TComplex*, std::size_t);

TComplex TMachine::RunReal(TEquation& equation, const TComplex* args, std::size_t count, bool& exact)
{
    TProgram* program = Enter<false>(equation);
    exact = true;
    return program ? ActivateReal(equation, *program, args, count, exact) : Complex(0.0L, 0.0L);
}

// A call of an equation from a real program, its value cached where the step
// says. exact: the callee's complex program ran.
TComplex TMachine::CallFromReal(const TStep& s, const TComplex* args, std::size_t count, bool& exact)
{
    TComplex value;
    if (s.Cached && CachedValue(s.Callee->FProgram.get(), true, value, exact))
        return value;
    value = RunReal(*s.Callee, args, count, exact);
    if (s.Cached)
        Cache(*s.Callee->FProgram, value, exact);
    return value;
}

} // namespace kv
