/*
 * Turns requests for x86-64 instructions into bytes appended to one buffer. The public forms check
 * widths and ranges and choose an opcode; those with general or memory operands mostly go through
 * ModRm, which puts prefixes, operand bytes and immediate in the order the processor expects.
 * Labels are offsets into the same buffer: a use whose distance is not written at once leaves room
 * and a record, which Resolve fills in. A request that cannot be encoded only clears a flag and
 * emission goes on, so Resolve has to come after the last bind and its result decides whether the
 * bytes may be used.
 */
#include "kvMath/vm/x86/Assembler.h"


namespace kv::x86 {

namespace {

// One byte takes -128 to 127. This is the test for immediates and displacements that the processor
// sign-extends.
bool FitsSigned(int64_t value, uint8_t bytes)
{
    const int64_t half = int64_t{1} << (bytes * 8 - 1);
    return bytes >= 8 || (value >= -half && value < half);
}

// Fits the width as a signed or as an unsigned number.
bool Fits(int64_t value, uint8_t bytes)
{
    return bytes >= 8 || (value >= -(int64_t{1} << (bytes * 8 - 1)) && value < (int64_t{1} << (bytes * 8)));
}

// The value as the processor reads those low bytes of it: signed.
int64_t AsSigned(int64_t value, uint8_t bytes)
{
    const int shift = 64 - bytes * 8;
    return shift == 0 ? value : static_cast<int64_t>(static_cast<uint64_t>(value) << shift) >> shift;
}

bool IsGpWidth(uint8_t bytes) { return bytes == 1 || bytes == 2 || bytes == 4 || bytes == 8; }

// spl, bpl, sil and dil are told from ah, ch, dh and bh by a REX prefix.
bool NeedsRex(TGp r) { return r.Id >= 8 || (r.Bytes == 1 && r.Id >= 4); }

constexpr op::TModRm Opcode(uint8_t first, uint8_t digit = 0) { return {{first}, 1, digit}; }
constexpr op::TModRm Opcode0F(uint8_t second) { return {{0x0F, second}, 2}; }

constexpr uint8_t Nibble(TCondition c) { return static_cast<uint8_t>(c); }

} // namespace

void TAssembler::Clear()
{
    FCode.clear();
    FLabels.clear();
    FReferences.clear();
    FValid = true;
}

// The id is the label's index in FLabels, so labels from before a Clear mean nothing after it.
TLabel TAssembler::NewLabel()
{
    FLabels.push_back(Unbound);
    return {static_cast<uint32_t>(FLabels.size() - 1)};
}

// A label is bound once, to the offset of the next byte emitted; a second bind makes the code
// invalid, since short jumps may already rely on the first.
void TAssembler::Bind(TLabel label)
{
    if (!label.Valid() || label.Id >= FLabels.size() || FLabels[label.Id] != Unbound)
        return Invalid();
    FLabels[label.Id] = static_cast<uint32_t>(FCode.size());
}

// A power of two shares no bit with the number below it: 16 & 15 is 0, while 12 & 11 is 8 and is
// refused. The alignment counts from the buffer's start, so it holds in memory only if the code is
// placed at least as strictly.
void TAssembler::AlignData(uint32_t bytes)
{
    if (bytes == 0 || (bytes & (bytes - 1)) != 0)
        return Invalid();
    while (FCode.size() % bytes != 0)
        Byte(op::Int3);
}

void TAssembler::Embed(const void* data, std::size_t bytes)
{
    const auto* from = static_cast<const uint8_t*>(data);
    FCode.insert(FCode.end(), from, from + bytes);
}

void TAssembler::X87(op::TX87 op)
{
    Byte(op.First);
    Byte(op.Second);
}

void TAssembler::X87(op::TX87St op, TSt st)
{
    // The index is added to the opcode's second byte, where a number above 7 would run into
    // another instruction.
    if (st.Index > 7)
        return Invalid();
    Byte(op.First);
    Byte(static_cast<uint8_t>(op.Second + st.Index));
}

namespace {

// The second byte of an x87 arithmetic form on st(i): where st(i) is the
// destination, the subtractions' and divisions' digits swap.
uint8_t ArithmeticSecond(op::TX87Arithmetic op, bool toSt, TSt st)
{
    uint8_t digit = static_cast<uint8_t>(op);
    if (toSt && (op == op::TX87Arithmetic::Subtract || op == op::TX87Arithmetic::Divide))
        ++digit;
    return static_cast<uint8_t>(0xC0 + digit * 8 + st.Index);
}

} // namespace

void TAssembler::Farith(op::TX87Arithmetic op, TSt to, TSt by)
{
    // The x87 has no arithmetic between two registers that are both not st0.
    if (to.Index > 7 || by.Index > 7 || (to.Index != 0 && by.Index != 0))
        return Invalid();
    const bool toSt = to.Index != 0;
    Byte(toSt ? op::X87ToSt : op::X87ToSt0);
    Byte(ArithmeticSecond(op, toSt, toSt ? to : by));
}

void TAssembler::Farithp(op::TX87Arithmetic op, TSt to)
{
    if (to.Index > 7)
        return Invalid();
    Byte(op::X87ToStPopped);
    Byte(ArithmeticSecond(op, true, to));
}

void TAssembler::Farith(op::TX87Arithmetic op, const TMem& by)
{
    if (by.Bytes != 8)
        return Invalid();
    // The digit stands twice, in the opcode's description and as the register number, because
    // ModRm writes the reg field from the latter.
    ModRm({{op::X87Double}, 1, static_cast<uint8_t>(op)}, 0, {static_cast<uint8_t>(op)}, by);
}

// These conditions read only the carry, zero and parity flags. Fcmov has no form for the others,
// so they make the code invalid.
void TAssembler::Fcmov(TCondition when, TSt from)
{
    switch (when) {
    case TCondition::Below: return X87(op::Fcmovb, from);
    case TCondition::Equal: return X87(op::Fcmove, from);
    case TCondition::BelowEqual: return X87(op::Fcmovbe, from);
    case TCondition::Parity: return X87(op::Fcmovu, from);
    case TCondition::AboveEqual: return X87(op::Fcmovnb, from);
    case TCondition::NotEqual: return X87(op::Fcmovne, from);
    case TCondition::Above: return X87(op::Fcmovnbe, from);
    case TCondition::NotParity: return X87(op::Fcmovnu, from);
    default: return Invalid();
    }
}

void TAssembler::Fnstsw(TGp to)
{
    if (to != Ax)
        return Invalid();
    X87(op::FnstswAx);
}

void TAssembler::Fld(const TMem& from)
{
    // The operand's width picks the opcode: 8 bytes are widened from a double as they load, 10 are
    // taken as they are.
    if (from.Bytes == 8)
        return ModRm(op::FldDouble, 0, {op::FldDouble.Digit}, from);
    if (from.Bytes != 10)
        return Invalid();
    ModRm(op::FldExtended, 0, {op::FldExtended.Digit}, from);
}

// Only the 80-bit form is offered, so a stored value is not rounded.
void TAssembler::Fstp(const TMem& to)
{
    if (to.Bytes != 10)
        return Invalid();
    ModRm(op::FstpExtended, 0, {op::FstpExtended.Digit}, to);
}

void TAssembler::Fild(const TMem& from)
{
    if (from.Bytes != 4)
        return Invalid();
    ModRm(op::FildDword, 0, {op::FildDword.Digit}, from);
}

void TAssembler::Mov(TGp to, TGp from)
{
    if (to.Bytes != from.Bytes || !IsGpWidth(to.Bytes))
        return Invalid();
    // This opcode stores from the reg field into r/m, hence the source comes first here and the
    // destination second.
    ModRm(to.Bytes == 1 ? op::MovToRmByte : op::MovToRm, to.Bytes, from, to);
}

void TAssembler::Mov(TGp to, const TMem& from)
{
    if (to.Bytes != from.Bytes || !IsGpWidth(to.Bytes))
        return Invalid();
    ModRm(to.Bytes == 1 ? op::MovFromRmByte : op::MovFromRm, to.Bytes, to, from);
}

void TAssembler::Mov(const TMem& to, TGp from)
{
    if (to.Bytes != from.Bytes || !IsGpWidth(from.Bytes))
        return Invalid();
    ModRm(from.Bytes == 1 ? op::MovToRmByte : op::MovToRm, from.Bytes, from, to);
}

// Zero is moved like any other number rather than made by xor, so the flags survive a Mov.
void TAssembler::Mov(TGp to, int64_t value)
{
    if (!IsGpWidth(to.Bytes) || !Fits(value, to.Bytes))
        return Invalid();
    // For a qword register, -1 fits here and takes a 4-byte immediate. 0x80000000 does not, as its
    // sign extension would fill the upper half with ones, and goes on to the 8-byte form below.
    if (to.Bytes == 8 && FitsSigned(value, 4))
        return ModRm(op::MovImmediate, 8, {op::MovImmediate.Digit}, to, value, 4);
    if (to.Bytes == 2)
        Byte(0x66);
    // REX must stand directly before the opcode, so 0x66 comes first. Bit 3 asks for 64 bits and
    // bit 0 carries the register's fourth bit: r10 as a qword gives 0x49.
    if (NeedsRex(to) || to.Bytes == 8)
        Byte(static_cast<uint8_t>(0x40 | (to.Bytes == 8 ? 8 : 0) | (to.Id >> 3)));
    const uint8_t base = to.Bytes == 1 ? op::MovRegisterImmediateByte : op::MovRegisterImmediate;
    Byte(static_cast<uint8_t>(base + (to.Id & 7)));
    Immediate(value, to.Bytes);
}

void TAssembler::Mov(const TMem& to, int64_t value)
{
    // No store to memory takes a 64-bit immediate, so a qword's value must survive sign extension
    // from 32 bits; a wider one has to go through a register.
    if (!IsGpWidth(to.Bytes) || !(to.Bytes == 8 ? FitsSigned(value, 4) : Fits(value, to.Bytes)))
        return Invalid();
    const op::TModRm& op = to.Bytes == 1 ? op::MovImmediateByte : op::MovImmediate;
    ModRm(op, to.Bytes, {op.Digit}, to, value, to.Bytes == 8 ? 4 : to.Bytes);
}

void TAssembler::Movzx(TGp to, TGp from)
{
    // A dword source is refused because movzx has no such form; a plain 32-bit Mov already clears
    // the upper half.
    if ((from.Bytes != 1 && from.Bytes != 2) || to.Bytes <= from.Bytes || !IsGpWidth(to.Bytes))
        return Invalid();
    ModRm(from.Bytes == 1 ? op::MovzxByte : op::MovzxWord, to.Bytes, to, from);
}

void TAssembler::Movzx(TGp to, const TMem& from)
{
    if ((from.Bytes != 1 && from.Bytes != 2) || to.Bytes <= from.Bytes || !IsGpWidth(to.Bytes))
        return Invalid();
    ModRm(from.Bytes == 1 ? op::MovzxByte : op::MovzxWord, to.Bytes, to, from);
}

void TAssembler::Lea(TGp to, const TMem& address)
{
    // Lea has no byte form. The memory operand's own width is not checked, since nothing is read
    // from it.
    if (to.Bytes < 2 || !IsGpWidth(to.Bytes))
        return Invalid();
    ModRm(op::Lea, to.Bytes, to, address);
}

void TAssembler::Arithmetic(op::TArithmetic op, TGp to, TGp with)
{
    if (to.Bytes != with.Bytes || !IsGpWidth(to.Bytes))
        return Invalid();
    // The eight operations lie 8 opcodes apart: xor, the sixth counted from 0, has 0x30 for bytes
    // and 0x31 for wider operands. These forms write to r/m, so the destination goes there.
    const auto code = static_cast<uint8_t>(static_cast<uint8_t>(op) * 8 + (to.Bytes == 1 ? 0 : 1));
    ModRm(Opcode(code), to.Bytes, with, to);
}

void TAssembler::Arithmetic(op::TArithmetic op, TGp to, const TMem& with)
{
    if (to.Bytes != with.Bytes || !IsGpWidth(to.Bytes))
        return Invalid();
    // Two higher than the register form, 0x32 and 0x33 for xor: the direction is reversed and the
    // reg field is the destination.
    const auto code = static_cast<uint8_t>(static_cast<uint8_t>(op) * 8 + (to.Bytes == 1 ? 2 : 3));
    ModRm(Opcode(code), to.Bytes, to, with);
}

namespace {

// 80 on bytes, 83 with a byte that sign-extends to the value, else 81.
struct TArithmeticImmediate {
    op::TModRm Op;
    int64_t Value;
    uint8_t Bytes;
};

bool ArithmeticImmediate(op::TArithmetic op, uint8_t width, int64_t value, TArithmeticImmediate& form)
{
    if (!IsGpWidth(width) || !(width == 8 ? FitsSigned(value, 4) : Fits(value, width)))
        return false;
    const auto digit = static_cast<uint8_t>(op);
    // Reading the value as signed finds the short form for unsigned spellings too: 0xFFFFFFFF at 4
    // bytes becomes -1 and takes one byte, while 0x80 at 4 bytes stays 128 and takes four.
    const int64_t v = AsSigned(value, width);
    if (width == 1)
        form = {Opcode(0x80, digit), v, 1};
    else if (FitsSigned(v, 1))
        form = {Opcode(0x83, digit), v, 1};
    else
        form = {Opcode(0x81, digit), v, static_cast<uint8_t>(width == 2 ? 2 : 4)};
    return true;
}

} // namespace

void TAssembler::Arithmetic(op::TArithmetic op, TGp to, int64_t value)
{
    TArithmeticImmediate form;
    if (!ArithmeticImmediate(op, to.Bytes, value, form))
        return Invalid();
    ModRm(form.Op, to.Bytes, {form.Op.Digit}, to, form.Value, form.Bytes);
}

void TAssembler::Arithmetic(op::TArithmetic op, const TMem& to, int64_t value)
{
    TArithmeticImmediate form;
    if (!ArithmeticImmediate(op, to.Bytes, value, form))
        return Invalid();
    ModRm(form.Op, to.Bytes, {form.Op.Digit}, to, form.Value, form.Bytes);
}

void TAssembler::Shift(op::TShift op, TGp to, uint8_t bits)
{
    // The processor masks the count, so 32 on a dword would shift by nothing; such counts are
    // refused. A count of 0 is encoded and changes nothing.
    if (!IsGpWidth(to.Bytes) || bits >= to.Bytes * 8)
        return Invalid();
    const auto digit = static_cast<uint8_t>(op);
    const uint8_t byteForm = to.Bytes == 1 ? 0 : 1;
    // A shift by one has its own opcode without an immediate, a byte shorter.
    if (bits == 1)
        return ModRm(Opcode(static_cast<uint8_t>(0xD0 + byteForm), digit), to.Bytes, {digit}, to);
    ModRm(Opcode(static_cast<uint8_t>(0xC0 + byteForm), digit), to.Bytes, {digit}, to, bits, 1);
}

void TAssembler::Test(TGp a, TGp b)
{
    if (a.Bytes != b.Bytes || !IsGpWidth(a.Bytes))
        return Invalid();
    ModRm(a.Bytes == 1 ? op::TestByte : op::Test, a.Bytes, b, a);
}

// Only the byte is written. The rest of the register keeps its old bits until a Movzx clears them.
void TAssembler::Set(TCondition when, TGp to)
{
    if (to.Bytes != 1)
        return Invalid();
    ModRm(Opcode0F(static_cast<uint8_t>(op::SetccSecond + Nibble(when))), 1, {0}, to);
}

// The dword form clears the upper half of its register even where the condition does not hold.
void TAssembler::Cmov(TCondition when, TGp to, TGp from)
{
    if (to.Bytes != from.Bytes || to.Bytes < 2 || !IsGpWidth(to.Bytes))
        return Invalid();
    ModRm(Opcode0F(static_cast<uint8_t>(op::CmovccSecond + Nibble(when))), to.Bytes, to, from);
}

void TAssembler::Jump(TCondition when, TLabel to)
{
    if (!to.Valid() || to.Id >= FLabels.size())
        return Invalid();
    // A short jump has 2 bytes and its distance counts from its end: from offset 150 to a label at
    // 100 it is 100 - 152 = -52, which fits. From 300 it is -202, and the near form follows.
    const int64_t back = static_cast<int64_t>(FLabels[to.Id]) - static_cast<int64_t>(FCode.size() + 2);
    // An unbound label's place is only a marker, so the distance means nothing until this test
    // passes. A forward jump takes the near form, as its length must be settled before its
    // distance is known.
    if (FLabels[to.Id] != Unbound && FitsSigned(back, 1)) {
        Byte(static_cast<uint8_t>(op::JccShort + Nibble(when)));
        return Byte(static_cast<uint8_t>(back));
    }
    Byte(0x0F);
    Byte(static_cast<uint8_t>(op::JccNearSecond + Nibble(when)));
    Reference(to, 4, 0);
}

void TAssembler::Jump(TLabel to)
{
    if (!to.Valid() || to.Id >= FLabels.size())
        return Invalid();
    const int64_t back = static_cast<int64_t>(FLabels[to.Id]) - static_cast<int64_t>(FCode.size() + 2);
    if (FLabels[to.Id] != Unbound && FitsSigned(back, 1)) {
        Byte(op::JmpShort);
        return Byte(static_cast<uint8_t>(back));
    }
    Byte(op::JmpNear);
    Reference(to, 4, 0);
}

void TAssembler::Call(TGp routine)
{
    if (routine.Bytes != 8)
        return Invalid();
    ModRm(op::CallRm, 0, {op::CallRm.Digit}, routine); // 64 bits without REX.W
}

void TAssembler::ModRm(const op::TModRm& op, uint8_t width, TGp reg, const TRm& rm, int64_t immediate,
                       uint8_t immediateBytes)
{
    const bool memory = rm.IsMemory;
    // A 32-bit base would need an address-size prefix, which is never written here.
    if (memory && !rm.Mem.At.Valid() && rm.Mem.Base.Bytes != 8)
        return Invalid(); // 64-bit addresses only
    // The base's or register's fourth bit, for REX.B. Data at a label has no base register, so its
    // Base is not read.
    const uint8_t b = memory ? (rm.Mem.At.Valid() ? 0 : rm.Mem.Base.Id >> 3) : rm.Reg.Id >> 3;
    // Bit 3 selects 64 bits, bit 2 extends the reg field and bit 0 the r/m field: a qword between
    // r8 and memory at r12 gives 8 + 4 + 1, the prefix 0x4D.
    const auto rex = static_cast<uint8_t>((width == 8 ? 8 : 0) | (reg.Id >> 3) << 2 | b);
    if (width == 2)
        Byte(0x66);
    // A prefix of plain 0x40 extends nothing but is still needed, as without it the encoding of
    // sil would name dh.
    if (rex != 0 || NeedsRex(reg) || (!memory && NeedsRex(rm.Reg)))
        Byte(static_cast<uint8_t>(0x40 | rex));
    for (uint8_t i = 0; i < op.Length; ++i)
        Byte(op.Bytes[i]);
    if (memory)
        Operand(reg.Id & 7, rm.Mem, immediateBytes);
    else
        Byte(static_cast<uint8_t>(0xC0 | (reg.Id & 7) << 3 | (rm.Reg.Id & 7)));
    Immediate(immediate, immediateBytes);
}

// ModRM, SIB and displacement of a memory operand: the shortest
// displacement; rsp and r12 as a base take a SIB byte, rbp and r13 a
// displacement (mod 00 there means no base). Data at a label is addressed
// relative to the end of the instruction (rip).
void TAssembler::Operand(uint8_t reg, const TMem& mem, uint8_t immediateBytes)
{
    if (mem.At.Valid()) {
        Byte(static_cast<uint8_t>(0x05 | reg << 3));
        return Reference(mem.At, 4, immediateBytes);
    }
    const uint8_t base = mem.Base.Id & 7;
    // A base of rbp or r13 with offset 0 still gets a one-byte displacement of 0. Otherwise 127
    // takes one byte and 128 takes four.
    const uint8_t mod = mem.Offset == 0 && base != 5 ? 0 : FitsSigned(mem.Offset, 1) ? 1 : 2;
    Byte(static_cast<uint8_t>(mod << 6 | reg << 3 | base));
    if (base == 4)
        Byte(0x24); // no index, the base rsp or r12
    if (mod == 1)
        Immediate(mem.Offset, 1);
    else if (mod == 2)
        Immediate(mem.Offset, 4);
}

void TAssembler::Immediate(int64_t value, uint8_t bytes)
{
    // Lowest byte first: 0x1234 in two bytes becomes 34 12.
    for (uint8_t i = 0; i < bytes; ++i)
        Byte(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
}

// bytes of room for the distance to a label, measured from the end of the
// instruction, after more bytes of it.
void TAssembler::Reference(TLabel to, uint8_t bytes, uint32_t after)
{
    if (!to.Valid() || to.Id >= FLabels.size())
        return Invalid();
    const auto at = static_cast<uint32_t>(FCode.size());
    // With the place at offset 10, 4 bytes of distance and a 1-byte immediate after them, End is
    // 15, where the next instruction starts.
    FReferences.push_back({to, at, at + bytes + after, bytes});
    FCode.resize(FCode.size() + bytes);
}

// The size must be one at which an instruction began, for instance Code().size() taken before
// emitting it.
bool TAssembler::TakeBack(std::size_t size)
{
    if (size > FCode.size())
        return false;
    for (const uint32_t place : FLabels) {
        // A label exactly at size may stay: it marks the new end just as it marked the instruction
        // taken back.
        if (place != Unbound && place > size)
            return false;
    }
    for (const TReference& r : FReferences) {
        if (r.At >= size)
            return false;
    }
    FCode.resize(size);
    return true;
}

bool TAssembler::Resolve()
{
    for (const TReference& r : FReferences) {
        const uint32_t target = FLabels[r.To.Id];
        // Only labels in use are looked at; one that was created but never used may remain
        // unbound.
        if (target == Unbound)
            return false;
        const int64_t distance = static_cast<int64_t>(target) - static_cast<int64_t>(r.End);
        if (!FitsSigned(distance, r.Bytes))
            return false;
        // The distance is written whole, not added to what is there, so resolving again gives the
        // same bytes.
        for (uint8_t i = 0; i < r.Bytes; ++i)
            FCode[r.At + i] = static_cast<uint8_t>(static_cast<uint64_t>(distance) >> (8 * i));
    }
    // Checked last, so places may have been filled in even where the answer is false.
    return FValid;
}

} // namespace kv::x86
