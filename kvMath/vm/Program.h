#pragma once

#include "kvMath/builtins/RealForms.h"
#include "kvMath/context/Context.h"
#include "kvMath/core/Complex.h"
#include "kvMath/equation/Equation.h"
#include "kvMath/registry/Registries.h"
#include "kvMath/vm/GeneratedCode.h"
#include "kvMath/vm/Opcode.h"

#include <cstdint>
#include <vector>

namespace kv {

// Where an operand's two parts are read: a literal of the program, a constant,
// a parameter or a host variable (whose missing part reads a shared zero).
struct TOperand {
    const long double* Re;
    const long double* Im;
    TComplex Value() const { return Complex(*Re, *Im); }
    bool operator==(const TOperand&) const = default;
};

inline constexpr long double MissingPart = 0.0L;

inline TOperand VariableOperand(const TVariable& v)
{
    return TOperand{v.RealPart() ? v.RealPart() : &MissingPart, v.ImagPart() ? v.ImagPart() : &MissingPart};
}

inline TOperand ValueOperand(const TComplex& value) { return TOperand{&value.Real, &value.Imag}; }

// Where an operand of a real program comes from, which tells what must be
// known of it before the program may run.
enum class TSource : uint8_t {
    None,
    Literal,   // a number of the text: finite, its imaginary part +0 or not real
    Input,     // a host variable or a constant: checked as the program starts (+0)
    Parameter, // the equation's own parameter: checked as it is bound (+0)
    Bound,     // a parameter of an inlined equation, bound by an earlier step
};

struct TStep {
    TOpcode Op;
    TSource ASource = TSource::None;
    TSource BSource = TSource::None;
    // In a real program, a Multiply or Divide whose zero result, or a call
    // whose callee's complex program, leaves it: the imaginary parts of their
    // operands or arguments may be zeros of either sign.
    bool Guarded : 1 = false;
    bool Cached : 1 = false; // CallEquation: the callee's value is computed once per run
    // In a real program, a call of a built-in whose imaginary zero takes its
    // sign from the argument's value: where the program follows the signs of
    // imaginary zeros, the complex routine runs to give it.
    bool SignFromValue : 1 = false;
    // In a real program that does not follow them, a Bind whose parameter's
    // imaginary part is -0.
    bool NegativeZero : 1 = false;
    union {
        int32_t Count;   // CallEquation, CallRoutine: the callee's arguments; PowerInt: the exponent
        int32_t Builtin; // a routine's place among the built-ins, -1 for a routine of the host's
    };
    union {
        TOperatorProc Operator;
        TFunctionProc Function;
        const std::shared_ptr<const TFunctionRoutine>* Routine; // the registry's, read as the step runs
        TRealOperator RealOperator; // in a real program
        TRealFunction RealFunction; // in a real program
        TEquation* Callee;
        TComplex* Target;
        const TContext* Context; // Poll: whose hook to ask
        const double* Double;    // PushDouble: the host's value
    };
    TOperand A;
    TOperand B;
};

// Nesting limit of calls between equations; beyond it an evaluation fails.
inline constexpr int MaxCallDepth = 2000;

// The executable form of an equation's instruction list: the same postfix
// order, every registry position turned into the address it designates, and
// operands fused into the operation that consumes them.
//
// Where every value it computes is real, the equation also has a real
// program: the same steps on the real parts alone (a product of two complex
// values costs four multiplications, of two real ones one). It runs when the
// inputs are finite and real, where it gives the complex program's result bit
// for bit, the sign of its zero imaginary part included, with the same faults;
// where a value leaves the real numbers it stops, and the complex program runs
// instead.
struct TProgram {
    std::vector<TStep> Steps;
    std::vector<TComplex> Stack;   // slot 0 holds the base value (0, 0)
    const TContext* Context = nullptr; // of the evaluator whose equation it runs
    uint64_t Revision = 0;             // the context's code revision it was linked at
    bool CallsHost = false;        // a routine of the host's may run, here or in a called equation
    bool Pure = false;             // nor Rand, nor an equation that failed to build or was never built
    bool CallsEquations = false;   // a step calls an equation
    // The equations running at once at the deepest point of its evaluation,
    // itself included (at least: a cycle of calls, or an equation not built
    // yet, on the way counts once). An evaluation that would nest deeper than
    // MaxCallDepth fails as it enters the program, before anything runs.
    int32_t Depth = 1;
    uint32_t Running = 0;          // the generation of the evaluation running it, 0 when none

    bool Real = false;            // it has a real program
    std::vector<TStep> RealSteps; // that program
    // What it reads from the host's variables and constants, each once: real
    // parts, which must be finite, and imaginary parts, which must be +0.
    std::vector<const long double*> RealInputs;
    std::vector<const long double*> ImaginaryInputs;
    std::vector<long double> RealStack;
    // Its machine code, where generated, without and with following signs:
    // it runs instead of the real interpreter.
    TGeneratedCode RealCode;
    TGeneratedCode RealSignedCode;
    // Where it has no real program's code: its complex program's, which runs
    // instead of the complex interpreter's run without tests.
    TComplexCode ComplexCode;
    // Its code is made as its first evaluation starts, not as it is linked:
    // building a model pays for the code of the equations evaluated at the
    // top only, whatever its shape. Code that computes the equations it calls
    // in place needs them linked at its revision: where they were not, it is
    // made at the end of that evaluation, which links them.
    bool CodePending = false;
    // Where the code of a program that computes this one in place keeps its
    // value when the registers are wanted.
    long double InlinedValue = 0.0L;
    // The imaginary parts of the real program's values are zeros whose signs
    // the complex program gives them. Where the linker knows the signs of all
    // that leave the program (its result, the parameters it binds, the
    // arguments it passes), they are part of the program; where not, it
    // follows them as it runs, one bit per value (1 for -0).
    bool RealSigns = false;        // it follows them: a parameter it binds or an argument it passes needs them
    bool RealSignOfResult = false; // it follows them where its result's imaginary part is wanted
    // Its result's: known to the linker where it does not follow them, left
    // by the last run where it does.
    long double RealImaginary = 0.0L;
    std::vector<uint8_t> RealSignStack;

    // Whether a run of the real program follows the signs: where it binds or
    // passes them, or where its caller reads the result's imaginary part and
    // the linker does not know it. And the code for such a run.
    bool FollowsSigns(bool realPartOnly) const { return RealSigns || (RealSignOfResult && !realPartOnly); }
    const TGeneratedCode& RealCodeFor(bool realPartOnly) const
    {
        return FollowsSigns(realPartOnly) ? RealSignedCode : RealCode;
    }

    // The value of the last run that evaluated it (a pure equation), with the
    // arguments it was evaluated with, and whether that came from the complex
    // program. A call with the same arguments, bit for bit, takes the value
    // and leaves the parameters of the equations the evaluation binds as a
    // second evaluation would: as they were after it. Reusable: pure, and
    // its evaluation binds at most MaxBoundParameters parameters (each
    // program keeps their values).
    bool Reusable = false;
    uint64_t CachedRun = 0;
    TComplex Cached{};
    bool CachedExact = false;
    std::vector<TComplex> CachedArguments; // one per parameter
    std::vector<TComplex*> BoundParameters; // its own parameters among them
    std::vector<TComplex> BoundValues;
};

} // namespace kv
