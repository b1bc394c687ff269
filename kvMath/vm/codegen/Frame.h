#pragma once

// The frame of a program's machine code, below rsp. From the bottom: the
// arguments of a routine it calls (two long doubles); the slots where the
// values under a call's arguments wait meanwhile, one per entry of the x87
// stack model; a dword of scratch; where the program follows them, the signs
// of the values' imaginary zeros, a dword each; then those of the equations
// computed in place whose signs are known only as they run, a dword each. The
// frame keeps rsp 16-aligned at calls (8 off at entry).
#include "kvMath/vm/codegen/Emitter.h"

#include <cstddef>
#include <cstdint>

namespace kv::frame {

inline constexpr int Registers = 8; // the x87 register stack
inline constexpr int TruthRegisterCount = 4;
// What the stack model holds at most: numbers in the x87 registers, truth
// values in general registers.
inline constexpr int MaxEntries = Registers + TruthRegisterCount;

inline constexpr int32_t ArgumentBytes = 32; // a routine's two long double arguments
inline constexpr int32_t SlotBytes = 16;
inline constexpr int32_t ScratchOffset = ArgumentBytes + MaxEntries * SlotBytes;
inline constexpr int32_t SignsOffset = ScratchOffset + 4;
inline constexpr int32_t CalleeSignsOffset = SignsOffset + MaxEntries * 4 + 4;
static_assert((CalleeSignsOffset + 8) % 16 == 0);

// The frame's size for a program that computes that many callees in place.
inline int32_t Bytes(std::size_t callees)
{
    return CalleeSignsOffset + static_cast<int32_t>((callees * 4 + 15) / 16 * 16);
}

inline TMem Argument(int i) { return Tword(x86::Rsp, i * SlotBytes); }
inline TMem Slot(int i) { return Tword(x86::Rsp, ArgumentBytes + i * SlotBytes); }
inline TMem Scratch() { return Dword(x86::Rsp, ScratchOffset); }
// An extended value's place outside a call: the second argument's.
inline TMem SignScratch() { return Tword(x86::Rsp, SlotBytes); }
// The sign of the imaginary zero of the stack model's entry at index i.
inline TMem SignAt(std::size_t i) { return Dword(x86::Rsp, SignsOffset + static_cast<int32_t>(i) * 4); }
// The sign of the i-th callee computed in place.
inline TMem CalleeSign(std::size_t i) { return Dword(x86::Rsp, CalleeSignsOffset + static_cast<int32_t>(i) * 4); }

} // namespace kv::frame
