#pragma once

// The instruction forms the code generator emits, on operands of its own, and
// the pages the finished code runs from: the one seam between the generator
// and the assembler that encodes for it. Emitter.cpp is the only file that
// knows that assembler; another encoder takes its place by implementing this
// header.
#include "kvMath/vm/GeneratedCode.h"

#include <cstddef>
#include <cstdint>

namespace kv {

// A general register: its number in the x86-64 encoding and the width an
// instruction uses it at (1, 2, 4 or 8 bytes).
struct TGp {
    uint8_t Id = 0;
    uint8_t Bytes = 0;
    bool operator==(const TGp&) const = default;
};

// The registers the generator names.
namespace x64 {
inline constexpr TGp Al{0, 1}, Cl{1, 1}, Dl{2, 1};
inline constexpr TGp Ax{0, 2}, Cx{1, 2};
inline constexpr TGp Eax{0, 4}, Ecx{1, 4}, Edx{2, 4}, Esi{6, 4}, Edi{7, 4}, R8d{8, 4}, R9d{9, 4}, R10d{10, 4},
    R11d{11, 4};
inline constexpr TGp Rax{0, 8}, Rcx{1, 8}, Rdx{2, 8}, Rsp{4, 8}, Rdi{7, 8}, R9{9, 8};
} // namespace x64

// A place in the code to jump to, or of its data; made by TEmitter::NewLabel.
struct TLabel {
    static constexpr uint32_t None = ~0u;
    uint32_t Id = None;
    bool Valid() const { return Id != None; }
};

// A memory operand of Bytes bytes (10 for an x87 extended value, 0 for the
// address alone, as lea takes it): [Base + Offset], or the code's own data at
// a label.
struct TMem {
    TGp Base;
    int32_t Offset = 0;
    uint8_t Bytes = 0;
    TLabel At; // where valid, the operand is the data at this label
};

inline TMem Address(TGp base, int32_t offset = 0) { return {base, offset, 0, {}}; }
inline TMem Word(TGp base, int32_t offset = 0) { return {base, offset, 2, {}}; }
inline TMem Dword(TGp base, int32_t offset = 0) { return {base, offset, 4, {}}; }
inline TMem Qword(TGp base, int32_t offset = 0) { return {base, offset, 8, {}}; }
inline TMem Tword(TGp base, int32_t offset = 0) { return {base, offset, 10, {}}; }
inline TMem Tword(TLabel label) { return {{}, 0, 10, label}; }

// An x87 register, st(Index) counted from the top of the register stack.
struct TSt {
    uint8_t Index = 0;
};

inline constexpr TSt St(uint32_t index) { return {static_cast<uint8_t>(index)}; }

// The flags a conditional instruction tests, after a comparison (Above,
// AboveEqual: unsigned, as fcomi and fucomi set them) or a test.
enum class TCondition : uint8_t { Above, AboveEqual, Equal, NotEqual, Parity, NotParity };

// Appends instructions to one routine's code, then places it in pages that are
// mapped twice: writable for the emitter, executable for the machine, never
// both through one address.
class TEmitter {
public:
    TEmitter();
    ~TEmitter();
    TEmitter(const TEmitter&) = delete;
    TEmitter& operator=(const TEmitter&) = delete;

    // Labels and the code's data
    //@{
    TLabel NewLabel();
    void Bind(TLabel label);
    void AlignData(uint32_t bytes);
    void Embed(const void* data, std::size_t bytes);
    //@}

    // The x87 unit
    //@{
    void Fld(TSt from);
    void Fld(const TMem& from);
    void Fild(const TMem& from);
    void Fldz();
    void Fld1();
    void Fstp(TSt to);
    void Fstp(const TMem& to);
    void Fxch(TSt with);
    void Faddp(TSt to);
    void Fsubp(TSt to);
    void Fmulp(TSt to);
    void Fdivp(TSt to);
    void Fdivrp(TSt to);
    void Fmul(TSt to, TSt by);
    void Fchs();
    void Fxam();
    void Fnstsw(TGp to);
    void Fcomi(TSt with);
    void Fucomi(TSt with);
    void Fucomip(TSt with);
    void Fcmov(TCondition when, TSt from);
    //@}

    // General registers and flow
    //@{
    void Mov(TGp to, TGp from);
    void Mov(TGp to, const TMem& from);
    void Mov(const TMem& to, TGp from);
    void Mov(TGp to, int64_t value);
    void Mov(const TMem& to, int64_t value);
    void MovAddress(TGp to, const void* address);
    void Movzx(TGp to, TGp from);
    void Movzx(TGp to, const TMem& from);
    void Lea(TGp to, const TMem& address);
    void Add(TGp to, int64_t value);
    void Sub(TGp to, int64_t value);
    void And(TGp to, TGp with);
    void And(TGp to, int64_t value);
    void Or(TGp to, TGp with);
    void Or(TGp to, const TMem& with);
    void Or(TGp to, int64_t value);
    void Xor(TGp to, TGp with);
    void Xor(TGp to, int64_t value);
    void Xor(const TMem& to, int64_t value);
    void Shl(TGp to, int64_t bits);
    void Shr(TGp to, int64_t bits);
    void Test(TGp a, TGp b);
    void Cmp(const TMem& a, int64_t value);
    void Set(TCondition when, TGp to);
    void Cmov(TCondition when, TGp to, TGp from);
    void Jump(TCondition when, TLabel to);
    void Jump(TLabel to);
    void Call(TGp routine);
    void Ret();
    //@}

    // The code in executable pages (its entry), or null where there is no
    // room or it did not assemble.
    TRealCode Finish();

private:
    struct TAssembler;
    TAssembler* FAssembler;
};

} // namespace kv
