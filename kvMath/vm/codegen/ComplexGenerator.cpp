// The routine around a complex program's steps, and the moves of its values'
// parts between the x87 registers, the frame and memory.
#include "kvMath/vm/codegen/ComplexGenerator.h"

#include "kvMath/vm/codegen/ComplexFrame.h"

#include <algorithm>
#include <cstring>

namespace kv {

using namespace x86;

namespace {

// With an offset of 8 past it, Word reaches the sign and exponent of an 80-bit value, whose low
// eight bytes Qword reaches; Store copies ten bytes this way.
TMem Qword(const TMem& m, int32_t offset = 0) { return x86::Qword(m.Base, m.Offset + offset); }
TMem Word(const TMem& m, int32_t offset) { return x86::Word(m.Base, m.Offset + offset); }

} // namespace

// The three lists belong to the thread and still hold the last routine's entries, so they are
// emptied first. FCallees keeps the order of callees, because CallEquation turns an entry's index
// into its place in the frame.
TComplexRoutine TComplexGenerator::Program(const TProgram& program, const std::vector<TInlinedCallee>& callees)
{
    FValues.clear();
    FBindings.clear();
    FCallees.clear();
    for (const TInlinedCallee& c : callees)
        FCallees.push_back({c.Program, c.Uses, false});
    // With no callees this is 144 + 64·32 + 8 = 2200 bytes, and each callee adds 32.
    FFrame = complexframe::Bytes(callees.size());
    // Overflow is tested once, after the steps: past the eighth register the ids mean nothing, so
    // the whole routine is dropped.
    return Body(program) && !FRegisters.Overflowed() ? FEmit.Finish<TComplexRoutine>() : nullptr;
}

bool TComplexGenerator::Body(const TProgram& program)
{
    FEmit.Sub(Rsp, FFrame);
    // The ABI lets a called routine change rdi, so the result pointer waits in the frame until
    // Result reads it.
    FEmit.Mov(x86::Qword(Rsp, complexframe::ResultOffset), Rdi);
    for (const TStep& s : program.Steps) {
        if (!Step(s))
            return false;
    }
    Result();
    // Code jumps here after a refused call. The x87 stack is empty at calls, so only the frame has
    // to be released before returning 1.
    FEmit.Bind(FDeclined);
    FEmit.Mov(Eax, 1);
    FEmit.Add(Rsp, FFrame);
    FEmit.Ret();
    FConstants.Emit();
    return true;
}

// The top value, or the base value (0, 0) of an empty program, where the
// caller's pointer says; no x87 register left in use.
void TComplexGenerator::Result()
{
    const TComplexValue v = FValues.empty() ? TComplexValue{ConstantPart(0.0L), ConstantPart(0.0L)} : FValues.back();
    FEmit.Mov(Rdx, x86::Qword(Rsp, complexframe::ResultOffset));
    // Rdx holds the destination because Store overwrites rax and rcx.
    Store(v.Re, Tword(Rdx, offsetof(TComplex, Real)));
    Store(v.Im, Tword(Rdx, offsetof(TComplex, Imag)));
    // With no value left, DropDead finds every remaining register dead and empties the x87 stack.
    FValues.clear();
    DropDead();
    FEmit.Xor(Eax, Eax);
    FEmit.Add(Rsp, FFrame);
    FEmit.Ret();
}

TPart TComplexGenerator::PartAt(const long double* address, TSource source) const
{
    if (address == &MissingPart)
        return ConstantPart(0.0L);
    switch (source) {
    case TSource::Literal:
        return ConstantPart(*address);
    case TSource::Input:
        return MemoryPart(address, true);
    // A recorded binding leads straight to the constant or the unchanging memory. Without one, the
    // parameter's own memory is read, and it is not stable since a later Bind may write it.
    case TSource::Bound:
        for (const TBinding& b : FBindings) {
            if (b.Parameter == address)
                return b.Part;
        }
        return MemoryPart(address, false);
    default:
        return MemoryPart(address, false);
    }
}

bool TComplexGenerator::Push(const TOperand& a, TSource source)
{
    // The last slot has index 63; a 65th value would spill to Value(64), which is where Callee(0)
    // begins.
    if (FValues.size() >= complexframe::MaxValues)
        return false;
    // No code is emitted here: the parts are read when a later step uses them, which is why Bind
    // must call Detach.
    FValues.push_back({PartAt(a.Re, source), PartAt(a.Im, source)});
    return true;
}

bool TComplexGenerator::PushDouble(const double* value)
{
    if (FValues.size() >= complexframe::MaxValues || !Room(1, 0))
        return false;
    FEmit.MovAddress(Rax, value);
    FEmit.Fld(x86::Qword(Rax));
    FValues.push_back({RegisterPart(FRegisters.Pushed()), ConstantPart(0.0L)});
    return true;
}

TComplexValue TComplexGenerator::Pop()
{
    const TComplexValue v = FValues.back();
    FValues.pop_back();
    return v;
}

bool TComplexGenerator::Cheap(const TPart& p)
{
    TMem operand;
    return p.In(TPart::TKind::Register) || (p.In(TPart::TKind::Constant) && FConstants.AsOperand(p.Value, operand));
}

int TComplexGenerator::Load(const TPart& p)
{
    switch (p.Kind) {
    case TPart::TKind::Register:
        // The index is taken before the push: a register at st(2) is copied from there and then
        // stands at st(3) under its old id.
        FEmit.Fld(St(FRegisters.St(p.Id)));
        break;
    case TPart::TKind::Constant:
        FConstants.Load(p.Value);
        break;
    case TPart::TKind::Memory:
        FEmit.MovAddress(Rax, p.Address);
        FEmit.Fld(Tword(Rax));
        break;
    case TPart::TKind::Frame:
        FEmit.Fld(Tword(Rsp, p.Offset));
        break;
    }
    return FRegisters.Pushed();
}

void TComplexGenerator::Operate(TArithmetic op, const TPart& b)
{
    TMem operand;
    if (b.In(TPart::TKind::Register))
        return FEmit.Farith(op, St0, St(FRegisters.St(b.Id)));
    if (b.In(TPart::TKind::Constant) && FConstants.AsOperand(b.Value, operand))
        return FEmit.Farith(op, operand);
    // This path needs one more free register until Combine pops it; callers reserve it through
    // Room.
    Load(b);
    Combine(op);
}

void TComplexGenerator::Combine(TArithmetic op)
{
    // The result takes the lower register and its id, so the part loaded first is the left
    // operand.
    FEmit.Farithp(op, St1);
    FRegisters.Popped();
}

// The result in a's register: where b is on top, b's is popped; where a is,
// b is read where it is (a register or a double); else b is loaded on top.
void TComplexGenerator::InPlace(TArithmetic op, TPart& a, const TPart& b)
{
    // Loading a can bury a b that was on top: b moves to st(1), the test below fails, and b is
    // read there as a cheap operand, staying until DropDead.
    if (!a.In(TPart::TKind::Register))
        a = RegisterPart(Load(a));
    if (b.In(TPart::TKind::Register) && FRegisters.St(b.Id) == 0) {
        FEmit.Farithp(op, St(FRegisters.St(a.Id)));
        FRegisters.Popped();
        return;
    }
    if (Cheap(b)) {
        ToTop(a.Id);
        return Operate(op, b);
    }
    Load(b);
    FEmit.Farithp(op, St(FRegisters.St(a.Id)));
    FRegisters.Popped();
}

void TComplexGenerator::ToTop(int id)
{
    const uint32_t st = FRegisters.St(id);
    if (st == 0)
        return;
    FEmit.Fxch(St(st));
    FRegisters.Exchanged(st);
}

bool TComplexGenerator::Room(int registers, std::size_t operands)
{
    // Spilling starts at the bottom, with the values needed last. With five values and two
    // operands only indices 0 to 2 may move; adding operands to i avoids an unsigned wrap when
    // there are fewer values than operands.
    for (std::size_t i = 0; FRegisters.Free() < registers && i + operands < FValues.size(); ++i)
        Spill(i);
    return FRegisters.Free() >= registers;
}

void TComplexGenerator::Spill(std::size_t index)
{
    TComplexValue& v = FValues[index];
    for (TPart* p : {&v.Re, &v.Im}) {
        if (!p->In(TPart::TKind::Register))
            continue;
        const int32_t offset = complexframe::Value(index) + (p == &v.Im ? complexframe::ImagOffset : 0);
        // The x87 stores an extended value to memory only from the top and only by popping it.
        // Value 2, for example, goes to offsets 208 and 224.
        ToTop(p->Id);
        FEmit.Fstp(Tword(Rsp, offset));
        FRegisters.Popped();
        *p = FramePart(offset);
    }
}

void TComplexGenerator::Detach(const long double* address)
{
    for (std::size_t i = 0; i < FValues.size(); ++i) {
        TComplexValue& v = FValues[i];
        for (TPart* p : {&v.Re, &v.Im}) {
            // The copy must be emitted before the parameter's memory is written, or a value pushed
            // earlier would read the new contents.
            if (!p->In(TPart::TKind::Memory) || p->Address != address)
                continue;
            const int32_t offset = complexframe::Value(i) + (p == &v.Im ? complexframe::ImagOffset : 0);
            Store(*p, Tword(Rsp, offset));
            *p = FramePart(offset);
        }
    }
}

void TComplexGenerator::SpillAll()
{
    for (std::size_t i = 0; i < FValues.size(); ++i)
        Spill(i);
}

bool TComplexGenerator::Holds(int id) const
{
    // Only FValues counts. A part held in a local variable looks dead, so a result must be pushed
    // before DropDead runs.
    return std::any_of(FValues.begin(), FValues.end(), [id](const TComplexValue& v) {
        return (v.Re.In(TPart::TKind::Register) && v.Re.Id == id) || (v.Im.In(TPart::TKind::Register) && v.Im.Id == id);
    });
}

// Each register no value holds goes: the top popped, or one under it
// overwritten by the top (fstp st(i)), which is popped.
void TComplexGenerator::DropDead()
{
    for (;;) {
        // Count serves as "none found", since valid positions run from 0 to 7.
        uint32_t dead = TX87Registers::Count;
        for (uint32_t st = 0; st < static_cast<uint32_t>(FRegisters.Size()) && dead == TX87Registers::Count; ++st) {
            if (!Holds(FRegisters.At(st)))
                dead = st;
        }
        if (dead == TX87Registers::Count)
            return;
        // With a live top and a dead st(1), fstp st(1) moves the top down over the dead one and
        // pops, and the live value keeps its id.
        FEmit.Fstp(St(dead));
        if (dead == 0)
            FRegisters.Popped();
        else
            FRegisters.StoredInto(dead);
    }
}

// to is an extended value's place addressed by a register other than rax
// and rcx, which the copies use.
void TComplexGenerator::Store(const TPart& p, const TMem& to)
{
    switch (p.Kind) {
    case TPart::TKind::Register:
        // Afterwards the part's id is no longer in use, so the caller must discard or replace the
        // part.
        ToTop(p.Id);
        FEmit.Fstp(to);
        FRegisters.Popped();
        return;
    case TPart::TKind::Constant: {
        // Constants, memory and frame parts travel through integer registers, so they need no free
        // x87 register.
        const TExtendedBits bits = BitsOf(p.Value);
        FEmit.Mov(Rax, static_cast<int64_t>(bits.Mantissa));
        FEmit.Mov(Qword(to), Rax);
        FEmit.Mov(Word(to, 8), bits.SignExponent);
        return;
    }
    case TPart::TKind::Memory:
        FEmit.MovAddress(Rax, p.Address);
        FEmit.Mov(Rcx, x86::Qword(Rax));
        FEmit.Mov(Qword(to), Rcx);
        FEmit.Movzx(Ecx, x86::Word(Rax, 8));
        FEmit.Mov(Word(to, 8), Cx);
        return;
    case TPart::TKind::Frame:
        FEmit.Mov(Rcx, x86::Qword(Rsp, p.Offset));
        FEmit.Mov(Qword(to), Rcx);
        FEmit.Movzx(Ecx, x86::Word(Rsp, p.Offset + 8));
        FEmit.Mov(Word(to, 8), Cx);
        return;
    }
}

void TComplexGenerator::StoreCopy(const TPart& p, const TMem& to)
{
    if (!p.In(TPart::TKind::Register))
        return Store(p, to);
    // Storing pops, so a duplicate is stored and the original stays. That takes one free register,
    // which CallEquation reserves first.
    FEmit.Fld(St(FRegisters.St(p.Id)));
    FRegisters.Pushed();
    FEmit.Fstp(to);
    FRegisters.Popped();
}

} // namespace kv

namespace kv {

namespace {

thread_local std::vector<TInlinedCallee> ComputedCallees; // the thread's: a relink keeps its capacity

} // namespace

TComplexCode GenerateComplexCode(TProgram& program)
{
    if (!program.Pure || program.CallsHost || !CanGenerateCode() || !program.Context->MayTake(epGeneratedCode))
        return {};
    const TCallees callees = FindComputedCallees(program, ComputedCallees);
    // Set only when the callees are not current, which tells this refusal from the other outcomes
    // of the search; the early return above leaves the flag as it was.
    program.CodePending = callees == TCallees::NotCurrent;
    if (callees != TCallees::Inlinable)
        return {};
    TComplexGenerator generator;
    const TComplexRoutine entry = generator.Program(program, ComputedCallees);
    // The entry may be null when a step was declined. CallsRoutines is meaningful only after
    // Program, which sets its flag while emitting calls.
    return TComplexCode(entry, generator.CallsRoutines());
}

} // namespace kv
