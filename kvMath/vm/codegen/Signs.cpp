// The signs of the imaginary zeros of a real program's values, where the code
// follows them: those known as it is generated cost nothing, the others are
// computed into the frame as it runs.
#include "kvMath/vm/codegen/CodeGenerator.h"

namespace kv {

using namespace x86;

// The top entry's sign, from a value's sign bit in memory.
void TCodeGenerator::ReadSign(const long double* v)
{
    FEmit.MovAddress(Rax, v);
    FEmit.Movzx(Eax, Word(Rax, 8));
    FEmit.Shr(Eax, 15);
    FStack.SetSign(FStack.Size() - 1, Eax);
}

// The sign bit of the number in st(k) into a register: a copy stored as it
// is (no flag raised) and its top bit read. The status word's read (fxam)
// costs several times as much, on AMD's cores most.
void TCodeGenerator::ValueSign(uint32_t k, TGp reg)
{
    FEmit.Fld(St(k));
    FEmit.Fstp(frame::SignScratch());
    FEmit.Movzx(reg, Word(Rsp, frame::SignScratch().Offset + 8));
    FEmit.Shr(reg, 15);
}

// A complex zero's imaginary part at an address: +0 or -0 by a known sign, or
// by the sign of the entry at index i.
void TCodeGenerator::StoreZero(const long double* target, std::size_t i)
{
    FEmit.MovAddress(Rax, target);
    FEmit.Mov(Qword(Rax), 0);
    if (FStack[i].Sign != Dynamic) {
        FEmit.Mov(Word(Rax, 8), FStack[i].Sign ? 0x8000 : 0);
        return;
    }
    FEmit.Mov(Ecx, frame::SignAt(i));
    FEmit.Shl(Ecx, 15);
    FEmit.Mov(Word(Rax, 8), Cx);
}

// The sign of a binary operation's imaginary zero from its operands', before
// it runs (ImagSign in the interpreter): a sum's is -0 only where both are; a
// product's and a quotient's depend on the values' signs.
void TCodeGenerator::BinarySign(TOpcode op)
{
    const std::size_t a = FStack.Size() - 2, b = FStack.Size() - 1;
    const int aSign = FStack[a].Sign, bSign = FStack[b].Sign;
    if (op == TOpcode::Add && aSign != Dynamic && bSign != Dynamic) {
        FStack[a].Sign = aSign & bSign;
        return;
    }
    if (op == TOpcode::Subtract && aSign != Dynamic && bSign != Dynamic) {
        FStack[a].Sign = aSign & (bSign ^ 1);
        return;
    }
    switch (op) {
    case TOpcode::Add:
        FStack.GetSign(a, Ecx);
        FStack.GetSign(b, Edx);
        FEmit.And(Ecx, Edx);
        break;
    case TOpcode::Subtract:
        FStack.GetSign(a, Ecx);
        FStack.GetSign(b, Edx);
        FEmit.Xor(Edx, 1);
        FEmit.And(Ecx, Edx);
        break;
    case TOpcode::Multiply: // (aI ^ sign b) & (sign a ^ bI)
    case TOpcode::Divide:   // (sign b ^ aI) & (sign a ^ bI ^ 1)
        ValueSign(0, Ecx);
        ValueSign(1, Edx);
        FStack.GetSign(a, R8d);
        FStack.GetSign(b, R9d);
        FEmit.Xor(Ecx, R8d);
        FEmit.Xor(Edx, R9d);
        if (op == TOpcode::Divide)
            FEmit.Xor(Edx, 1);
        FEmit.And(Ecx, Edx);
        break;
    default:
        FStack[a].Sign = 0;
        return;
    }
    FStack.SetSign(a, Ecx);
}

} // namespace kv
