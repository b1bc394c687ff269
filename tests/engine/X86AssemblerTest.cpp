// The x86 assembler of the code generator: the bytes of every instruction
// form it writes (Intel SDM vol. 2), with the operands that change the
// encoding (REX registers, rsp, rbp, r12 and r13 as a base, byte and dword
// displacements and immediates, the widths of mov's immediate), its labels,
// and what it refuses. The bytes were checked against AsmJit's for the same
// instructions when the generator left it for this assembler; a new form is
// checked against the manual (and a disassembler: objdump -D -b binary
// -mi386:x86-64).
#include "kvMath/vm/x86/Assembler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace kv::x86 {

namespace {

// Compares what an assembler holds after a few calls with bytes written out by hand as hex text.
// Two tables drive the parameterized suites: Forms gives one instruction per row, Sequences a
// short routine with labels. Both go through Assembled, which runs a row's lambda on a fresh
// TAssembler, resolves it and returns Hex of the code, or the word "invalid" when Resolve fails.
// The table of refusals at the end uses the same path and expects that word. The tests between
// them keep one assembler in hand, because they look at what Clear and TakeBack leave behind.
std::string Hex(std::span<const uint8_t> bytes)
{
    std::string text;
    for (uint8_t b : bytes) {
        char digits[4];
        // The first byte goes without a leading space and the later ones with it, so D9 and EE
        // give "D9 EE" with nothing to trim. The longer form is three characters and the
        // terminating zero, which is just what digits holds.
        std::snprintf(digits, sizeof digits, text.empty() ? "%02X" : " %02X", b);
        text += digits;
    }
    return text;
}

// Gives the code as text, or "invalid". The two cannot be confused, since Hex writes nothing but
// hex digits and spaces; a routine that emits nothing gives an empty string, not "invalid".
std::string Assembled(const std::function<void(TAssembler&)>& emit)
{
    TAssembler a;
    emit(a);
    // The emitting calls report nothing here, so a refused instruction shows up first as a false
    // from Resolve. It has to run after the whole routine is emitted: the distance of a jump
    // forward depends on where its label is bound later. Code is read after it for the same
    // reason.
    if (!a.Resolve())
        return "invalid";
    return Hex(a.Code());
}

// One row of Forms. KV_FORM fills Source and Emit from the same piece of source, so the name a
// failure prints cannot drift from the call that was made.
struct TForm {
    // Compared as text, so it must be spelled as Hex spells it: capital digits, two to a byte, one
    // space between bytes and none at the ends.
    const char* Expected;
    const char* Source;
    std::function<void(TAssembler&)> Emit;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of TForm.
// Without it a failing parameter would be printed as the raw bytes of the struct.
void PrintTo(const TForm& f, std::ostream* os) { *os << f.Source; }

// One instruction and its bytes.
#define KV_FORM(expected, form) {expected, #form, [](TAssembler& a) { a.form; }}

// clang-format off
const TForm Forms[] = {
    // x87 without operands
    KV_FORM("D9 EE", Fldz()),
    KV_FORM("D9 E8", Fld1()),
    KV_FORM("D9 E0", Fchs()),
    KV_FORM("D9 E5", Fxam()),
    KV_FORM("DF E0", Fnstsw(Ax)),
    // x87 on st(i)
    KV_FORM("D9 C0", Fld(St0)),
    KV_FORM("D9 C7", Fld(St(7))),
    KV_FORM("DD D8", Fstp(St0)),
    KV_FORM("DD D9", Fstp(St1)),
    KV_FORM("D9 C9", Fxch(St1)),
    KV_FORM("D9 CF", Fxch(St(7))),
    KV_FORM("DE C1", Faddp(St1)),
    KV_FORM("DE E9", Fsubp(St1)),
    KV_FORM("DE C9", Fmulp(St1)),
    KV_FORM("DE F9", Fdivp(St1)),
    KV_FORM("DE F1", Fdivrp(St1)),
    KV_FORM("D8 C9", Fmul(St0, St1)),
    KV_FORM("D8 C8", Fmul(St0, St0)),
    KV_FORM("DC C9", Fmul(St1, St0)),
    KV_FORM("D8 C2", Farith(op::TX87Arithmetic::Add, St0, St(2))),
    KV_FORM("D8 E3", Farith(op::TX87Arithmetic::Subtract, St0, St(3))),
    KV_FORM("D8 F1", Farith(op::TX87Arithmetic::Divide, St0, St1)),
    KV_FORM("DC C2", Farith(op::TX87Arithmetic::Add, St(2), St0)),
    KV_FORM("DC EA", Farith(op::TX87Arithmetic::Subtract, St(2), St0)),
    KV_FORM("DC FA", Farith(op::TX87Arithmetic::Divide, St(2), St0)),
    KV_FORM("DE C2", Farithp(op::TX87Arithmetic::Add, St(2))),
    KV_FORM("DE CB", Farithp(op::TX87Arithmetic::Multiply, St(3))),
    KV_FORM("DE EA", Farithp(op::TX87Arithmetic::Subtract, St(2))),
    KV_FORM("DE FA", Farithp(op::TX87Arithmetic::Divide, St(2))),
    KV_FORM("DB F1", Fcomi(St1)),
    KV_FORM("DB E9", Fucomi(St1)),
    KV_FORM("DF E9", Fucomip(St1)),
    KV_FORM("DF EB", Fucomip(St(3))),
    KV_FORM("DA C1", Fcmov(TCondition::Below, St1)),
    KV_FORM("DA C9", Fcmov(TCondition::Equal, St1)),
    KV_FORM("DA D1", Fcmov(TCondition::BelowEqual, St1)),
    KV_FORM("DA D9", Fcmov(TCondition::Parity, St1)),
    KV_FORM("DB C1", Fcmov(TCondition::AboveEqual, St1)),
    KV_FORM("DB C9", Fcmov(TCondition::NotEqual, St1)),
    KV_FORM("DB D1", Fcmov(TCondition::Above, St1)),
    KV_FORM("DB D9", Fcmov(TCondition::NotParity, St1)),
    // x87 on memory, and the addressing forms
    KV_FORM("DB 28", Fld(Tword(Rax))),
    KV_FORM("DB 68 F8", Fld(Tword(Rax, -8))),
    KV_FORM("DB 2C 24", Fld(Tword(Rsp))),
    KV_FORM("DB 6C 24 20", Fld(Tword(Rsp, 32))),
    KV_FORM("DB 6C 24 7F", Fld(Tword(Rsp, 127))),
    KV_FORM("DB AC 24 80 00 00 00", Fld(Tword(Rsp, 128))),
    KV_FORM("DB 68 80", Fld(Tword(Rax, -128))),
    KV_FORM("DB A8 7F FF FF FF", Fld(Tword(Rax, -129))),
    KV_FORM("DB 6D 00", Fld(Tword(Rbp))),
    KV_FORM("41 DB 6D 00", Fld(Tword(R13))),
    KV_FORM("41 DB 6C 24 08", Fld(Tword(R12, 8))),
    KV_FORM("41 DB 28", Fld(Tword(R8))),
    KV_FORM("DB 38", Fstp(Tword(Rax))),
    KV_FORM("DD 00", Fld(Qword(Rax))),
    KV_FORM("DD 44 24 08", Fld(Qword(Rsp, 8))),
    KV_FORM("DC 00", Farith(op::TX87Arithmetic::Add, Qword(Rax))),
    KV_FORM("DC 48 08", Farith(op::TX87Arithmetic::Multiply, Qword(Rax, 8))),
    KV_FORM("DC 20", Farith(op::TX87Arithmetic::Subtract, Qword(Rax))),
    KV_FORM("DC 34 24", Farith(op::TX87Arithmetic::Divide, Qword(Rsp))),
    KV_FORM("DB 7C 24 10", Fstp(Tword(Rsp, 16))),
    KV_FORM("DB 84 24 E0 00 00 00", Fild(Dword(Rsp, 224))),
    // mov
    KV_FORM("89 CA", Mov(Edx, Ecx)),
    KV_FORM("41 89 C0", Mov(R8d, Eax)),
    KV_FORM("44 89 C8", Mov(Eax, R9d)),
    KV_FORM("48 89 C8", Mov(Rax, Rcx)),
    KV_FORM("88 C8", Mov(Al, Cl)),
    KV_FORM("8B 48 06", Mov(Ecx, Dword(Rax, 6))),
    KV_FORM("8B 48 04", Mov(Ecx, Dword(Rax, 4))), // a double's top half
    KV_FORM("8B 8C 24 E4 00 00 00", Mov(Ecx, Dword(Rsp, 228))),
    KV_FORM("44 89 94 24 E4 00 00 00", Mov(Dword(Rsp, 228), R10d)),
    KV_FORM("66 89 48 08", Mov(Word(Rax, 8), Cx)),
    KV_FORM("48 C7 C0 78 56 34 12", Mov(Rax, 0x12345678)),
    KV_FORM("48 B8 FF FF FF FF 00 00 00 00", Mov(Rax, 0xFFFFFFFF)),
    KV_FORM("48 C7 C0 FE FF FF FF", Mov(Rax, -2)),
    KV_FORM("48 B8 BC 9A 78 56 34 12 00 00", Mov(Rax, 0x123456789ABC)),
    KV_FORM("49 B9 78 56 34 12 FF 7F 00 00", Mov(R9, 0x7FFF12345678)),
    KV_FORM("B9 01 00 00 00", Mov(Ecx, 1)),
    KV_FORM("41 B8 00 00 00 00", Mov(R8d, 0)),
    KV_FORM("48 C7 00 00 00 00 00", Mov(Qword(Rax), 0)),
    KV_FORM("66 C7 40 08 00 80", Mov(Word(Rax, 8), 0x8000)),
    KV_FORM("66 C7 40 08 00 00", Mov(Word(Rax, 8), 0)),
    KV_FORM("C7 44 24 04 01 00 00 00", Mov(Dword(Rsp, 4), 1)),
    // movzx, lea
    KV_FORM("0F B7 48 08", Movzx(Ecx, Word(Rax, 8))),
    KV_FORM("0F B7 40 08", Movzx(Eax, Word(Rax, 8))),
    KV_FORM("44 0F B6 D0", Movzx(R10d, Al)),
    KV_FORM("0F B6 F0", Movzx(Esi, Al)),
    KV_FORM("40 0F B6 C6", Movzx(Eax, Width(Rsi, 1))),
    KV_FORM("0F B7 C1", Movzx(Eax, Cx)),
    KV_FORM("44 8D 42 01", Lea(R8d, Address(Rdx, 1))),
    KV_FORM("48 8D BC 24 E4 00 00 00", Lea(Rdi, Address(Rsp, 228))),
    // arithmetic
    KV_FORM("48 81 C4 60 01 00 00", Add(Rsp, 0x160)),
    KV_FORM("48 81 EC 60 01 00 00", Sub(Rsp, 0x160)),
    KV_FORM("48 83 C4 7F", Add(Rsp, 127)),
    KV_FORM("48 81 C4 80 00 00 00", Add(Rsp, 128)),
    KV_FORM("48 83 EC 80", Sub(Rsp, -128)),
    KV_FORM("81 C2 FF 7F 00 00", Add(Edx, 0x7FFF)),
    KV_FORM("81 E2 FF 7F 00 00", And(Edx, 0x7FFF)),
    KV_FORM("41 81 E1 00 80 00 00", And(R9d, 0x8000)),
    KV_FORM("83 E0 01", And(Eax, 1)),
    KV_FORM("81 E1 00 00 F0 7F", And(Ecx, 0x7FF00000)), // a double's exponent
    KV_FORM("21 D1", And(Ecx, Edx)),
    KV_FORM("20 C8", And(Al, Cl)),
    KV_FORM("41 09 D0", Or(R8d, Edx)),
    KV_FORM("45 09 C1", Or(R9d, R8d)),
    KV_FORM("48 0B 08", Or(Rcx, Qword(Rax))),
    KV_FORM("49 09 C9", Or(R9, Rcx)),
    KV_FORM("08 C8", Or(Al, Cl)),
    KV_FORM("08 D0", Or(Al, Dl)),
    KV_FORM("45 31 C9", Xor(R9d, R9d)),
    KV_FORM("44 31 C1", Xor(Ecx, R8d)),
    KV_FORM("83 F2 01", Xor(Edx, 1)),
    KV_FORM("30 C8", Xor(Al, Cl)),
    KV_FORM("83 B4 24 E4 00 00 00 01", Xor(Dword(Rsp, 228), 1)),
    KV_FORM("83 BC 24 90 01 00 00 00", Cmp(Dword(Rsp, 400), 0)),
    KV_FORM("80 F9 FF", Cmp(Cl, 0xFF)),
    KV_FORM("81 F9 00 00 F0 7F", Cmp(Ecx, 0x7FF00000)),
    // shifts, test, setcc, cmovcc
    KV_FORM("C1 EA 10", Shr(Edx, 16)),
    KV_FORM("C1 E8 0F", Shr(Eax, 15)),
    KV_FORM("C1 E8 09", Shr(Eax, 9)),
    KV_FORM("C1 E1 0F", Shl(Ecx, 15)),
    KV_FORM("D1 E8", Shr(Eax, 1)),
    KV_FORM("4D 85 C9", Test(R9, R9)),
    KV_FORM("45 85 D2", Test(R10d, R10d)),
    KV_FORM("85 F6", Test(Esi, Esi)),
    KV_FORM("0F 97 C0", Set(TCondition::Above, Al)),
    KV_FORM("0F 93 C0", Set(TCondition::AboveEqual, Al)),
    KV_FORM("0F 94 C0", Set(TCondition::Equal, Al)),
    KV_FORM("0F 95 C2", Set(TCondition::NotEqual, Dl)),
    KV_FORM("0F 9A C1", Set(TCondition::Parity, Cl)),
    KV_FORM("0F 9B C1", Set(TCondition::NotParity, Cl)),
    KV_FORM("45 0F 45 C1", Cmov(TCondition::NotEqual, R8d, R9d)),
    KV_FORM("45 0F 4A C1", Cmov(TCondition::Parity, R8d, R9d)),
    // calls
    KV_FORM("FF D0", Call(Rax)),
    KV_FORM("41 FF D3", Call(R11)),
    KV_FORM("C3", Ret()),
};
// clang-format on

class Encoding : public ::testing::TestWithParam<TForm> {};

// Assembled returns a std::string, so comparing it with the const char* of the row compares
// characters and not pointers.
TEST_P(Encoding, IsTheManualsBytes) { EXPECT_EQ(Assembled(GetParam().Emit), GetParam().Expected); }

// Each row becomes a test of its own, numbered by its place in the table: a wrong encoding fails
// alone, and a row put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(X86Assembler, Encoding, ::testing::ValuesIn(Forms));

// Jumps and data at labels, bound before and after their use.
struct TSequence {
    // Names the case in GoogleTest's output through PrintTo; nothing compares it.
    const char* Name;
    const char* Expected;
    std::function<void(TAssembler&)> Emit;
};

void PrintTo(const TSequence& s, std::ostream* os) { *os << s.Name; }

// As an x87 extended value, 1.5 is the significand C0 00 00 00 00 00 00 00 (binary 1.1 with its
// leading one stored) and the exponent 3FFF; in memory, lowest byte first, that is seven zero
// bytes, then C0 FF 3F.
const long double Constant = 1.5L;

// In the expected bytes a displacement counts from the end of its instruction to the label, lowest
// byte first. The cases place their labels so that counting from anywhere else would give another
// number.
const TSequence Sequences[] = {
    {"a conditional jump forward takes four bytes", "0F 85 02 00 00 00 D9 EE C3",
     [](TAssembler& a) {
         const TLabel l = a.NewLabel();
         // The label has no place yet, so the long form is taken although the distance would fit a
         // byte. The jump fills bytes 0 to 5 and fldz 6 and 7; the label is at 8, and 8 - 6 = 2.
         a.Jump(TCondition::NotEqual, l);
         a.Fldz();
         a.Bind(l);
         a.Ret();
     }},
    {"a jump forward", "E9 02 00 00 00 D9 EE C3",
     [](TAssembler& a) {
         const TLabel l = a.NewLabel();
         // The unconditional form is a byte shorter: it ends at 5, the label is at 7, and the
         // displacement is again 2.
         a.Jump(l);
         a.Fldz();
         a.Bind(l);
         a.Ret();
     }},
    {"a conditional jump back that reaches in a byte", "D9 EE 7A FC",
     [](TAssembler& a) {
         const TLabel l = a.NewLabel();
         a.Bind(l);
         a.Fldz();
         // The label is at 0 and already bound, so the distance is known and the two-byte form is
         // chosen. It ends at 4, and 0 - 4 = -4 is FC.
         a.Jump(TCondition::Parity, l);
     }},
    {"two uses of one label, one before it, one after", "0F 84 02 00 00 00 D9 EE C3 74 FD",
     [](TAssembler& a) {
         const TLabel l = a.NewLabel();
         a.Jump(TCondition::Equal, l);
         a.Fldz();
         a.Bind(l);
         a.Ret();
         // The same label is now behind. It is at 8, on the ret, and this jump ends at 11, so 8 -
         // 11 = -3 is FD, while the first use still gets its four-byte 2.
         a.Jump(TCondition::Equal, l);
     }},
    {"data after the code, aligned, read relative to the instruction",
     "DB 2D 0A 00 00 00 C3 CC CC CC CC CC CC CC CC CC 00 00 00 00 00 00 00 C0 FF 3F",
     [](TAssembler& a) {
         const TLabel data = a.NewLabel();
         a.Fld(Tword(data));
         a.Ret();
         // Must come before Bind, or the label would name the padding instead of the value. The
         // code ends at 7, nine CC bytes (int3, which traps if run) fill it up to 16, and the fld
         // that ends at 6 reads at 16 - 6 = 10, or 0A.
         a.AlignData(16);
         a.Bind(data);
         // Ten bytes are the whole extended value. A long double takes more room than that on
         // x86-64, and the rest is padding whose content is not defined, so embedding sizeof bytes
         // would make the expected text unreliable.
         a.Embed(&Constant, 10);
     }},
    {"a double of the code's data, an operand of the x87 arithmetic",
     "DC 0D 01 00 00 00 C3 00 00 00 00 00 00 00 40",
     [](TAssembler& a) {
         const TLabel data = a.NewLabel();
         // An operand with no base register, a width of 8 bytes and a label. The instruction ends
         // at 6 and ret takes that byte, so the value is at 7 and the displacement is 1. Nothing
         // aligns the data here, and x87 loads do not need it.
         a.Farith(op::TX87Arithmetic::Multiply, TMem{{}, 0, 8, data});
         a.Ret();
         a.Bind(data);
         const double two = 2.0;
         // The local is gone by the time Assembled reads the code, so the case also relies on its
         // bytes being taken during this call.
         a.Embed(&two, 8);
     }},
    {"data relative to an instruction with an immediate after the displacement",
     "83 3D 01 00 00 00 07 C3 05 00 00 00",
     [](TAssembler& a) {
         const TLabel data = a.NewLabel();
         // The immediate 07 follows the displacement, and the processor counts from the end of the
         // whole instruction. That end is 7 and the data is at 8, so the displacement is 1;
         // counting from the end of the displacement field, at 6, would give 2 and read one byte
         // too far.
         a.Cmp(TMem{{}, 0, 4, data}, 7);
         a.Ret();
         a.Bind(data);
         const uint32_t five = 5;
         a.Embed(&five, 4);
     }},
};

class Labels : public ::testing::TestWithParam<TSequence> {};

// Each row gets a new assembler, so no label or use from one sequence can reach the next.
TEST_P(Labels, AreResolved) { EXPECT_EQ(Assembled(GetParam().Emit), GetParam().Expected); }

INSTANTIATE_TEST_SUITE_P(X86Assembler, Labels, ::testing::ValuesIn(Sequences));

// A jump back farther than a byte reaches takes four.
TEST(X86Assembler, JumpsBackFarInFourBytes)
{
    TAssembler a;
    const TLabel l = a.NewLabel();
    a.Bind(l);
    // 64 is the smallest count that is too far: a two-byte jump after it would end at 130, and
    // -130 does not fit a signed byte. With 63 it would end at 128, and -128 still fits.
    for (int i = 0; i < 64; ++i)
        a.Fldz(); // 128 bytes
    a.Jump(l);
    a.Jump(TCondition::Equal, l);
    ASSERT_TRUE(a.Resolve());
    // The 128 bytes of fldz are skipped. The first jump ends at 133, and -133 is FFFFFF7B; the
    // conditional one is six bytes long and ends at 139, and -139 is FFFFFF75.
    EXPECT_EQ(Hex(a.Code().subspan(128)), "E9 7B FF FF FF 0F 84 75 FF FF FF");
}

// Clear starts a new routine: labels and their uses of the last one go.
TEST(X86Assembler, ClearForgetsTheLastRoutine)
{
    TAssembler a;
    // The label is never bound, so Resolve has to fail, which leaves both an open use and a
    // failure for Clear to wipe out.
    a.Jump(a.NewLabel());
    EXPECT_FALSE(a.Resolve());
    a.Clear();
    const TLabel l = a.NewLabel();
    a.Bind(l);
    a.Jump(l);
    ASSERT_TRUE(a.Resolve());
    // A jump to itself: it ends at 2 and goes to 0, so the displacement is -2, or FE. Any byte
    // left from the first routine would show before it.
    EXPECT_EQ(Hex(a.Code()), "EB FE");
}

// The last instruction taken back, unless a label is bound or used after
// where the code is taken back to.
TEST(X86Assembler, TakesBackTheLastInstruction)
{
    TAssembler a;
    a.Fld(St0);
    a.Fld(St1);
    // The argument is the length to keep, not the number of bytes to drop. Each fld is two bytes,
    // so 2 keeps the first, D9 C0, and the faddp then goes where the second one was.
    ASSERT_TRUE(a.TakeBack(2));
    a.Faddp(St1);
    ASSERT_TRUE(a.Resolve());
    EXPECT_EQ(Hex(a.Code()), "D9 C0 DE C1");

    a.Clear();
    a.Fld(St0);
    // Bound at 2, behind the cut at 0: with the code gone, the label would point past its end.
    a.Bind(a.NewLabel());
    EXPECT_FALSE(a.TakeBack(0)) << "a label bound after";
    a.Clear();
    a.Fld(St0);
    // The jump starts at 2, so cutting there would leave a recorded use whose displacement bytes
    // no longer exist.
    a.Jump(a.NewLabel());
    EXPECT_FALSE(a.TakeBack(2)) << "a label used after";
    // The code is 7 bytes long at this point, 2 of fld and 5 of the jump, so 100 is a length it
    // never had.
    EXPECT_FALSE(a.TakeBack(100)) << "past the end";
}

// What the processor cannot encode (or the assembler has no form for) makes
// no code at all, rather than other bytes.
TEST(X86Assembler, RefusesWhatItCannotEncode)
{
    // Several rows sit just past a limit. 1 << 31 is the first positive value that a sign-extended
    // dword cannot hold, 256 the first that needs a ninth bit, and St(8) the first number beyond
    // the eight x87 registers. A shift of eax by 32 would be masked to 0 by the processor. Less
    // depends on the sign and overflow flags, while fcmov can test just carry, zero and parity.
    const struct {
        const char* what;
        std::function<void(TAssembler&)> emit;
    } cases[] = {
        {"fnstsw to another register than ax", [](TAssembler& a) { a.Fnstsw(Eax); }},
        {"fcmov on a condition the x87 cannot test", [](TAssembler& a) { a.Fcmov(TCondition::Less, St1); }},
        {"an x87 register past st7", [](TAssembler& a) { a.Fld(St(8)); }},
        {"fmul without st0", [](TAssembler& a) { a.Fmul(St1, St(2)); }},
        {"x87 arithmetic without st0", [](TAssembler& a) { a.Farith(op::TX87Arithmetic::Add, St1, St(2)); }},
        {"x87 arithmetic on an extended value in memory",
         [](TAssembler& a) { a.Farith(op::TX87Arithmetic::Add, Tword(Rax)); }},
        {"fld of a dword", [](TAssembler& a) { a.Fld(Dword(Rax)); }},
        {"fild of a tword", [](TAssembler& a) { a.Fild(Tword(Rax)); }},
        {"mov between widths", [](TAssembler& a) { a.Mov(Eax, Cx); }},
        {"mov from memory of another width", [](TAssembler& a) { a.Mov(Eax, Qword(Rax)); }},
        {"a dword immediate out of range", [](TAssembler& a) { a.Mov(Ecx, int64_t{1} << 32); }},
        {"a qword in memory that is no sign-extended dword", [](TAssembler& a) { a.Mov(Qword(Rax), 1LL << 31); }},
        {"arithmetic with a 64-bit immediate", [](TAssembler& a) { a.Add(Rsp, int64_t{1} << 31); }},
        {"a byte immediate out of range", [](TAssembler& a) { a.And(Al, 256); }},
        {"a 32-bit base register", [](TAssembler& a) { a.Fld(Tword(Eax)); }},
        {"setcc into a dword", [](TAssembler& a) { a.Set(TCondition::Equal, Eax); }},
        {"cmov on bytes", [](TAssembler& a) { a.Cmov(TCondition::Equal, Al, Cl); }},
        {"movzx of a dword", [](TAssembler& a) { a.Movzx(Rax, Eax); }},
        {"a shift by the width", [](TAssembler& a) { a.Shl(Eax, 32); }},
        {"a call through a dword", [](TAssembler& a) { a.Call(Eax); }},
        {"a label never bound", [](TAssembler& a) { a.Jump(TCondition::Equal, a.NewLabel()); }},
        {"a label bound twice",
         [](TAssembler& a) {
             const TLabel l = a.NewLabel();
             a.Bind(l);
             // Both binds are at offset 0, so the second is refused for being a second one, even
             // where it would not move the label.
             a.Bind(l);
         }},
        {"a label of no assembler", [](TAssembler& a) { a.Jump(TLabel{}); }},
        {"an alignment that is no power of two", [](TAssembler& a) { a.AlignData(12); }},
    };
    // EXPECT rather than ASSERT, so one encoding that slips through does not hide the cases after
    // it; the row's text in the message tells which one it was.
    for (const auto& c : cases)
        EXPECT_EQ(Assembled(c.emit), "invalid") << c.what;
}

} // namespace

} // namespace kv::x86
