#pragma once

#include "kvMath/builtins/RealForms.h"

#include <cstdint>

// The binary operations the machine runs, each with the real form it runs in
// an equation's real program: the four inline complex primitives, any other
// operator routine (the step's own), and the built-in comparisons and logical
// operators, which only real programs run inline (complex ones call their
// routines). F(X, name, real form) is applied to each.
#define KV_BINARY_OPERATIONS(F, X)        \
    F(X, Add, RealSum)                    \
    F(X, Subtract, RealDifference)        \
    F(X, Multiply, RealProduct)           \
    F(X, Divide, RealQuotient)            \
    F(X, Operator, nullptr)               \
    F(X, Greater, RealGreater)            \
    F(X, Less, RealLess)                  \
    F(X, GreaterEqual, RealGreaterEqual)  \
    F(X, LessEqual, RealLessEqual)        \
    F(X, Equal, RealEqual)                \
    F(X, NotEqual, RealNotEqual)          \
    F(X, And, RealAnd)                    \
    F(X, Or, RealOr)                      \
    F(X, Xor, RealXor)

// The three forms of a binary operation, with their stack effects: both
// operands on the stack; the right one fused in as A; both fused in as A and B,
// pushing the result.
#define KV_BINARY_FORMS(X, name, real) X(name, 2, 1) X(name##Operand, 1, 1) X(Push##name, 0, 1)

// Every opcode once, with the values it takes from the stack and the values it
// leaves there. TakesCount stands for the step's Count.
#define KV_OPCODES(X)                                                                \
    X(Push, 0, 1) /* push A */                                                       \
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
#define KV_BINARY_CASE(unused, name, real) case TOpcode::name:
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
#define KV_FUSED_CASE(unused, name, real) \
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
#define KV_FORM_CASE(unused, name, real) \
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
#define KV_BINARY_OF_CASE(unused, name, real) \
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

// The inline binary operation whose real form is the given routine; Operator,
// which calls the step's own, for any other.
inline TOpcode InlineRealOperation(TRealOperator form)
{
#define KV_INLINE_CASE(unused, name, real)                                  \
    if (static_cast<TRealOperator>(real) && form == static_cast<TRealOperator>(real)) \
        return TOpcode::name;
    KV_BINARY_OPERATIONS(KV_INLINE_CASE, )
#undef KV_INLINE_CASE
    return TOpcode::Operator;
}

// Fusion keeps the stack effect of what it replaces: "push, op" and "push,
// push, op" leave what the two or three steps left together.
#define KV_FUSION_CHECK(unused, name, real)                                                                        \
    static_assert(OpcodeInfo(Fused(TOpcode::name, 1)).Takes == OpcodeInfo(TOpcode::name).Takes - 1 &&         \
                  OpcodeInfo(Fused(TOpcode::name, 2)).Takes == OpcodeInfo(TOpcode::name).Takes - 2 &&         \
                  OpcodeInfo(Fused(TOpcode::name, 1)).Leaves == OpcodeInfo(TOpcode::name).Leaves &&           \
                  OpcodeInfo(Fused(TOpcode::name, 2)).Leaves == OpcodeInfo(TOpcode::name).Leaves);
KV_BINARY_OPERATIONS(KV_FUSION_CHECK, )
#undef KV_FUSION_CHECK
static_assert(OpcodeInfo(TOpcode::CallOperand1).Takes == OpcodeInfo(TOpcode::Call1).Takes - 1);
static_assert(OpcodeInfo(TOpcode::PowerIntOperand).Takes == OpcodeInfo(TOpcode::OperatorOperand).Takes &&
              OpcodeInfo(TOpcode::PushPowerInt).Takes == OpcodeInfo(TOpcode::PushOperator).Takes);
