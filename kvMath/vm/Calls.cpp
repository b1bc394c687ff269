// Calls of equations: the message of one that failed to build, and the values
// a run caches.
#include "kvMath/vm/Calls.h"

#include <cstring>
#include <string>

namespace kv {

namespace {

// The i-th argument as it is bound.
TComplex Argument(const TComplex* args, std::size_t count, std::size_t i)
{
    return i < count ? args[i] : Complex(0.0L, 0.0L);
}

// Both parts bit for bit: the signs of zeros and the payloads of NaNs count.
bool SameBits(const TComplex& a, const TComplex& b)
{
    return std::memcmp(&a.Real, &b.Real, 10) == 0 && std::memcmp(&a.Imag, &b.Imag, 10) == 0;
}

} // namespace

bool CachedValue(TProgram* program, const TComplex* args, std::size_t count, bool real, TComplex& value,
                 bool& exact)
{
    if (!program || !program->Reusable || program->CachedRun != EvaluationState.Run ||
        !(program->CachedExact || real))
        return false;
    for (std::size_t i = 0; i < program->CachedArguments.size(); ++i) {
        if (!SameBits(program->CachedArguments[i], Argument(args, count, i)))
            return false;
    }
    for (std::size_t i = 0; i < program->BoundParameters.size(); ++i)
        *program->BoundParameters[i] = program->BoundValues[i];
    value = program->Cached;
    exact = program->CachedExact;
    return true;
}

void Cache(TProgram& program, const TComplex* args, std::size_t count, const TComplex& value, bool exact)
{
    if (!program.Reusable)
        return;
    program.CachedRun = EvaluationState.Run;
    program.Cached = value;
    program.CachedExact = exact;
    for (std::size_t i = 0; i < program.CachedArguments.size(); ++i)
        program.CachedArguments[i] = Argument(args, count, i);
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
