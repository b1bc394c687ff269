// The emitter on AsmJit: the one file of the code generator that knows it.
#include "kvMath/vm/codegen/Emitter.h"

#include <asmjit/x86.h>

namespace kv {

namespace {

using namespace asmjit;

// One allocator for the process (it locks itself), its pages mapped twice
// (read+execute for the machine, read+write for the generator). Never
// destroyed: programs of evaluators that outlive static destruction still
// release into it.
JitAllocator& Allocator()
{
    static JitAllocator* allocator = [] {
        JitAllocator::CreateParams params{};
        params.options = JitAllocatorOptions::kUseDualMapping;
        return new JitAllocator(&params);
    }();
    return *allocator;
}

x86::Gp Gp(TGp r)
{
    switch (r.Bytes) {
    case 1: return x86::gpb_lo(r.Id);
    case 2: return x86::gpw(r.Id);
    case 4: return x86::gpd(r.Id);
    default: return x86::gpq(r.Id);
    }
}

x86::Mem Mem(const TMem& m)
{
    if (m.At.Valid())
        return x86::ptr(Label(m.At.Id), 0, m.Bytes);
    return x86::ptr(Gp(m.Base), m.Offset, m.Bytes);
}

x86::St St(TSt r) { return x86::st(r.Index); }

x86::CondCode Cond(TCondition c)
{
    switch (c) {
    case TCondition::Above: return x86::CondCode::kA;
    case TCondition::AboveEqual: return x86::CondCode::kAE;
    case TCondition::Equal: return x86::CondCode::kE;
    case TCondition::NotEqual: return x86::CondCode::kNE;
    case TCondition::Parity: return x86::CondCode::kP;
    default: return x86::CondCode::kNP;
    }
}

} // namespace

// The thread's, reused: a relink after a change of the model generates code
// again, and the holder keeps its memory from one routine to the next.
struct TEmitter::TAssembler {
    CodeHolder Code;
    x86::Assembler Asm;
};

TEmitter::TEmitter()
{
    static thread_local TAssembler assembler;
    FAssembler = &assembler;
    FAssembler->Code.init(Environment::host());
    FAssembler->Code.attach(&FAssembler->Asm);
}

TEmitter::~TEmitter() { FAssembler->Code.reset(); }

TLabel TEmitter::NewLabel() { return {FAssembler->Asm.newLabel().id()}; }
void TEmitter::Bind(TLabel label) { FAssembler->Asm.bind(Label(label.Id)); }
void TEmitter::AlignData(uint32_t bytes) { FAssembler->Asm.align(AlignMode::kData, bytes); }
void TEmitter::Embed(const void* data, std::size_t bytes) { FAssembler->Asm.embed(data, bytes); }

void TEmitter::Fld(TSt from) { FAssembler->Asm.fld(St(from)); }
void TEmitter::Fld(const TMem& from) { FAssembler->Asm.fld(Mem(from)); }
void TEmitter::Fild(const TMem& from) { FAssembler->Asm.fild(Mem(from)); }
void TEmitter::Fldz() { FAssembler->Asm.fldz(); }
void TEmitter::Fld1() { FAssembler->Asm.fld1(); }
void TEmitter::Fstp(TSt to) { FAssembler->Asm.fstp(St(to)); }
void TEmitter::Fstp(const TMem& to) { FAssembler->Asm.fstp(Mem(to)); }
void TEmitter::Fxch(TSt with) { FAssembler->Asm.fxch(St(with)); }
void TEmitter::Faddp(TSt to) { FAssembler->Asm.faddp(St(to)); }
void TEmitter::Fsubp(TSt to) { FAssembler->Asm.fsubp(St(to)); }
void TEmitter::Fmulp(TSt to) { FAssembler->Asm.fmulp(St(to)); }
void TEmitter::Fdivp(TSt to) { FAssembler->Asm.fdivp(St(to)); }
void TEmitter::Fdivrp(TSt to) { FAssembler->Asm.fdivrp(St(to)); }
void TEmitter::Fmul(TSt to, TSt by) { FAssembler->Asm.fmul(St(to), St(by)); }
void TEmitter::Fchs() { FAssembler->Asm.fchs(); }
void TEmitter::Fxam() { FAssembler->Asm.fxam(); }
void TEmitter::Fnstsw(TGp to) { FAssembler->Asm.fnstsw(Gp(to)); }
void TEmitter::Fcomi(TSt with) { FAssembler->Asm.fcomi(St(with)); }
void TEmitter::Fucomi(TSt with) { FAssembler->Asm.fucomi(St(with)); }
void TEmitter::Fucomip(TSt with) { FAssembler->Asm.fucomip(St(with)); }

void TEmitter::Fcmov(TCondition when, TSt from)
{
    if (when == TCondition::NotEqual)
        FAssembler->Asm.fcmovne(St(from));
    else // Parity: unordered
        FAssembler->Asm.fcmovu(St(from));
}

void TEmitter::Mov(TGp to, TGp from) { FAssembler->Asm.mov(Gp(to), Gp(from)); }
void TEmitter::Mov(TGp to, const TMem& from) { FAssembler->Asm.mov(Gp(to), Mem(from)); }
void TEmitter::Mov(const TMem& to, TGp from) { FAssembler->Asm.mov(Mem(to), Gp(from)); }
void TEmitter::Mov(TGp to, int64_t value) { FAssembler->Asm.mov(Gp(to), value); }
void TEmitter::Mov(const TMem& to, int64_t value) { FAssembler->Asm.mov(Mem(to), value); }
void TEmitter::MovAddress(TGp to, const void* address)
{
    FAssembler->Asm.mov(Gp(to), reinterpret_cast<uint64_t>(address));
}
void TEmitter::Movzx(TGp to, TGp from) { FAssembler->Asm.movzx(Gp(to), Gp(from)); }
void TEmitter::Movzx(TGp to, const TMem& from) { FAssembler->Asm.movzx(Gp(to), Mem(from)); }
void TEmitter::Lea(TGp to, const TMem& address) { FAssembler->Asm.lea(Gp(to), Mem(address)); }
void TEmitter::Add(TGp to, int64_t value) { FAssembler->Asm.add(Gp(to), value); }
void TEmitter::Sub(TGp to, int64_t value) { FAssembler->Asm.sub(Gp(to), value); }
void TEmitter::And(TGp to, TGp with) { FAssembler->Asm.and_(Gp(to), Gp(with)); }
void TEmitter::And(TGp to, int64_t value) { FAssembler->Asm.and_(Gp(to), value); }
void TEmitter::Or(TGp to, TGp with) { FAssembler->Asm.or_(Gp(to), Gp(with)); }
void TEmitter::Or(TGp to, const TMem& with) { FAssembler->Asm.or_(Gp(to), Mem(with)); }
void TEmitter::Or(TGp to, int64_t value) { FAssembler->Asm.or_(Gp(to), value); }
void TEmitter::Xor(TGp to, TGp with) { FAssembler->Asm.xor_(Gp(to), Gp(with)); }
void TEmitter::Xor(TGp to, int64_t value) { FAssembler->Asm.xor_(Gp(to), value); }
void TEmitter::Xor(const TMem& to, int64_t value) { FAssembler->Asm.xor_(Mem(to), value); }
void TEmitter::Shl(TGp to, int64_t bits) { FAssembler->Asm.shl(Gp(to), bits); }
void TEmitter::Shr(TGp to, int64_t bits) { FAssembler->Asm.shr(Gp(to), bits); }
void TEmitter::Test(TGp a, TGp b) { FAssembler->Asm.test(Gp(a), Gp(b)); }
void TEmitter::Cmp(const TMem& a, int64_t value) { FAssembler->Asm.cmp(Mem(a), value); }
void TEmitter::Set(TCondition when, TGp to) { FAssembler->Asm.set(Cond(when), Gp(to)); }
void TEmitter::Cmov(TCondition when, TGp to, TGp from) { FAssembler->Asm.cmov(Cond(when), Gp(to), Gp(from)); }
void TEmitter::Jump(TCondition when, TLabel to) { FAssembler->Asm.j(Cond(when), Label(to.Id)); }
void TEmitter::Jump(TLabel to) { FAssembler->Asm.jmp(Label(to.Id)); }
void TEmitter::Call(TGp routine) { FAssembler->Asm.call(Gp(routine)); }
void TEmitter::Ret() { FAssembler->Asm.ret(); }

TRealCode TEmitter::Finish()
{
    CodeHolder& code = FAssembler->Code;
    code.flatten();
    code.resolveUnresolvedLinks();
    const size_t size = code.codeSize();
    void* executable = nullptr;
    void* writable = nullptr;
    if (Allocator().alloc(&executable, &writable, size) != kErrorOk)
        return nullptr;
    code.relocateToBase(reinterpret_cast<uint64_t>(executable));
    code.copyFlattenedData(writable, size, CopySectionFlags::kPadSectionBuffer);
    return reinterpret_cast<TRealCode>(executable);
}

void TGeneratedCode::Release()
{
    if (FEntry)
        Allocator().release(reinterpret_cast<void*>(FEntry));
    FEntry = nullptr;
}

} // namespace kv
