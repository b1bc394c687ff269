#pragma once

#include "kvMath/core/Export.h"

#include <cstdint>

namespace kv KV_API {

// The instruction kinds, declared once with the caption with which the model
// viewer lists a node (the captions are the system's fixed texts). The linker
// turns each node into a step of the machine, whose opcode declares its stack
// effect.
#define KV_INSTRUCTION_KINDS(X)                     \
    X(ikRealNumber, "Real number: %s")              \
    X(ikImaginaryNumber, "Imaginary number: %s")    \
    X(ikOperator, "Operator: %s")                   \
    X(ikConstant, "Constant: %s")                   \
    X(ikVariable, "Variable: %s")                   \
    X(ikLocalVariable, "Local variable: %s")        \
    X(ikFunction, "Function: %s")                   \
    X(ikLocalFunction, "Local function: %s")

// The kind of an instruction: one value per entry of KV_INSTRUCTION_KINDS, in its order.
enum TInstructionKind : uint8_t {
#define KV_KIND_ENUM(name, caption) name,
    KV_INSTRUCTION_KINDS(KV_KIND_ENUM)
#undef KV_KIND_ENUM
};

// Caption of a kind for the model viewer, or nullptr for a value outside the
// enumeration. It raises nothing.
const char* InstructionCaption(uint8_t kind);

// One node of an equation's compiled list, in postfix order. Names are resolved:
// Index is a position in the registry that Kind names; literals carry Value.
// The widest member first: a node takes 32 bytes, not 48.
struct TInstruction {
    long double Value;  // a literal's value
    TInstruction* Next; // the next node in postfix order; null after the last
    int32_t Index;      // a position in the registry that Kind names; unused by a literal
    uint8_t Kind;       // a TInstructionKind
};

} // namespace kv
