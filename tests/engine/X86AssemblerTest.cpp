// The x86 assembler of the code generator: the bytes of every instruction
// form it writes (Intel SDM vol. 2), with the operands that change the
// encoding (REX registers, rsp, rbp, r12 and r13 as a base, byte and dword
// displacements and immediates, the widths of mov's immediate), its labels,
// and what it refuses. Where AsmJit is installed, each form's bytes are
// checked against the ones AsmJit writes for the same instruction too.
#include "kvMath/vm/x86/Assembler.h"

#include <gtest/gtest.h>

#ifdef KV_WITH_ASMJIT
#include <asmjit/x86.h>
#endif

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace kv::x86 {

namespace {

std::string Hex(std::span<const uint8_t> bytes)
{
    std::string text;
    for (uint8_t b : bytes) {
        char digits[4];
        std::snprintf(digits, sizeof digits, text.empty() ? "%02X" : " %02X", b);
        text += digits;
    }
    return text;
}

std::string Assembled(const std::function<void(TAssembler&)>& emit)
{
    TAssembler a;
    emit(a);
    if (!a.Resolve())
        return "invalid";
    return Hex(a.Code());
}

#ifdef KV_WITH_ASMJIT
using TAsmJit = asmjit::x86::Assembler;

std::string AssembledByAsmJit(const std::function<void(TAsmJit&)>& emit)
{
    asmjit::CodeHolder code;
    code.init(asmjit::Environment::host());
    TAsmJit a(&code);
    emit(a);
    code.flatten();
    if (code.resolveUnresolvedLinks() != asmjit::kErrorOk)
        return "invalid";
    std::vector<uint8_t> bytes(code.codeSize());
    code.copyFlattenedData(bytes.data(), bytes.size());
    return Hex(bytes);
}
#define KV_ASMJIT(...) [](TAsmJit & j) { __VA_ARGS__; }
#else
struct TAsmJit {};
#define KV_ASMJIT(...) nullptr
#endif

struct TForm {
    const char* Expected;
    const char* Source;
    std::function<void(TAssembler&)> Emit;
    std::function<void(TAsmJit&)> EmitByAsmJit;
};

void PrintTo(const TForm& f, std::ostream* os) { *os << f.Source; }

// One instruction as this assembler writes it and as AsmJit does.
#define KV_FORM(expected, ours, asmjit) {expected, #ours, [](TAssembler& a) { a.ours; }, KV_ASMJIT(j.asmjit)}

#ifdef KV_WITH_ASMJIT
namespace aj = asmjit::x86;
#endif

// clang-format off
const TForm Forms[] = {
    // x87 without operands
    KV_FORM("D9 EE", Fldz(), fldz()),
    KV_FORM("D9 E8", Fld1(), fld1()),
    KV_FORM("D9 E0", Fchs(), fchs()),
    KV_FORM("D9 E5", Fxam(), fxam()),
    KV_FORM("DF E0", Fnstsw(Ax), fnstsw(aj::ax)),
    // x87 on st(i)
    KV_FORM("D9 C0", Fld(St0), fld(aj::st0)),
    KV_FORM("D9 C7", Fld(St(7)), fld(aj::st7)),
    KV_FORM("DD D8", Fstp(St0), fstp(aj::st0)),
    KV_FORM("DD D9", Fstp(St1), fstp(aj::st1)),
    KV_FORM("D9 C9", Fxch(St1), fxch(aj::st1)),
    KV_FORM("D9 CF", Fxch(St(7)), fxch(aj::st7)),
    KV_FORM("DE C1", Faddp(St1), faddp(aj::st1)),
    KV_FORM("DE E9", Fsubp(St1), fsubp(aj::st1)),
    KV_FORM("DE C9", Fmulp(St1), fmulp(aj::st1)),
    KV_FORM("DE F9", Fdivp(St1), fdivp(aj::st1)),
    KV_FORM("DE F1", Fdivrp(St1), fdivrp(aj::st1)),
    KV_FORM("D8 C9", Fmul(St0, St1), fmul(aj::st0, aj::st1)),
    KV_FORM("D8 C8", Fmul(St0, St0), fmul(aj::st0, aj::st0)),
    KV_FORM("DC C9", Fmul(St1, St0), fmul(aj::st1, aj::st0)),
    KV_FORM("DB F1", Fcomi(St1), fcomi(aj::st1)),
    KV_FORM("DB E9", Fucomi(St1), fucomi(aj::st1)),
    KV_FORM("DF E9", Fucomip(St1), fucomip(aj::st1)),
    KV_FORM("DF EB", Fucomip(St(3)), fucomip(aj::st3)),
    KV_FORM("DA C1", Fcmov(TCondition::Below, St1), fcmovb(aj::st1)),
    KV_FORM("DA C9", Fcmov(TCondition::Equal, St1), fcmove(aj::st1)),
    KV_FORM("DA D1", Fcmov(TCondition::BelowEqual, St1), fcmovbe(aj::st1)),
    KV_FORM("DA D9", Fcmov(TCondition::Parity, St1), fcmovu(aj::st1)),
    KV_FORM("DB C1", Fcmov(TCondition::AboveEqual, St1), fcmovnb(aj::st1)),
    KV_FORM("DB C9", Fcmov(TCondition::NotEqual, St1), fcmovne(aj::st1)),
    KV_FORM("DB D1", Fcmov(TCondition::Above, St1), fcmovnbe(aj::st1)),
    KV_FORM("DB D9", Fcmov(TCondition::NotParity, St1), fcmovnu(aj::st1)),
    // x87 on memory, and the addressing forms
    KV_FORM("DB 28", Fld(Tword(Rax)), fld(aj::tword_ptr(aj::rax))),
    KV_FORM("DB 68 F8", Fld(Tword(Rax, -8)), fld(aj::tword_ptr(aj::rax, -8))),
    KV_FORM("DB 2C 24", Fld(Tword(Rsp)), fld(aj::tword_ptr(aj::rsp))),
    KV_FORM("DB 6C 24 20", Fld(Tword(Rsp, 32)), fld(aj::tword_ptr(aj::rsp, 32))),
    KV_FORM("DB 6C 24 7F", Fld(Tword(Rsp, 127)), fld(aj::tword_ptr(aj::rsp, 127))),
    KV_FORM("DB AC 24 80 00 00 00", Fld(Tword(Rsp, 128)), fld(aj::tword_ptr(aj::rsp, 128))),
    KV_FORM("DB 68 80", Fld(Tword(Rax, -128)), fld(aj::tword_ptr(aj::rax, -128))),
    KV_FORM("DB A8 7F FF FF FF", Fld(Tword(Rax, -129)), fld(aj::tword_ptr(aj::rax, -129))),
    KV_FORM("DB 6D 00", Fld(Tword(Rbp)), fld(aj::tword_ptr(aj::rbp))),
    KV_FORM("41 DB 6D 00", Fld(Tword(R13)), fld(aj::tword_ptr(aj::r13))),
    KV_FORM("41 DB 6C 24 08", Fld(Tword(R12, 8)), fld(aj::tword_ptr(aj::r12, 8))),
    KV_FORM("41 DB 28", Fld(Tword(R8)), fld(aj::tword_ptr(aj::r8))),
    KV_FORM("DB 38", Fstp(Tword(Rax)), fstp(aj::tword_ptr(aj::rax))),
    KV_FORM("DB 7C 24 10", Fstp(Tword(Rsp, 16)), fstp(aj::tword_ptr(aj::rsp, 16))),
    KV_FORM("DB 84 24 E0 00 00 00", Fild(Dword(Rsp, 224)), fild(aj::dword_ptr(aj::rsp, 224))),
    // mov
    KV_FORM("89 CA", Mov(Edx, Ecx), mov(aj::edx, aj::ecx)),
    KV_FORM("41 89 C0", Mov(R8d, Eax), mov(aj::r8d, aj::eax)),
    KV_FORM("44 89 C8", Mov(Eax, R9d), mov(aj::eax, aj::r9d)),
    KV_FORM("48 89 C8", Mov(Rax, Rcx), mov(aj::rax, aj::rcx)),
    KV_FORM("88 C8", Mov(Al, Cl), mov(aj::al, aj::cl)),
    KV_FORM("8B 48 06", Mov(Ecx, Dword(Rax, 6)), mov(aj::ecx, aj::dword_ptr(aj::rax, 6))),
    KV_FORM("8B 8C 24 E4 00 00 00", Mov(Ecx, Dword(Rsp, 228)), mov(aj::ecx, aj::dword_ptr(aj::rsp, 228))),
    KV_FORM("44 89 94 24 E4 00 00 00", Mov(Dword(Rsp, 228), R10d), mov(aj::dword_ptr(aj::rsp, 228), aj::r10d)),
    KV_FORM("66 89 48 08", Mov(Word(Rax, 8), Cx), mov(aj::word_ptr(aj::rax, 8), aj::cx)),
    KV_FORM("48 C7 C0 78 56 34 12", Mov(Rax, 0x12345678), mov(aj::rax, 0x12345678)),
    KV_FORM("48 B8 FF FF FF FF 00 00 00 00", Mov(Rax, 0xFFFFFFFF), mov(aj::rax, 0xFFFFFFFF)),
    KV_FORM("48 C7 C0 FE FF FF FF", Mov(Rax, -2), mov(aj::rax, -2)),
    KV_FORM("48 B8 BC 9A 78 56 34 12 00 00", Mov(Rax, 0x123456789ABC), mov(aj::rax, 0x123456789ABC)),
    KV_FORM("49 B9 78 56 34 12 FF 7F 00 00", Mov(R9, 0x7FFF12345678), mov(aj::r9, 0x7FFF12345678)),
    KV_FORM("B9 01 00 00 00", Mov(Ecx, 1), mov(aj::ecx, 1)),
    KV_FORM("41 B8 00 00 00 00", Mov(R8d, 0), mov(aj::r8d, 0)),
    KV_FORM("48 C7 00 00 00 00 00", Mov(Qword(Rax), 0), mov(aj::qword_ptr(aj::rax), 0)),
    KV_FORM("66 C7 40 08 00 80", Mov(Word(Rax, 8), 0x8000), mov(aj::word_ptr(aj::rax, 8), 0x8000)),
    KV_FORM("66 C7 40 08 00 00", Mov(Word(Rax, 8), 0), mov(aj::word_ptr(aj::rax, 8), 0)),
    KV_FORM("C7 44 24 04 01 00 00 00", Mov(Dword(Rsp, 4), 1), mov(aj::dword_ptr(aj::rsp, 4), 1)),
    // movzx, lea
    KV_FORM("0F B7 48 08", Movzx(Ecx, Word(Rax, 8)), movzx(aj::ecx, aj::word_ptr(aj::rax, 8))),
    KV_FORM("0F B7 40 08", Movzx(Eax, Word(Rax, 8)), movzx(aj::eax, aj::word_ptr(aj::rax, 8))),
    KV_FORM("44 0F B6 D0", Movzx(R10d, Al), movzx(aj::r10d, aj::al)),
    KV_FORM("0F B6 F0", Movzx(Esi, Al), movzx(aj::esi, aj::al)),
    KV_FORM("40 0F B6 C6", Movzx(Eax, Width(Rsi, 1)), movzx(aj::eax, aj::sil)),
    KV_FORM("0F B7 C1", Movzx(Eax, Cx), movzx(aj::eax, aj::cx)),
    KV_FORM("44 8D 42 01", Lea(R8d, Address(Rdx, 1)), lea(aj::r8d, aj::ptr(aj::rdx, 1))),
    KV_FORM("48 8D BC 24 E4 00 00 00", Lea(Rdi, Address(Rsp, 228)), lea(aj::rdi, aj::ptr(aj::rsp, 228))),
    // arithmetic
    KV_FORM("48 81 C4 60 01 00 00", Add(Rsp, 0x160), add(aj::rsp, 0x160)),
    KV_FORM("48 81 EC 60 01 00 00", Sub(Rsp, 0x160), sub(aj::rsp, 0x160)),
    KV_FORM("48 83 C4 7F", Add(Rsp, 127), add(aj::rsp, 127)),
    KV_FORM("48 81 C4 80 00 00 00", Add(Rsp, 128), add(aj::rsp, 128)),
    KV_FORM("48 83 EC 80", Sub(Rsp, -128), sub(aj::rsp, -128)),
    KV_FORM("81 C2 FF 7F 00 00", Add(Edx, 0x7FFF), add(aj::edx, 0x7FFF)),
    KV_FORM("81 E2 FF 7F 00 00", And(Edx, 0x7FFF), and_(aj::edx, 0x7FFF)),
    KV_FORM("41 81 E1 00 80 00 00", And(R9d, 0x8000), and_(aj::r9d, 0x8000)),
    KV_FORM("83 E0 01", And(Eax, 1), and_(aj::eax, 1)),
    KV_FORM("21 D1", And(Ecx, Edx), and_(aj::ecx, aj::edx)),
    KV_FORM("20 C8", And(Al, Cl), and_(aj::al, aj::cl)),
    KV_FORM("41 09 D0", Or(R8d, Edx), or_(aj::r8d, aj::edx)),
    KV_FORM("45 09 C1", Or(R9d, R8d), or_(aj::r9d, aj::r8d)),
    KV_FORM("48 0B 08", Or(Rcx, Qword(Rax)), or_(aj::rcx, aj::qword_ptr(aj::rax))),
    KV_FORM("49 09 C9", Or(R9, Rcx), or_(aj::r9, aj::rcx)),
    KV_FORM("08 C8", Or(Al, Cl), or_(aj::al, aj::cl)),
    KV_FORM("08 D0", Or(Al, Dl), or_(aj::al, aj::dl)),
    KV_FORM("45 31 C9", Xor(R9d, R9d), xor_(aj::r9d, aj::r9d)),
    KV_FORM("44 31 C1", Xor(Ecx, R8d), xor_(aj::ecx, aj::r8d)),
    KV_FORM("83 F2 01", Xor(Edx, 1), xor_(aj::edx, 1)),
    KV_FORM("30 C8", Xor(Al, Cl), xor_(aj::al, aj::cl)),
    KV_FORM("83 B4 24 E4 00 00 00 01", Xor(Dword(Rsp, 228), 1), xor_(aj::dword_ptr(aj::rsp, 228), 1)),
    KV_FORM("83 BC 24 90 01 00 00 00", Cmp(Dword(Rsp, 400), 0), cmp(aj::dword_ptr(aj::rsp, 400), 0)),
    KV_FORM("80 F9 FF", Cmp(Cl, 0xFF), cmp(aj::cl, 0xFF)),
    // shifts, test, setcc, cmovcc
    KV_FORM("C1 EA 10", Shr(Edx, 16), shr(aj::edx, 16)),
    KV_FORM("C1 E8 0F", Shr(Eax, 15), shr(aj::eax, 15)),
    KV_FORM("C1 E8 09", Shr(Eax, 9), shr(aj::eax, 9)),
    KV_FORM("C1 E1 0F", Shl(Ecx, 15), shl(aj::ecx, 15)),
    KV_FORM("D1 E8", Shr(Eax, 1), shr(aj::eax, 1)),
    KV_FORM("4D 85 C9", Test(R9, R9), test(aj::r9, aj::r9)),
    KV_FORM("45 85 D2", Test(R10d, R10d), test(aj::r10d, aj::r10d)),
    KV_FORM("85 F6", Test(Esi, Esi), test(aj::esi, aj::esi)),
    KV_FORM("0F 97 C0", Set(TCondition::Above, Al), seta(aj::al)),
    KV_FORM("0F 93 C0", Set(TCondition::AboveEqual, Al), setae(aj::al)),
    KV_FORM("0F 94 C0", Set(TCondition::Equal, Al), sete(aj::al)),
    KV_FORM("0F 95 C2", Set(TCondition::NotEqual, Dl), setne(aj::dl)),
    KV_FORM("0F 9A C1", Set(TCondition::Parity, Cl), setp(aj::cl)),
    KV_FORM("0F 9B C1", Set(TCondition::NotParity, Cl), setnp(aj::cl)),
    KV_FORM("45 0F 45 C1", Cmov(TCondition::NotEqual, R8d, R9d), cmovne(aj::r8d, aj::r9d)),
    KV_FORM("45 0F 4A C1", Cmov(TCondition::Parity, R8d, R9d), cmovp(aj::r8d, aj::r9d)),
    // calls
    KV_FORM("FF D0", Call(Rax), call(aj::rax)),
    KV_FORM("41 FF D3", Call(R11), call(aj::r11)),
    KV_FORM("C3", Ret(), ret()),
};
// clang-format on

class Encoding : public ::testing::TestWithParam<TForm> {};

TEST_P(Encoding, IsTheManualsBytes) { EXPECT_EQ(Assembled(GetParam().Emit), GetParam().Expected); }

#ifdef KV_WITH_ASMJIT
TEST_P(Encoding, IsAsmJits) { EXPECT_EQ(AssembledByAsmJit(GetParam().EmitByAsmJit), GetParam().Expected); }
#endif

INSTANTIATE_TEST_SUITE_P(X86Assembler, Encoding, ::testing::ValuesIn(Forms));

// Jumps and data at labels, bound before and after their use.
struct TSequence {
    const char* Name;
    const char* Expected;
    std::function<void(TAssembler&)> Emit;
    std::function<void(TAsmJit&)> EmitByAsmJit;
};

void PrintTo(const TSequence& s, std::ostream* os) { *os << s.Name; }

const long double Constant = 1.5L;

const TSequence Sequences[] = {
    {"a conditional jump forward takes four bytes", "0F 85 02 00 00 00 D9 EE C3",
     [](TAssembler& a) {
         const TLabel l = a.NewLabel();
         a.Jump(TCondition::NotEqual, l);
         a.Fldz();
         a.Bind(l);
         a.Ret();
     },
     KV_ASMJIT(const asmjit::Label l = j.newLabel(); j.jne(l); j.fldz(); j.bind(l); j.ret())},
    {"a jump forward", "E9 02 00 00 00 D9 EE C3",
     [](TAssembler& a) {
         const TLabel l = a.NewLabel();
         a.Jump(l);
         a.Fldz();
         a.Bind(l);
         a.Ret();
     },
     KV_ASMJIT(const asmjit::Label l = j.newLabel(); j.jmp(l); j.fldz(); j.bind(l); j.ret())},
    {"a conditional jump back that reaches in a byte", "D9 EE 7A FC",
     [](TAssembler& a) {
         const TLabel l = a.NewLabel();
         a.Bind(l);
         a.Fldz();
         a.Jump(TCondition::Parity, l);
     },
     KV_ASMJIT(const asmjit::Label l = j.newLabel(); j.bind(l); j.fldz(); j.jp(l))},
    {"two uses of one label, one before it, one after", "0F 84 02 00 00 00 D9 EE C3 74 FD",
     [](TAssembler& a) {
         const TLabel l = a.NewLabel();
         a.Jump(TCondition::Equal, l);
         a.Fldz();
         a.Bind(l);
         a.Ret();
         a.Jump(TCondition::Equal, l);
     },
     KV_ASMJIT(const asmjit::Label l = j.newLabel(); j.je(l); j.fldz(); j.bind(l); j.ret(); j.je(l))},
    {"data after the code, aligned, read relative to the instruction",
     "DB 2D 0A 00 00 00 C3 CC CC CC CC CC CC CC CC CC 00 00 00 00 00 00 00 C0 FF 3F",
     [](TAssembler& a) {
         const TLabel data = a.NewLabel();
         a.Fld(Tword(data));
         a.Ret();
         a.AlignData(16);
         a.Bind(data);
         a.Embed(&Constant, 10);
     },
     KV_ASMJIT(const asmjit::Label data = j.newLabel(); j.fld(aj::tword_ptr(data)); j.ret();
               j.align(asmjit::AlignMode::kData, 16); j.bind(data); j.embed(&Constant, 10))},
    {"data relative to an instruction with an immediate after the displacement",
     "83 3D 01 00 00 00 07 C3 05 00 00 00",
     [](TAssembler& a) {
         const TLabel data = a.NewLabel();
         a.Cmp(TMem{{}, 0, 4, data}, 7);
         a.Ret();
         a.Bind(data);
         const uint32_t five = 5;
         a.Embed(&five, 4);
     },
     KV_ASMJIT(const asmjit::Label data = j.newLabel(); j.cmp(aj::dword_ptr(data), 7); j.ret(); j.bind(data);
               const uint32_t five = 5; j.embed(&five, 4))},
};

class Labels : public ::testing::TestWithParam<TSequence> {};

TEST_P(Labels, AreResolved) { EXPECT_EQ(Assembled(GetParam().Emit), GetParam().Expected); }

#ifdef KV_WITH_ASMJIT
TEST_P(Labels, AsAsmJitResolvesThem) { EXPECT_EQ(AssembledByAsmJit(GetParam().EmitByAsmJit), GetParam().Expected); }
#endif

INSTANTIATE_TEST_SUITE_P(X86Assembler, Labels, ::testing::ValuesIn(Sequences));

// A jump back farther than a byte reaches takes four.
TEST(X86Assembler, JumpsBackFarInFourBytes)
{
    TAssembler a;
    const TLabel l = a.NewLabel();
    a.Bind(l);
    for (int i = 0; i < 64; ++i)
        a.Fldz(); // 128 bytes
    a.Jump(l);
    a.Jump(TCondition::Equal, l);
    ASSERT_TRUE(a.Resolve());
    EXPECT_EQ(Hex(a.Code().subspan(128)), "E9 7B FF FF FF 0F 84 75 FF FF FF");
}

// Clear starts a new routine: labels and their uses of the last one go.
TEST(X86Assembler, ClearForgetsTheLastRoutine)
{
    TAssembler a;
    a.Jump(a.NewLabel());
    EXPECT_FALSE(a.Resolve());
    a.Clear();
    const TLabel l = a.NewLabel();
    a.Bind(l);
    a.Jump(l);
    ASSERT_TRUE(a.Resolve());
    EXPECT_EQ(Hex(a.Code()), "EB FE");
}

// What the processor cannot encode (or the assembler has no form for) makes
// no code at all, rather than other bytes.
TEST(X86Assembler, RefusesWhatItCannotEncode)
{
    const struct {
        const char* what;
        std::function<void(TAssembler&)> emit;
    } cases[] = {
        {"fnstsw to another register than ax", [](TAssembler& a) { a.Fnstsw(Eax); }},
        {"fcmov on a condition the x87 cannot test", [](TAssembler& a) { a.Fcmov(TCondition::Less, St1); }},
        {"an x87 register past st7", [](TAssembler& a) { a.Fld(St(8)); }},
        {"fmul without st0", [](TAssembler& a) { a.Fmul(St1, St(2)); }},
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
             a.Bind(l);
         }},
        {"a label of no assembler", [](TAssembler& a) { a.Jump(TLabel{}); }},
        {"an alignment that is no power of two", [](TAssembler& a) { a.AlignData(12); }},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Assembled(c.emit), "invalid") << c.what;
}

} // namespace

} // namespace kv::x86
