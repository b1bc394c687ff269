#pragma once

// The frame of a complex program's machine code, below rsp. From the bottom:
// the arguments of a routine it calls (up to four complex values, the first
// lowest, as the ABI passes them); where the caller's result goes; a slot per
// value of the program's stack, where a value waits across a call and a
// routine leaves its result; one per equation computed in place whose value a
// later call reads. The frame keeps rsp 16-aligned at calls (8 off at entry).
#include "kvMath/vm/codegen/Emitter.h"

#include <cstddef>
#include <cstdint>

namespace kv::complexframe {

inline constexpr int32_t ValueBytes = 32; // a TComplex: two long doubles of 16 bytes
inline constexpr int32_t ImagOffset = 16;
inline constexpr int MaxArguments = 4;
// The values the program's stack holds at most, callees computed in place
// included; a program that needs more stays with the interpreter.
inline constexpr std::size_t MaxValues = 64;

inline constexpr int32_t ResultOffset = MaxArguments * ValueBytes; // the caller's result pointer
inline constexpr int32_t ValuesOffset = ResultOffset + 16;

constexpr int32_t Argument(int i) { return i * ValueBytes; }
constexpr int32_t Value(std::size_t i) { return ValuesOffset + static_cast<int32_t>(i) * ValueBytes; }
constexpr int32_t Callee(std::size_t i) { return Value(MaxValues) + static_cast<int32_t>(i) * ValueBytes; }

// The frame's size for code that computes that many callees in place.
constexpr int32_t Bytes(std::size_t callees) { return Callee(callees) + 8; }
static_assert((Callee(0) + 8) % 16 == 8);

} // namespace kv::complexframe
