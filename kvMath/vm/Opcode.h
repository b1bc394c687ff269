#pragma once

#include "kvMath/builtins/ComplexMath.h"
#include "kvMath/builtins/Operators.h"
#include "kvMath/builtins/RealForms.h"

#include <cstdint>

namespace kv {

// Every operation the machine runs inline, declared once: its name, its
// complex routine, its real form, and whether only real programs run it inline
// (complex programs call the operator's routine in an Operator step, as for any
// other operator). The complex routines that take a fault policy take the P of
// the place where the table is expanded. F(X, name, complex, real, realOnly) is
// applied to each row; the linker's choice of opcode and both interpreters'
// dispatch are generated from it.
#define KV_INLINE_OPERATIONS(F, X)                                   \
    F(X, Add, ComplexSum<P>, RealSum, false)                         \
    F(X, Subtract, ComplexDifference<P>, RealDifference, false)      \
    F(X, Multiply, ComplexProduct<P>, RealProduct, false)            \
    F(X, Divide, ComplexQuotient<P>, RealQuotient, false)            \
    F(X, Greater, OpGreater, RealGreater, true)                      \
    F(X, Less, OpLess, RealLess, true)                               \
    F(X, GreaterEqual, OpGreaterEqual, RealGreaterEqual, true)       \
    F(X, LessEqual, OpLessEqual, RealLessEqual, true)                \
    F(X, Equal, OpEqual, RealEqual, true)                            \
    F(X, NotEqual, OpNotEqual, RealNotEqual, true)                   \
    F(X, And, OpAnd, RealAnd, true)                                  \
    F(X, Or, OpOr, RealOr, true)                                     \
    F(X, Xor, OpXor, RealXor, true)

// The binary operations: the inline ones, and Operator, which calls the step's
// own routine (in a real program its real form), in the same row shape.
#define KV_BINARY_OPERATIONS(F, X) KV_INLINE_OPERATIONS(F, X) F(X, Operator, nullptr, nullptr, false)

// Its other arguments for an operation that complex programs run inline;
// nothing for one that only real programs run inline.
#define KV_IN_COMPLEX_PROGRAMS(realOnly, ...) KV_IN_COMPLEX_PROGRAMS_##realOnly(__VA_ARGS__)
#define KV_IN_COMPLEX_PROGRAMS_false(...) __VA_ARGS__
#define KV_IN_COMPLEX_PROGRAMS_true(...)

// The three forms of a binary operation, with their stack effects: both
// operands on the stack; the right one fused in as A; both fused in as A and B,
// pushing the result.
#define KV_BINARY_FORMS(X, name, complex, real, realOnly) X(name, 2, 1) X(name##Operand, 1, 1) X(Push##name, 0, 1)

// Every opcode once, with the values it takes from the stack and the values it
// leaves there. TakesCount stands for the step's Count.
#define KV_OPCODES(X)                                                                \
    X(Push, 0, 1) /* push A */                                                       \
    X(PushDouble, 0, 1) /* push the host's double at Double, imaginary part +0: never fused */ \
    KV_BINARY_OPERATIONS(KV_BINARY_FORMS, X)                                         \
    X(PowerIntOperand, 1, 1) /* real programs: the top value to the integral power Count */ \
    X(PushPowerInt, 0, 1)    /* real programs: push A to the integral power Count */        \
    X(Negate, 1, 1)                                                                  \
    X(If, 3, 1) /* real programs: the built-in If */                                 \
    X(Call0, 0, 1)                                                                   \
    X(Call1, 1, 1)                                                                   \
    X(CallOperand1, 0, 1) /* push the routine's value for A */                       \
    X(Call2, 2, 1)                                                                   \
    X(Call3, 3, 1)                                                                   \
    X(Call4, 4, 1)                                                                   \
    X(CallRoutine, TakesCount, 1) /* the host's routine with state; the Count values on top are the arguments */ \
    X(CallEquation, TakesCount, 1) /* the Count values on top are the arguments */   \
    X(Bind, 1, 0) /* pops the top value into Target, a parameter of an inlined equation */ \
    X(Skip, 0, 0) /* a function of an arity the machine does not call */             \
    X(Poll, 0, 0) /* asks the host's cancellation hook */

constexpr int8_t TakesCount = -1;

enum class TOpcode : uint8_t {
#define KV_OPCODE_ENUM(name, takes, leaves) name,
    KV_OPCODES(KV_OPCODE_ENUM)
#undef KV_OPCODE_ENUM
};

struct TOpcodeInfo {
    const char* Name;
    int8_t Takes; // or TakesCount
    int8_t Leaves;
};

constexpr TOpcodeInfo OpcodeInfo(TOpcode op)
{
    switch (op) {
#define KV_OPCODE_INFO(name, takes, leaves) \
    case TOpcode::name:                     \
        return {#name, takes, leaves};
        KV_OPCODES(KV_OPCODE_INFO)
#undef KV_OPCODE_INFO
    }
    return {"?", 0, 0};
}

constexpr bool IsBinary(TOpcode op)
{
    switch (op) {
#define KV_BINARY_CASE(unused, name, complex, real, realOnly) case TOpcode::name:
        KV_BINARY_OPERATIONS(KV_BINARY_CASE, )
#undef KV_BINARY_CASE
        return true;
    default:
        return false;
    }
}

// The form of a binary operation with one operand (the right) or two fused in,
// by name rather than by position in the enumeration.
constexpr TOpcode Fused(TOpcode binary, int operands)
{
    switch (binary) {
#define KV_FUSED_CASE(unused, name, complex, real, realOnly) \
    case TOpcode::name:             \
        return operands == 1 ? TOpcode::name##Operand : TOpcode::Push##name;
        KV_BINARY_OPERATIONS(KV_FUSED_CASE, )
#undef KV_FUSED_CASE
    default:
        return binary;
    }
}

// How many of a binary operation's operands its step holds: 0, 1 (the right
// one, as A) or 2 (A and B).
constexpr int FusedOperands(TOpcode op)
{
    switch (op) {
#define KV_FORM_CASE(unused, name, complex, real, realOnly) \
    case TOpcode::name##Operand:         \
        return 1;                        \
    case TOpcode::Push##name:            \
        return 2;
        KV_BINARY_OPERATIONS(KV_FORM_CASE, )
#undef KV_FORM_CASE
    default:
        return 0;
    }
}

// The binary operation of any of its forms; any other opcode as it is.
constexpr TOpcode BinaryOf(TOpcode op)
{
    switch (op) {
#define KV_BINARY_OF_CASE(unused, name, complex, real, realOnly) \
    case TOpcode::name:                       \
    case TOpcode::name##Operand:              \
    case TOpcode::Push##name:                 \
        return TOpcode::name;
        KV_BINARY_OPERATIONS(KV_BINARY_OF_CASE, )
#undef KV_BINARY_OF_CASE
    default:
        return op;
    }
}

// The inline operation that runs an operator's routine in a complex program;
// Operator, which calls the step's own, for any other.
inline TOpcode InlineComplexOperation(TOperatorProc routine)
{
    using P = Fpu::TUnchecked; // the form the registries hold
#define KV_INLINE_CASE(unused, name, complex, real, realOnly)    \
    if (!(realOnly) && routine == static_cast<TOperatorProc>(complex)) \
        return TOpcode::name;
    KV_INLINE_OPERATIONS(KV_INLINE_CASE, )
#undef KV_INLINE_CASE
    return TOpcode::Operator;
}

// The inline operation that runs a real form in a real program; Operator,
// which calls the step's own, for any other.
inline TOpcode InlineRealOperation(TRealOperator form)
{
#define KV_INLINE_CASE(unused, name, complex, real, realOnly) \
    if (form == static_cast<TRealOperator>(real))            \
        return TOpcode::name;
    KV_INLINE_OPERATIONS(KV_INLINE_CASE, )
#undef KV_INLINE_CASE
    return TOpcode::Operator;
}

// Fusion keeps the stack effect of what it replaces: "push, op" and "push,
// push, op" leave what the two or three steps left together.
#define KV_FUSION_CHECK(unused, name, complex, real, realOnly)                                                                      \
    static_assert(OpcodeInfo(Fused(TOpcode::name, 1)).Takes == OpcodeInfo(TOpcode::name).Takes - 1 &&         \
                  OpcodeInfo(Fused(TOpcode::name, 2)).Takes == OpcodeInfo(TOpcode::name).Takes - 2 &&         \
                  OpcodeInfo(Fused(TOpcode::name, 1)).Leaves == OpcodeInfo(TOpcode::name).Leaves &&           \
                  OpcodeInfo(Fused(TOpcode::name, 2)).Leaves == OpcodeInfo(TOpcode::name).Leaves);
KV_BINARY_OPERATIONS(KV_FUSION_CHECK, )
#undef KV_FUSION_CHECK
static_assert(OpcodeInfo(TOpcode::CallOperand1).Takes == OpcodeInfo(TOpcode::Call1).Takes - 1);
static_assert(OpcodeInfo(TOpcode::PowerIntOperand).Takes == OpcodeInfo(TOpcode::OperatorOperand).Takes &&
              OpcodeInfo(TOpcode::PushPowerInt).Takes == OpcodeInfo(TOpcode::PushOperator).Takes);

} // namespace kv
