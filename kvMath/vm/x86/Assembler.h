#pragma once

// The bytes of the instruction forms the code generator emits, appended in
// order, with labels that may be used before they are bound. The code it
// makes is position-independent: it reaches its own data relative to the
// instruction, and anything outside through an absolute address in a
// register, so it runs wherever it is placed (CodeMemory.h).
//
// A form it cannot encode (an operand of the wrong kind or width, an
// immediate out of range) marks the code invalid rather than writing
// something else: Resolve then fails and no code is made.
#include "kvMath/vm/x86/Target.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kv::x86 {

class TAssembler {
public:
    // Starts again, keeping the buffers' capacity.
    void Clear();

    // Labels and the code's data
    //@{
    TLabel NewLabel();
    void Bind(TLabel label);
    // Traps (int3) up to a multiple of bytes (a power of two) from the code's start.
    void AlignData(uint32_t bytes);
    void Embed(const void* data, std::size_t bytes);
    //@}

    // The x87 unit
    //@{
    void Fldz() { X87(op::Fldz); }
    void Fld1() { X87(op::Fld1); }
    void Fchs() { X87(op::Fchs); }
    void Fxam() { X87(op::Fxam); }
    void Fld(TSt from) { X87(op::FldSt, from); }
    void Fstp(TSt to) { X87(op::FstpSt, to); }
    void Fxch(TSt with) { X87(op::FxchSt, with); }
    void Faddp(TSt to) { Farithp(op::TX87Arithmetic::Add, to); }
    void Fsubp(TSt to) { Farithp(op::TX87Arithmetic::Subtract, to); }
    void Fmulp(TSt to) { Farithp(op::TX87Arithmetic::Multiply, to); }
    void Fdivp(TSt to) { Farithp(op::TX87Arithmetic::Divide, to); }
    void Fdivrp(TSt to) { X87(op::Fdivrp, to); }
    void Fcomi(TSt with) { X87(op::Fcomi, with); }
    void Fucomi(TSt with) { X87(op::Fucomi, with); }
    void Fucomip(TSt with) { X87(op::Fucomip, with); }
    // to *= by; one of them st0.
    void Fmul(TSt to, TSt by) { Farith(op::TX87Arithmetic::Multiply, to, by); }
    // to = to op by, one of them st0; st(i) = st(i) op st0, popped; st0 =
    // st0 op a double in memory.
    void Farith(op::TX87Arithmetic op, TSt to, TSt by);
    void Farithp(op::TX87Arithmetic op, TSt to);
    void Farith(op::TX87Arithmetic op, const TMem& by);
    // st0 = from where the condition holds (Below, Equal, BelowEqual, Parity
    // and their negations: those the x87 can test).
    void Fcmov(TCondition when, TSt from);
    // The status word into ax.
    void Fnstsw(TGp to);
    // An extended value (Tword) or a double (Qword) pushed; an extended value
    // popped into memory.
    void Fld(const TMem& from);
    void Fstp(const TMem& to);
    // A dword integer pushed.
    void Fild(const TMem& from);
    //@}

    // General registers
    //@{
    void Mov(TGp to, TGp from);
    void Mov(TGp to, const TMem& from);
    void Mov(const TMem& to, TGp from);
    // A qword register takes the value sign-extended from 32 bits where it
    // fits, else all 64 bits.
    void Mov(TGp to, int64_t value);
    // The value at the operand's width (a qword's sign-extended from 32 bits).
    void Mov(const TMem& to, int64_t value);
    // A byte or word zero-extended.
    void Movzx(TGp to, TGp from);
    void Movzx(TGp to, const TMem& from);
    void Lea(TGp to, const TMem& address);

    void Arithmetic(op::TArithmetic op, TGp to, TGp with);
    void Arithmetic(op::TArithmetic op, TGp to, const TMem& with);
    // The immediate as a sign-extended byte where it fits.
    void Arithmetic(op::TArithmetic op, TGp to, int64_t value);
    void Arithmetic(op::TArithmetic op, const TMem& to, int64_t value);
    template <class TTo, class TWith>
    void Add(const TTo& to, const TWith& with) { Arithmetic(op::TArithmetic::Add, to, with); }
    template <class TTo, class TWith>
    void Or(const TTo& to, const TWith& with) { Arithmetic(op::TArithmetic::Or, to, with); }
    template <class TTo, class TWith>
    void And(const TTo& to, const TWith& with) { Arithmetic(op::TArithmetic::And, to, with); }
    template <class TTo, class TWith>
    void Sub(const TTo& to, const TWith& with) { Arithmetic(op::TArithmetic::Sub, to, with); }
    template <class TTo, class TWith>
    void Xor(const TTo& to, const TWith& with) { Arithmetic(op::TArithmetic::Xor, to, with); }
    template <class TTo, class TWith>
    void Cmp(const TTo& to, const TWith& with) { Arithmetic(op::TArithmetic::Cmp, to, with); }

    void Shift(op::TShift op, TGp to, uint8_t bits);
    void Shl(TGp to, uint8_t bits) { Shift(op::TShift::Shl, to, bits); }
    void Shr(TGp to, uint8_t bits) { Shift(op::TShift::Shr, to, bits); }

    void Test(TGp a, TGp b);
    // A byte register set to 1 where the condition holds, else 0.
    void Set(TCondition when, TGp to);
    void Cmov(TCondition when, TGp to, TGp from);
    //@}

    // Flow
    //@{
    // A jump to a label bound before that reaches it in a byte is short;
    // the others take four.
    void Jump(TCondition when, TLabel to);
    void Jump(TLabel to);
    void Call(TGp routine);
    void Ret() { Byte(op::Ret); }
    //@}

    // Takes back the bytes from size on (the last instruction emitted, say):
    // false, and nothing changed, where a label is bound or used there.
    bool TakeBack(std::size_t size);
    // Writes the places of the labels into the code that uses them. False
    // where the code is invalid or a label it uses is not bound.
    bool Resolve();
    // The bytes so far (resolved: all of them final).
    std::span<const uint8_t> Code() const { return FCode; }

private:
    // The operand ModRM's r/m field names: a register or memory.
    struct TRm {
        TRm(TGp reg) : Reg(reg) {}
        TRm(const TMem& mem) : IsMemory(true), Mem(mem) {}
        bool IsMemory = false;
        TGp Reg;
        TMem Mem;
    };

    void X87(op::TX87 op);
    void X87(op::TX87St op, TSt st);
    // [66] [REX] opcode ModRM [SIB] [displacement] [immediate of immediateBytes]:
    // width the operation's (2 takes 66, 8 REX.W); reg the register in ModRM's
    // reg field, or the opcode's digit.
    void ModRm(const op::TModRm& op, uint8_t width, TGp reg, const TRm& rm, int64_t immediate = 0,
               uint8_t immediateBytes = 0);
    void Operand(uint8_t reg, const TMem& mem, uint8_t immediateBytes);
    void Immediate(int64_t value, uint8_t bytes);
    void Byte(uint8_t b) { FCode.push_back(b); }
    void Reference(TLabel to, uint8_t bytes, uint32_t after);
    void Invalid() { FValid = false; }

    // A use of a label: the bytes at At hold the distance from End.
    struct TReference {
        TLabel To;
        uint32_t At;
        uint32_t End;
        uint8_t Bytes;
    };
    static constexpr uint32_t Unbound = ~0u;

    std::vector<uint8_t> FCode;
    std::vector<uint32_t> FLabels; // each label's offset, or Unbound
    std::vector<TReference> FReferences;
    bool FValid = true;
};

} // namespace kv::x86
