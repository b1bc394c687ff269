#pragma once

#include <cstdint>

// The instruction kinds, declared once: name, stack effect (values pushed minus
// values popped; "consumer" kinds depend on the arity of what they call) and
// the caption with which the model viewer lists a node.
#define KV_INSTRUCTION_KINDS(X)                                           \
    X(ikRealNumber, +1, "Real number: %s")                                \
    X(ikImaginaryNumber, +1, "Imaginary number: %s")                      \
    X(ikOperator, -1, "Operator: %s")                                     \
    X(ikConstant, +1, "Constant: %s")                                     \
    X(ikVariable, +1, "Variable: %s")                                     \
    X(ikLocalVariable, +1, "Local variable: %s")                          \
    X(ikFunction, 0 /* 1 - arity */, "Function: %s")                      \
    X(ikLocalFunction, 0 /* 1 - parameter count */, "Local function: %s")

enum TInstructionKind : uint8_t {
#define KV_KIND_ENUM(name, effect, caption) name,
    KV_INSTRUCTION_KINDS(KV_KIND_ENUM)
#undef KV_KIND_ENUM
};

// Caption of a kind for the model viewer, or nullptr for a value outside the enumeration.
const char* InstructionCaption(uint8_t kind);

// One node of an equation's compiled list, in postfix order. Names are resolved:
// Index is a position in the registry that Kind names; literals carry Value.
struct TInstruction {
    uint8_t Kind;
    int32_t Index;
    long double Value;
    TInstruction* Next;
};
