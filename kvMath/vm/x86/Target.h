#pragma once

// The x86-64 target as the code generator sees it: registers, condition codes,
// the operands of an instruction, and the opcodes of the instruction forms it
// emits. The numbers here are the processor's encodings (Intel SDM vol. 2).
#include <cstdint>

namespace kv::x86 {

// A general register: its number in the encoding (0 to 15; 8 and up need a
// REX prefix) and the width an instruction uses it at (1, 2, 4 or 8 bytes).
struct TGp {
    uint8_t Id = 0;
    uint8_t Bytes = 0;
    bool operator==(const TGp&) const = default;
};

inline constexpr TGp Rax{0, 8}, Rcx{1, 8}, Rdx{2, 8}, Rbx{3, 8}, Rsp{4, 8}, Rbp{5, 8}, Rsi{6, 8}, Rdi{7, 8},
    R8{8, 8}, R9{9, 8}, R10{10, 8}, R11{11, 8}, R12{12, 8}, R13{13, 8}, R14{14, 8}, R15{15, 8};
inline constexpr TGp Eax{0, 4}, Ecx{1, 4}, Edx{2, 4}, Ebx{3, 4}, Esp{4, 4}, Ebp{5, 4}, Esi{6, 4}, Edi{7, 4},
    R8d{8, 4}, R9d{9, 4}, R10d{10, 4}, R11d{11, 4}, R12d{12, 4}, R13d{13, 4}, R14d{14, 4}, R15d{15, 4};
inline constexpr TGp Ax{0, 2}, Cx{1, 2}, Dx{2, 2}, Bx{3, 2};
inline constexpr TGp Al{0, 1}, Cl{1, 1}, Dl{2, 1}, Bl{3, 1};

// The same register at another width.
constexpr TGp Width(TGp r, uint8_t bytes) { return {r.Id, bytes}; }

// An x87 register, st(Index) counted from the top of the register stack.
struct TSt {
    uint8_t Index = 0;
    bool operator==(const TSt&) const = default;
};

constexpr TSt St(uint32_t index) { return {static_cast<uint8_t>(index)}; }
inline constexpr TSt St0 = St(0), St1 = St(1);

// A place in the code, made by TAssembler::NewLabel.
struct TLabel {
    static constexpr uint32_t None = ~0u;
    uint32_t Id = None;
    bool Valid() const { return Id != None; }
};

// A memory operand of Bytes bytes (10 for an x87 extended value; lea reads
// the address alone): [Base + Offset], or the code's own data at a label,
// addressed relative to the instruction (the code needs no relocation).
struct TMem {
    TGp Base;
    int32_t Offset = 0;
    uint8_t Bytes = 0;
    TLabel At; // where valid, the operand is the data at this label
};

constexpr TMem Ptr(TGp base, int32_t offset, uint8_t bytes) { return {base, offset, bytes, {}}; }
// The address alone, as lea takes it.
constexpr TMem Address(TGp base, int32_t offset = 0) { return Ptr(base, offset, 0); }
constexpr TMem Byte(TGp base, int32_t offset = 0) { return Ptr(base, offset, 1); }
constexpr TMem Word(TGp base, int32_t offset = 0) { return Ptr(base, offset, 2); }
constexpr TMem Dword(TGp base, int32_t offset = 0) { return Ptr(base, offset, 4); }
constexpr TMem Qword(TGp base, int32_t offset = 0) { return Ptr(base, offset, 8); }
constexpr TMem Tword(TGp base, int32_t offset = 0) { return Ptr(base, offset, 10); }
constexpr TMem Tword(TLabel label) { return {{}, 0, 10, label}; }

// The condition codes: the low nibble of jcc, setcc and cmovcc. Above and
// Below are the unsigned orders, which fcomi and fucomi set.
enum class TCondition : uint8_t {
    Overflow,
    NotOverflow,
    Below,
    AboveEqual,
    Equal,
    NotEqual,
    BelowEqual,
    Above,
    Sign,
    NotSign,
    Parity, // after an x87 comparison: unordered
    NotParity,
    Less,
    GreaterEqual,
    LessEqual,
    Greater,
};

// The opcodes, by the form of their operands. New forms are a line here and a
// small function in Assembler.h.
namespace op {

// An x87 instruction without operands: its two bytes.
struct TX87 {
    uint8_t First, Second;
};
inline constexpr TX87 Fldz{0xD9, 0xEE}, Fld1{0xD9, 0xE8}, Fchs{0xD9, 0xE0}, Fxam{0xD9, 0xE5},
    FnstswAx{0xDF, 0xE0};

// An x87 instruction on st(i): the second byte is Second + i.
using TX87St = TX87;
inline constexpr TX87St FldSt{0xD9, 0xC0}, FstpSt{0xDD, 0xD8}, FxchSt{0xD9, 0xC8};
inline constexpr TX87St Fdivrp{0xDE, 0xF0}; // st(i) = st0 / st(i), pop
inline constexpr TX87St Fucomi{0xDB, 0xE8}, Fcomi{0xDB, 0xF0}, Fucomip{0xDF, 0xE8}, Fcomip{0xDF, 0xF0};
// fcmovcc: the conditions the x87 can test, the rest have none.
inline constexpr TX87St Fcmovb{0xDA, 0xC0}, Fcmove{0xDA, 0xC8}, Fcmovbe{0xDA, 0xD0}, Fcmovu{0xDA, 0xD8},
    Fcmovnb{0xDB, 0xC0}, Fcmovne{0xDB, 0xC8}, Fcmovnbe{0xDB, 0xD0}, Fcmovnu{0xDB, 0xD8};

// An instruction with a ModRM operand: up to two opcode bytes, and the digit
// in ModRM's reg field where the form has no register operand (/digit).
struct TModRm {
    uint8_t Bytes[2];
    uint8_t Length;
    uint8_t Digit = 0;
};
inline constexpr TModRm FldExtended{{0xDB}, 1, 5}, FstpExtended{{0xDB}, 1, 7}, FildDword{{0xDB}, 1, 0},
    FldDouble{{0xDD}, 1, 0};

// The x87 arithmetic by its digit: st0 op= st(i) is D8 (C0 + digit·8 + i),
// st0 op= a double in memory DC /digit. The forms with st(i) as the
// destination (DC, and DE popped) swap the digits of the two subtractions and
// of the two divisions (Intel SDM vol. 2, FSUB and FDIV): the reversed form
// of each there is the plain one here.
enum class TX87Arithmetic : uint8_t { Add = 0, Multiply = 1, Subtract = 4, Divide = 6 };
inline constexpr uint8_t X87ToSt0 = 0xD8, X87ToSt = 0xDC, X87ToStPopped = 0xDE, X87Double = 0xDC;

// The arithmetic group, by its digit: op r/m, r is Digit * 8 + 1 (+ 0 on
// bytes), op r, r/m is + 3 (+ 2), op r/m, imm is 81 /digit (83 for an
// immediate byte, 80 on bytes).
enum class TArithmetic : uint8_t { Add, Or, Adc, Sbb, And, Sub, Xor, Cmp };
// The shift group: C1 /digit ib (C0 on bytes), D1 /digit by one (D0).
enum class TShift : uint8_t { Rol, Ror, Rcl, Rcr, Shl, Shr, Sal, Sar };

inline constexpr TModRm MovToRm{{0x89}, 1}, MovToRmByte{{0x88}, 1}, MovFromRm{{0x8B}, 1},
    MovFromRmByte{{0x8A}, 1}, MovImmediate{{0xC7}, 1, 0}, MovImmediateByte{{0xC6}, 1, 0};
inline constexpr uint8_t MovRegisterImmediate = 0xB8, MovRegisterImmediateByte = 0xB0; // + the register's low bits
inline constexpr TModRm MovzxByte{{0x0F, 0xB6}, 2}, MovzxWord{{0x0F, 0xB7}, 2};
inline constexpr TModRm Lea{{0x8D}, 1};
inline constexpr TModRm Test{{0x85}, 1}, TestByte{{0x84}, 1};
inline constexpr TModRm CallRm{{0xFF}, 1, 2};
inline constexpr uint8_t SetccSecond = 0x90, CmovccSecond = 0x40; // after 0F, + the condition
inline constexpr uint8_t JccShort = 0x70, JccNearSecond = 0x80;   // + the condition (near: after 0F)
inline constexpr uint8_t JmpShort = 0xEB, JmpNear = 0xE9, Ret = 0xC3, Int3 = 0xCC;

} // namespace op

} // namespace kv::x86
