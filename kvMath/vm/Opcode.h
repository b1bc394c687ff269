#pragma once

#include <cstdint>

// The binary operations the machine runs: the four inline complex primitives
// and any other operator routine. F(X, name) is applied to each.
#define KV_BINARY_OPERATIONS(F, X) \
    F(X, Add)                      \
    F(X, Subtract)                 \
    F(X, Multiply)                 \
    F(X, Divide)                   \
    F(X, Operator)

// The three forms of a binary operation, with their stack effects: both
// operands on the stack; the right one fused in as A; both fused in as A and B,
// pushing the result.
#define KV_BINARY_FORMS(X, name) X(name, 2, 1) X(name##Operand, 1, 1) X(Push##name, 0, 1)

// Every opcode once, with the values it takes from the stack and the values it
// leaves there. TakesCount stands for the step's Count.
#define KV_OPCODES(X)                                                                \
    X(Push, 0, 1) /* push A */                                                       \
    KV_BINARY_OPERATIONS(KV_BINARY_FORMS, X)                                         \
    X(Negate, 1, 1)                                                                  \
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
#define KV_BINARY_CASE(unused, name) case TOpcode::name:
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
#define KV_FUSED_CASE(unused, name) \
    case TOpcode::name:             \
        return operands == 1 ? TOpcode::name##Operand : TOpcode::Push##name;
        KV_BINARY_OPERATIONS(KV_FUSED_CASE, )
#undef KV_FUSED_CASE
    default:
        return binary;
    }
}

// Fusion keeps the stack effect of what it replaces: "push, op" and "push,
// push, op" leave what the two or three steps left together.
#define KV_FUSION_CHECK(unused, name)                                                                          \
    static_assert(OpcodeInfo(Fused(TOpcode::name, 1)).Takes == OpcodeInfo(TOpcode::name).Takes - 1 &&         \
                  OpcodeInfo(Fused(TOpcode::name, 2)).Takes == OpcodeInfo(TOpcode::name).Takes - 2 &&         \
                  OpcodeInfo(Fused(TOpcode::name, 1)).Leaves == OpcodeInfo(TOpcode::name).Leaves &&           \
                  OpcodeInfo(Fused(TOpcode::name, 2)).Leaves == OpcodeInfo(TOpcode::name).Leaves);
KV_BINARY_OPERATIONS(KV_FUSION_CHECK, )
#undef KV_FUSION_CHECK
static_assert(OpcodeInfo(TOpcode::CallOperand1).Takes == OpcodeInfo(TOpcode::Call1).Takes - 1);
