#pragma once

// The parts of calls that the protocol's first run and the interpreters take
// inline: entering an equation, binding its parameters, running it, and the
// values cached within a run. The rest is in Calls.cpp.
#include "kvMath/equation/Equation.h"
#include "kvMath/evaluator/Evaluator.h"
#include "kvMath/vm/EvaluationState.h"
#include "kvMath/vm/Evaluation.h"
#include "kvMath/vm/Linker.h"
#include "kvMath/vm/Machine.h"
#include "kvMath/vm/Program.h"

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

// A built-in on a real argument whose imaginary zero has the given sign,
// where it has no signed real form: its complex routine's real part and the
// sign of its imaginary zero; NotReal where that value is not finite and
// real. The real interpreter's and the generated code's.
long double SignedByComplexRoutine(long double x, unsigned& sign, int32_t builtin);

// The value this run cached in an equation's program (one without
// parameters): from its complex program, or, where a real program asks, from
// either.
bool CachedValue(TProgram* program, bool real, TComplex& value, bool& exact);
void Cache(TProgram& program, const TComplex& value, bool exact);

[[noreturn]] void Stale();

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

// The equation's program where it is built without error and linked at the
// present revision: what an evaluation may run without entering it.
[[gnu::always_inline]] inline TProgram* TMachine::Linked(TEquation& equation)
{
    TProgram* program = equation.FProgram.get();
    const TkvMathEvaluator* evaluator = equation.Evaluator();
    if (program && evaluator && equation.Built() && equation.Status() == scOk &&
        program->Revision == evaluator->CodeRevision())
        return program;
    return nullptr;
}

// Builds an equation never built, shows the message of one that failed
// (nullptr), refuses a cycle and a nesting too deep, and links again after a
// change of the model.
template <bool Checked>
[[gnu::always_inline]] inline TProgram* TMachine::Enter(TEquation& equation)
{
    if (!equation.Built())
        equation.Build();
    if (equation.Status() != scOk) {
        Unbuilt<Checked>(equation);
        return nullptr;
    }
    const TkvMathEvaluator* evaluator = equation.Evaluator();
    if (!evaluator)
        throw EkvMathEvaluatorError("The equation belongs to no evaluator");
    Poll(*evaluator);
    TProgram* program = equation.FProgram.get();
    if (program && program->Running == EvaluationState.Generation)
        throw EkvMathEvaluatorError("Equations call each other in a cycle");
    if (EvaluationState.Depth >= MaxCallDepth)
        throw EkvMathEvaluatorError("Equation calls are nested too deeply");
    if (!program || program->Revision != evaluator->CodeRevision()) {
        program = TLinker::Current(equation);
        if (!program)
            Stale();
    }
    return program;
}

[[gnu::always_inline]] inline void TMachine::BindParameters(TEquation& equation, const TComplex* args,
                                                             std::size_t count)
{
    TConstants& locals = equation.FLocals;
    for (int32_t i = 0; i < locals.Count(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        locals.Items(i)->Value() = at < count ? args[at] : Complex(0.0L, 0.0L);
    }
}

template <bool Checked>
[[gnu::always_inline]] inline TComplex TMachine::Activate(TEquation& equation, TProgram& program,
                                                          const TComplex* args, std::size_t count)
{
    BindParameters(equation, args, count);
    TActivation active(program);
    if constexpr (!Checked) {
        return Execute<false>(program);
    } else {
        try {
            return Execute<true>(program);
        } catch (const EEvaluationEnded&) {
            throw;
        } catch (const EkvMathEvaluatorError&) {
            if (Fpu::Pending())
                return Complex(0.0L, 0.0L); // the step faulted before it refused its operand
            throw;
        }
    }
}

// An unchecked activation that takes the equation's real program where it has
// one and its inputs are finite and real; the complex program where not, or
// from the start where the real one stops. exact: the complex program ran.
// realPartOnly: the caller reads the real part alone, so a real program need
// not follow signs for its result's imaginary part.
[[gnu::always_inline]] inline TComplex TMachine::ActivateReal(TEquation& equation, TProgram& program,
                                                              const TComplex* args, std::size_t count, bool& exact,
                                                              bool realPartOnly)
{
    BindParameters(equation, args, count);
    TActivation active(program);
    long double real = NotReal;
    if (program.Real && ArgumentsReal(args, count, equation.FLocals.Count())) {
        // Code that computes callees in place counts no depth of calls: it
        // runs only for the outermost evaluation.
        if (const TGeneratedCode& code = program.RealCodeFor(realPartOnly); code && !program.CallsEquations)
            real = code();
        else if (InputsReal(program))
            real = program.FollowsSigns(realPartOnly) ? ExecuteReal<true>(program) : ExecuteReal<false>(program);
    }
    exact = real != real;
    return exact ? Execute<false>(program) : Complex(real, program.RealImaginary);
}

// The machine code of a program without parameters, and its complex program
// where that gives NaN. Nothing the code runs enters the machine again (it
// computes the equations it calls in place, calls no routine of the host's,
// not the cancellation hook), so it needs no running mark.
[[gnu::always_inline]] inline TComplex TMachine::ActivateGenerated(TProgram& program, const TGeneratedCode& code)
{
    const long double real = code();
    if (real == real)
        return Complex(real, program.RealImaginary);
    TActivation active(program);
    return Execute<false>(program);
}

// A call of an equation without parameters whose value cannot change within
// a run: the first call computes it, the others reuse it.
template <bool Checked>
inline TComplex TMachine::CallCached(TEquation& callee)
{
    TComplex value;
    bool exact;
    if (CachedValue(callee.FProgram.get(), false, value, exact))
        return value;
    value = Run<Checked>(callee, nullptr, 0);
    Cache(*callee.FProgram, value, true);
    return value;
}

} // namespace kv
