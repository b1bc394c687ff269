#pragma once

#include "kvMath/core/Complex.h"
#include "kvMath/registry/Registries.h"
#include "kvMath/vm/Opcode.h"

#include <cstdint>
#include <deque>
#include <vector>

class TEquation;
class TkvMathEvaluator;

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

struct TStep {
    TOpcode Op;
    union {
        int32_t Count;   // CallEquation: the callee's arguments
        int32_t Builtin; // a routine's place among the built-ins, -1 for a routine of the host's
    };
    union {
        TOperatorProc Operator;
        TFunctionProc Function;
        TEquation* Callee;
        TComplex* Target;
        const TkvMathEvaluator* Evaluator; // Poll: whose hook to ask
    };
    TOperand A;
    TOperand B;
};

// The executable form of an equation's instruction list: the same postfix
// order, every registry position turned into the address it designates, and
// operands fused into the operation that consumes them.
struct TProgram {
    std::vector<TStep> Steps;
    std::deque<TComplex> Literals; // operands of the steps, at stable addresses
    std::vector<TComplex> Stack;   // slot 0 holds the base value (0, 0)
    uint64_t Revision = 0;         // the evaluator's code revision it was linked at
    bool CallsHost = false;        // a routine of the host's may run, here or in a called equation
    uint32_t Running = 0;          // the generation of the evaluation running it, 0 when none
};
