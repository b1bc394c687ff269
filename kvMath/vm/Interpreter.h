#pragma once

// Running an entered equation: its activation (parameters bound, running mark
// set) on the complex program, the real one or its machine code, the two
// interpreters (Interpreter.cpp), and the calls of equations that their steps
// make. The parts the protocol's first run and the interpreters take inline
// are here.
#include "kvMath/core/Complex.h"
#include "kvMath/equation/Equation.h"
#include "kvMath/vm/Calls.h"
#include "kvMath/vm/Program.h"

#include <cstddef>
#include <cstdint>

namespace kv {

// A built-in on a real argument whose imaginary zero has the given sign,
// where it has no signed real form: its complex routine's real part and the
// sign of its imaginary zero; NotReal where that value is not finite and
// real. The real interpreter's and the generated code's.
long double SignedByComplexRoutine(long double x, unsigned& sign, int32_t builtin);

namespace Machine {

// The complex program, with a test after every step where Checked.
template <bool Checked>
TComplex Execute(TProgram& program);
// The real program, following the signs of imaginary zeros where Signs; NaN
// where a value leaves the real numbers.
template <bool Signs>
long double ExecuteReal(TProgram& program);

// An equation entered and run on its complex program.
template <bool Checked>
TComplex Run(TEquation& equation, const TComplex* args, std::size_t count);
// The unchecked run's: on its real program where it can. exact: the
// complex program ran.
TComplex RunReal(TEquation& equation, const TComplex* args, std::size_t count, bool& exact);
// A call of an equation from a real program, its value cached where the
// step says. exact: the callee's complex program ran.
TComplex CallFromReal(const TStep& step, const TComplex* args, std::size_t count, bool& exact);

// The complex program without tests: its machine code where it has some,
// the interpreter where not or where the code gives up. Code that computes
// the equations it calls in place counts no depth of calls: here, where the
// depth is counted, the interpreter runs those programs.
[[gnu::always_inline]] inline TComplex ExecuteUnchecked(TProgram& program)
{
    TComplex result;
    if (program.ComplexCode && !program.CallsEquations && program.ComplexCode(&result) == 0)
        return result;
    return Execute<false>(program);
}

template <bool Checked>
[[gnu::always_inline]] inline TComplex Activate(TEquation& equation, TProgram& program, const TComplex* args,
                                                std::size_t count)
{
    BindParameters(equation, args, count);
    TActivation active(program);
    if constexpr (!Checked) {
        return ExecuteUnchecked(program);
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
[[gnu::always_inline]] inline TComplex ActivateReal(TEquation& equation, TProgram& program, const TComplex* args,
                                                    std::size_t count, bool& exact, bool realPartOnly = false)
{
    BindParameters(equation, args, count);
    TActivation active(program);
    long double real = NotReal;
    if (program.Real && ArgumentsReal(args, count, equation.Locals().Count())) {
        // Code that computes callees in place counts no depth of calls: it
        // runs only for the outermost evaluation.
        if (const TGeneratedCode& code = program.RealCodeFor(realPartOnly); code && !program.CallsEquations)
            real = code();
        else if (InputsReal(program))
            real = program.FollowsSigns(realPartOnly) ? ExecuteReal<true>(program) : ExecuteReal<false>(program);
    }
    exact = real != real;
    return exact ? ExecuteUnchecked(program) : Complex(real, program.RealImaginary);
}

// The machine code of a program without parameters, and its complex program
// where that gives NaN. Nothing the code runs enters the machine again (it
// computes the equations it calls in place, calls no routine of the host's,
// not the cancellation hook), so it needs no running mark.
[[gnu::always_inline]] inline TComplex ActivateGenerated(TProgram& program, const TGeneratedCode& code)
{
    const long double real = code();
    if (real == real)
        return Complex(real, program.RealImaginary);
    TActivation active(program);
    return Execute<false>(program);
}

// The complex program's machine code of a program without parameters, and
// its interpreter where the code gives up. As above, no running mark.
[[gnu::always_inline]] inline TComplex ActivateComplexCode(TProgram& program)
{
    TComplex result;
    if (program.ComplexCode(&result) == 0)
        return result;
    TActivation active(program);
    return Execute<false>(program);
}

// A call of a pure equation, whose value for the same arguments cannot change
// within a run: the first call with them computes it, the next reuses it.
template <bool Checked>
inline TComplex CallCached(TEquation& callee, const TComplex* args, std::size_t count)
{
    TComplex value;
    bool exact;
    if (CachedValue(callee.Program(), args, count, false, value, exact))
        return value;
    value = Run<Checked>(callee, args, count);
    Cache(*callee.Program(), args, count, value, true);
    return value;
}

} // namespace Machine

} // namespace kv
