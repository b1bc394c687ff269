#pragma once

// Entering an equation: building one never built, showing the message of one
// that failed, refusing a cycle and a nesting too deep, linking again after a
// change of the model, binding its parameters and marking it running; and
// the values a run caches. Taken inline by the protocol's first run and the
// interpreters (Interpreter.h), which run what is entered; the rest is in
// Calls.cpp.
#include "kvMath/context/Context.h"
#include "kvMath/equation/Equation.h"
#include "kvMath/vm/EvaluationState.h"
#include "kvMath/vm/Linker.h"
#include "kvMath/vm/Program.h"
#include "kvMath/vm/Stops.h"

#include <algorithm>
#include <cstring>

namespace kv {

// What a value held for the host is, read from the bits of the x87 format
// (an exponent of all ones is an infinity or a NaN; the integer bit, bit 63,
// is set exactly where the exponent is not zero, or the encoding is one the
// unit does not produce: a pseudo-denormal, an unnormal).
inline uint16_t SignExponent(const long double& v)
{
    uint16_t word;
    std::memcpy(&word, reinterpret_cast<const char*>(&v) + 8, sizeof word);
    return word;
}

inline uint64_t Mantissa(const long double& v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

inline bool IsFinite(const long double& v) { return (SignExponent(v) & 0x7FFFu) != 0x7FFFu; }
// A host's double, from its bits: the conversion to extended, which the
// load makes, would flag the invalid operation of a signalling NaN.
inline bool IsFinite(const double& v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return ((bits >> 52) & 0x7FFu) != 0x7FFu;
}

// 1 where the integer bit disagrees with the exponent.
inline unsigned Misencoded(const long double& v)
{
    return static_cast<unsigned>(Mantissa(v) >> 63) ^ static_cast<unsigned>((SignExponent(v) & 0x7FFFu) != 0);
}

inline bool IsFiniteValid(const long double& v) { return IsFinite(v) && !Misencoded(v); }
inline bool IsZero(const long double& v) { return Mantissa(v) == 0 && (SignExponent(v) & 0x7FFFu) == 0; }
inline bool IsFiniteReal(const TComplex& v) { return IsFinite(v.Real) && IsZero(v.Imag); }
inline bool IsPlusZero(const long double& v) { return Mantissa(v) == 0 && SignExponent(v) == 0; }

// The host's variables and constants that a real program reads: finite real
// parts (an infinity, say, would make the complex program's 0·inf an invalid
// operation that the real one does not compute) in encodings the unit
// produces (it treats the others differently by instruction, so the complex
// program runs), and imaginary parts +0.
inline bool InputsReal(const TProgram& program)
{
    // Bit 15 set by an exponent of all ones (exponent + 1), or by an integer
    // bit (bit 15 of the word) that differs from bit 15 of exponent + 0x7FFF,
    // which is set where the exponent is not zero.
    uint32_t refused = 0;
    for (const long double* re : program.RealInputs) {
        uint32_t word; // the top 16 bits of the mantissa, then the sign and exponent
        std::memcpy(&word, reinterpret_cast<const char*>(re) + 6, sizeof word);
        const uint32_t exponent = (word >> 16) & 0x7FFFu;
        refused |= (exponent + 1u) | ((exponent + 0x7FFFu) ^ word);
    }
    uint64_t imaginary = 0;
    for (const long double* im : program.ImaginaryInputs)
        imaginary |= Mantissa(*im) | SignExponent(*im);
    return !(refused & 0x8000u) && imaginary == 0;
}

// The arguments bound to an equation's own parameters (missing ones are 0):
// finite real parts and imaginary parts +0, as the linker takes them.
inline bool ArgumentsReal(const TComplex* args, std::size_t count, int32_t parameters)
{
    const std::size_t bound = std::min(count, static_cast<std::size_t>(std::max(parameters, 0)));
    for (std::size_t i = 0; i < bound; ++i) {
        if (!IsFiniteValid(args[i].Real) || !IsPlusZero(args[i].Imag))
            return false;
    }
    return true;
}

// The value this run cached in an equation's program for these arguments
// (missing ones are 0, as they are bound): from its complex program, or,
// where a real program asks, from either.
bool CachedValue(TProgram* program, const TComplex* args, std::size_t count, bool real, TComplex& value,
                 bool& exact);
void Cache(TProgram& program, const TComplex* args, std::size_t count, const TComplex& value, bool exact);

[[noreturn]] void Stale();
[[noreturn]] void TooDeep();

// Marks a program running for the thread's evaluation, so that a second entry
// is seen as a cycle, and counts the depth of calls.
class TActivation {
public:
    explicit TActivation(TProgram& program) : FProgram(program)
    {
        FProgram.Running = EvaluationState.Generation;
        ++EvaluationState.Depth;
    }
    ~TActivation()
    {
        if (!EvaluationState.Abandoned)
            FProgram.Running = 0;
        --EvaluationState.Depth;
    }
    TActivation(const TActivation&) = delete;
    TActivation& operator=(const TActivation&) = delete;

private:
    TProgram& FProgram;
};

namespace Machine {

// The equation's program where it is built without error and linked at the
// present revision: what an evaluation may run without entering it.
[[gnu::always_inline]] inline TProgram* Linked(TEquation& equation)
{
    TProgram* program = equation.Program();
    const TContext* context = ContextOf(equation);
    if (program && context && equation.Built() && equation.Status() == scOk &&
        program->Revision == context->CodeRevision())
        return program;
    return nullptr;
}

// Shows the message of an equation that failed to build (the unchecked run
// stops instead where a fault is flagged already; the checked run does not
// show again what the unchecked one showed).
template <bool Checked>
void Unbuilt(TEquation& equation);

// Builds an equation never built, shows the message of one that failed
// (nullptr), refuses a cycle and a nesting too deep, and links again after a
// change of the model.
template <bool Checked>
[[gnu::always_inline]] inline TProgram* Enter(TEquation& equation)
{
    if (!equation.Built())
        equation.Build();
    if (equation.Status() != scOk) {
        Unbuilt<Checked>(equation);
        return nullptr;
    }
    const TContext* context = ContextOf(equation);
    if (!context)
        throw EkvMathEvaluatorError("The equation belongs to no evaluator");
    Poll(*context);
    TProgram* program = equation.Program();
    if (program && program->Running == EvaluationState.Generation)
        throw EkvMathEvaluatorError("Equations call each other in a cycle");
    if (EvaluationState.Depth >= MaxCallDepth)
        TooDeep();
    if (!program || program->Revision != context->CodeRevision()) {
        program = Linker::Current(equation);
        if (!program)
            Stale();
    }
    if (EvaluationState.Depth + program->Depth > MaxCallDepth)
        TooDeep(); // known as it was linked: fails at once, not at the bottom of the calls
    return program;
}

[[gnu::always_inline]] inline void BindParameters(TEquation& equation, const TComplex* args, std::size_t count)
{
    TConstants& locals = equation.Locals();
    for (int32_t i = 0; i < locals.Count(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        locals.Items(i)->Value() = at < count ? args[at] : Complex(0.0L, 0.0L);
    }
}

} // namespace Machine

} // namespace kv
