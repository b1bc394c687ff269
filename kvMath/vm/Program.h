#pragma once

#include "kvMath/core/Complex.h"
#include "kvMath/registry/Registries.h"

#include <cstdint>
#include <deque>
#include <vector>

class TEquation;

// Where an operand's two parts are read: a literal of the program, a constant,
// a parameter or a host variable (whose missing part reads a shared zero).
struct TOperand {
    const long double* Re;
    const long double* Im;
    TComplex Value() const { return Complex(*Re, *Im); }
};

// The binary operations the machine runs: the four inline complex primitives
// and any other operator routine. Each comes in three forms: both operands on
// the stack; the right one fused in (A); both fused in (A, B), pushing the result.
#define KV_BINARY_OPERATIONS(X) \
    X(Add)                      \
    X(Subtract)                 \
    X(Multiply)                 \
    X(Divide)                   \
    X(Operator)

// The executable form of an equation's instruction list: the same postfix
// order, every registry position turned into the address it designates, and
// operands fused into the operation that consumes them.
enum class TOpcode : uint8_t {
    Push, // push A
#define KV_BINARY_FORMS(name) name, name##Operand, Push##name,
    KV_BINARY_OPERATIONS(KV_BINARY_FORMS)
#undef KV_BINARY_FORMS
    Negate,
    Call0,
    Call1,
    CallOperand1, // push the routine's value for A
    Call2,
    Call3,
    Call4,
    CallEquation, // Count values are the callee's arguments
    Bind,         // pops the top value into Target, a parameter of an inlined equation
    Skip,         // a function of an arity the machine does not call
};

struct TStep {
    TOpcode Op;
    int32_t Count;
    union {
        TOperatorProc Operator;
        TFunctionProc Function;
        TEquation* Callee;
        TComplex* Target;
    };
    TOperand A;
    TOperand B;
};

struct TProgram {
    std::vector<TStep> Steps;
    std::deque<TComplex> Literals;  // operands of the steps, at stable addresses
    std::vector<TComplex> Stack;    // slot 0 holds the base value (0, 0)
    unsigned Revision = ~0u;        // the evaluator's code revision it was linked against
    bool Active = false;            // running: a second entry means a cycle of calls
};
