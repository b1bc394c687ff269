#pragma once

#include "kvMath/core/Complex.h"
#include "kvMath/registry/Registries.h"

#include <cstdint>
#include <vector>

class TEquation;

// The executable form of an equation's instruction list: the same postfix
// order, with every registry position turned into the address it designates,
// and the built-in arithmetic recognised so the machine runs it inline.
enum class TOpcode : uint8_t {
    Literal,      // push Literal
    Load,         // push *Value (a constant or a parameter)
    LoadVariable, // push (*Re, *Im), host storage read now
    Add,
    Subtract,
    Multiply,
    Divide,
    Negate,
    Operator,     // any other operator routine
    Call0,
    Call1,
    Call2,
    Call3,
    Call4,
    CallEquation, // Count values are the callee's arguments
    Skip,         // a function of an arity the machine does not call
    // An operand fused into the arithmetic that consumes it as right operand:
    // the value at Value (a constant, a parameter or a literal of the program) ...
    AddLoad,
    SubtractLoad,
    MultiplyLoad,
    DivideLoad,
    // ... or the host variable at Var.
    AddVariable,
    SubtractVariable,
    MultiplyVariable,
    DivideVariable,
};

struct TStep {
    TOpcode Op;
    int32_t Count;
    union {
        TComplex Literal;
        const TComplex* Value;
        struct {
            const long double* Re;
            const long double* Im;
        } Var;
        TOperatorProc Operator;
        TFunctionProc Function;
        TEquation* Callee;
    };
};

struct TProgram {
    std::vector<TStep> Steps;
    std::vector<TComplex> Literals; // right operands of fused steps; never grows once linked
    std::vector<TComplex> Stack; // slot 0 holds the base value (0, 0)
    unsigned Revision = ~0u;     // the evaluator's code revision it was linked against
    bool Active = false;         // running: a second entry means a cycle of calls
};
