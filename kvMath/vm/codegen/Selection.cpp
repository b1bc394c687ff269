// The code of each step of a real program: loads, arithmetic in the
// interpreter's order, comparisons and logic on truth values, integral
// powers, If, calls of routines, and the bindings of inlined parameters.
#include "kvMath/vm/codegen/CodeGenerator.h"

#include "kvMath/builtins/RealForms.h"
#include "kvMath/registry/BuiltinTable.h"
#include "kvMath/vm/Interpreter.h"

#include <cstddef>

namespace kv {

using namespace x86;

bool TCodeGenerator::Step(const TStep& s)
{
    switch (s.Op) {
    case TOpcode::Push:
        return Load(s.A, s.ASource);
    case TOpcode::PushDouble:
        return LoadDouble(s.Double);
#define KV_BINARY_FORMS_CASES(unused, name, complex, real, realOnly) \
    case TOpcode::name:                                              \
        return Operands(s, 0, 2) && Binary(TOpcode::name, s);        \
    case TOpcode::name##Operand:                                     \
        return Operands(s, 1, 2) && Binary(TOpcode::name, s);        \
    case TOpcode::Push##name:                                        \
        return Operands(s, 2, 2) && Binary(TOpcode::name, s);
        KV_BINARY_OPERATIONS(KV_BINARY_FORMS_CASES, )
#undef KV_BINARY_FORMS_CASES
    case TOpcode::PowerIntOperand:
        return Operands(s, 0, 1) && FStack.AsNumbers(1) && PowerInt(s.Count);
    case TOpcode::PushPowerInt:
        return Operands(s, 1, 1) && PowerInt(s.Count);
    case TOpcode::Negate:
        return Operands(s, 0, 1) && Negate();
    case TOpcode::If:
        return Operands(s, 0, 3) && If();
    case TOpcode::Call1:
        return Operands(s, 0, 1) && Call1(s);
    case TOpcode::CallOperand1:
        return Operands(s, 1, 1) && Call1(s);
    case TOpcode::CallEquation:
        return CallEquation(s);
    case TOpcode::Skip:
        return true;
    default: // the cancellation hook may raise: the interpreter's
        return false;
    }
}

// Loads the operands fused into a step (the last of an inlined body's values
// among them), then brings the values its operation works on together on top,
// past the hidden entries.
bool TCodeGenerator::Operands(const TStep& s, int fused, std::size_t operation)
{
    return (fused < 1 || Load(s.A, s.ASource)) && (fused < 2 || Load(s.B, s.BSource)) && FStack.Expose(operation);
}

// Reads an operand where it lives; the sign of its imaginary zero is the
// literal's, +0 for an input or a parameter (tested as the program starts,
// and as it is bound), and read for one bound by the program.
// A value that no step writes (a host's value, the program's own parameter)
// read again later is kept as a hidden entry where it was first loaded, and
// read there: a copy between registers costs a fraction of a load of 80 bits.
bool TCodeGenerator::Load(const TOperand& a, TSource source)
{
    const bool unwritten = a.Re != &MissingPart && (source == TSource::Input || source == TSource::Parameter);
    if (source == TSource::Bound || unwritten) {
        if (!FStack.RoomForEntry()) // first: the entries' places move as hidden ones go
            return false;
        if (const TEntry* hidden = FStack.HiddenEntry(a.Re)) {
            const uint32_t k = FStack.Register(FStack.IndexOf(*hidden));
            if (unwritten)
                --Reads(a.Re);
            return FStack.PushNumber([&] { FEmit.Fld(St(k)); }); // an input's or parameter's sign: +0
        }
    }
    const bool loaded = a.Re == &MissingPart ? FStack.PushNumber([this] { FEmit.Fldz(); })
                        : source == TSource::Literal ? FStack.PushNumber([&] { FConstants.Load(*a.Re); })
                                                     : FStack.PushNumber([&] {
                                                           FEmit.MovAddress(Rax, a.Re);
                                                           FEmit.Fld(Tword(Rax));
                                                       });
    if (loaded && unwritten && --Reads(a.Re) > 0 && FStack.HasRoom())
        Keep(a.Re);
    if (!loaded || !FSigns)
        return loaded;
    if (source == TSource::Literal)
        FStack.Top().Sign = SignExponent(*a.Im) >> 15;
    else if (source == TSource::Input || source == TSource::Parameter)
        FStack.Top().Sign = 0;
    else
        ReadSign(a.Im);
    return true;
}

// The top entry, just loaded from memory no step writes, stays as a hidden
// entry; a copy on top is the step's operand.
void TCodeGenerator::Keep(const long double* address)
{
    FEmit.Fld(St(0));
    FStack.Push(TEntry{});
    TEntry& kept = FStack[FStack.Size() - 2];
    kept.Parameter = address;
    kept.Stored = true;
}

// A host's double, loaded as a double (exactly); where it is not finite,
// the complex program runs, as the real interpreter gives way.
bool TCodeGenerator::LoadDouble(const double* value)
{
    const bool loaded = FStack.PushNumber([&] {
        FEmit.MovAddress(Rax, value);
        FEmit.Mov(Ecx, Dword(Rax, 4)); // the sign, the exponent and the top of the mantissa
        FEmit.And(Ecx, 0x7FF00000);
        FEmit.Cmp(Ecx, 0x7FF00000);
        FEmit.Jump(TCondition::Equal, Exit());
        FEmit.Fld(Qword(Rax));
    });
    if (loaded && FSigns)
        FStack.Top().Sign = 0;
    return loaded;
}

bool TCodeGenerator::Negate()
{
    if (!FStack.AsNumbers(1))
        return false;
    FEmit.Fchs();
    TEntry& top = FStack.Top();
    if (!FSigns)
        return true;
    if (top.Sign == Dynamic)
        FEmit.Xor(frame::SignAt(FStack.Size() - 1), 1);
    else
        top.Sign ^= 1;
    return true;
}

bool TCodeGenerator::Binary(TOpcode op, const TStep& s)
{
    if (op == TOpcode::And || op == TOpcode::Or || op == TOpcode::Xor)
        return Logic(op);
    if (!FStack.AsNumbers(2))
        return false;
    // the values' signs are read through a copy
    if (FSigns && (op == TOpcode::Multiply || op == TOpcode::Divide) && !FStack.Room(1))
        return false;
    if (FSigns && op != TOpcode::Operator)
        BinarySign(op);
    if ((op == TOpcode::Add || op == TOpcode::Subtract || op == TOpcode::Multiply) && OnItself(op))
        return op == TOpcode::Multiply ? Guard(s) : true;
    switch (op) { // a in st1, b in st0
    case TOpcode::Add:
        FEmit.Faddp(St(1));
        break;
    case TOpcode::Subtract:
        FEmit.Fsubp(St(1));
        break;
    case TOpcode::Multiply:
        FEmit.Fmulp(St(1));
        break;
    case TOpcode::Divide:
        return Quotient(s);
    case TOpcode::Operator:
        return Call(reinterpret_cast<const void*>(s.RealOperator), 2);
    default:
        return Comparison(op);
    }
    FStack.Pop();
    return op == TOpcode::Multiply ? Guard(s) : true;
}

// An operation on a callee's value and the copy of it just made (e + e): the
// copy is taken back and the value operates on itself, one instruction where
// the copy and the operation took two.
bool TCodeGenerator::OnItself(TOpcode op)
{
    if (FEmit.Code().size() != FCopiedAt || !FEmit.TakeBack(FCopiedAt - 2))
        return false;
    static constexpr op::TX87Arithmetic forms[] = {op::TX87Arithmetic::Add, op::TX87Arithmetic::Subtract,
                                                   op::TX87Arithmetic::Multiply};
    FEmit.Farith(forms[op == TOpcode::Add ? 0 : op == TOpcode::Subtract ? 1 : 2], St0, St0);
    FStack.Pop();
    FCopiedAt = 0;
    return true;
}

// (0 + a·b) / (b·b), as RealQuotient.
bool TCodeGenerator::Quotient(const TStep& s)
{
    if (!FStack.Room(2))
        return false;
    FEmit.Fld(St(1));         // a b a
    FEmit.Fmul(St(0), St(1)); // ab b a
    FEmit.Fldz();
    FEmit.Faddp(St(1));       // 0+ab b a
    FEmit.Fxch(St(1));        // b 0+ab a
    FEmit.Fmul(St(0), St(0)); // bb 0+ab a
    FEmit.Fdivp(St(1));       // q a
    FEmit.Fstp(St(1));        // q
    FStack.Pop();
    return Guard(s);
}

// A guarded product or quotient that is zero leaves the real numbers.
bool TCodeGenerator::Guard(const TStep& s)
{
    if (!s.Guarded)
        return true;
    if (!FStack.Room(1))
        return false;
    const TLabel real = FEmit.NewLabel();
    FEmit.Fldz();
    FEmit.Fucomip(St(1));
    FEmit.Jump(TCondition::Parity, real);
    FEmit.Jump(TCondition::Equal, Exit());
    FEmit.Bind(real);
    return true;
}

// The ordered comparisons signal on NaN (fcomi), equality does not (fucomi),
// as the interpreter's compiled comparisons.
bool TCodeGenerator::Comparison(TOpcode op)
{
    switch (op) {
    case TOpcode::Greater: // a > b: a above b
        FEmit.Fxch(St(1));
        FEmit.Fcomi(St(1));
        FEmit.Set(TCondition::Above, Al);
        break;
    case TOpcode::Less: // b above a
        FEmit.Fcomi(St(1));
        FEmit.Set(TCondition::Above, Al);
        break;
    case TOpcode::GreaterEqual:
        FEmit.Fxch(St(1));
        FEmit.Fcomi(St(1));
        FEmit.Set(TCondition::AboveEqual, Al);
        break;
    case TOpcode::LessEqual:
        FEmit.Fcomi(St(1));
        FEmit.Set(TCondition::AboveEqual, Al);
        break;
    case TOpcode::Equal:
        FEmit.Fucomi(St(1));
        FEmit.Set(TCondition::Equal, Al);
        FEmit.Set(TCondition::NotParity, Cl);
        FEmit.And(Al, Cl);
        break;
    default: // NotEqual
        FEmit.Fucomi(St(1));
        FEmit.Set(TCondition::NotEqual, Al);
        FEmit.Set(TCondition::Parity, Cl);
        FEmit.Or(Al, Cl);
        break;
    }
    FStack.Drop(2);
    return FStack.PushTruth();
}

// Whether the entry at index i is not zero (NaN included), into the byte
// register r: a truth value as it is, a number tested against zero.
void TCodeGenerator::NotZero(std::size_t i, TGp r)
{
    const TEntry& e = FStack[i];
    if (e.Truth) {
        FEmit.Test(e.Reg, e.Reg);
        FEmit.Set(TCondition::NotEqual, r);
        return;
    }
    FEmit.Fldz();
    FEmit.Fucomip(St(FStack.Register(i) + 1));
    FEmit.Set(TCondition::NotEqual, r);
    FEmit.Set(TCondition::Parity, Dl);
    FEmit.Or(r, Dl);
}

bool TCodeGenerator::Logic(TOpcode op)
{
    if (FStack.Size() < 2 || !FStack.Room(1))
        return false;
    NotZero(FStack.Size() - 2, Al); // a
    NotZero(FStack.Size() - 1, Cl); // b
    if (op == TOpcode::And)
        FEmit.And(Al, Cl);
    else if (op == TOpcode::Or)
        FEmit.Or(Al, Cl);
    else
        FEmit.Xor(Al, Cl);
    FStack.Drop(2);
    return FStack.PushTruth();
}

// IntegralPower's chain of products, unrolled for the exponent: p in st0, r
// under it once a bit of the exponent has set it (1·p is p, bit for bit);
// where the highest bit is the first set, r is the last p itself.
bool TCodeGenerator::PowerInt(int32_t n)
{
    if (!FStack.Room(1))
        return false;
    FStack.Top().Sign = 0;
    if (n == 0) {
        FEmit.Fstp(St(0));
        FEmit.Fld1();
        return true;
    }
    uint32_t m = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    bool started = false;
    for (;;) {
        const bool bit = m & 1u;
        m >>= 1;
        if (bit && started)
            FEmit.Fmul(St(1), St(0));
        if (bit && !started && m == 0)
            break; // r is p
        if (bit && !started)
            FEmit.Fld(St(0));
        started = started || bit;
        if (m == 0) {
            FEmit.Fstp(St(0)); // r
            break;
        }
        FEmit.Fmul(St(0), St(0));
    }
    if (n < 0) {
        FEmit.Fld1();
        FEmit.Fdivrp(St(1)); // 1 / r
    }
    return true;
}

// condition != 0 ? whenTrue : acc, whenTrue in st1 and acc in st0; a
// condition that is a number in st2.
bool TCodeGenerator::If()
{
    if (FStack.Size() < 3 || !FStack.AsNumbers(2))
        return false;
    if (!FStack[FStack.Size() - 3].Truth && !FStack.Room(1)) // for the zero it is tested against
        return false;
    const std::size_t at = FStack.Size() - 3;
    const TEntry condition = FStack[at];
    const int whenTrue = FStack[at + 1].Sign, otherwise = FStack[at + 2].Sign;
    const bool choose = FSigns && !(whenTrue == otherwise && whenTrue != Dynamic);
    if (choose) {
        FStack.GetSign(at + 2, R8d);
        FStack.GetSign(at + 1, R9d);
    }
    if (condition.Truth) {
        FEmit.Test(condition.Reg, condition.Reg);
        FEmit.Fcmov(TCondition::NotEqual, St(1));
        if (choose)
            FEmit.Cmov(TCondition::NotEqual, R8d, R9d);
        FStack.Free(condition.Reg);
    } else {
        FEmit.Fldz();
        FEmit.Fucomip(St(3));
        FEmit.Fcmov(TCondition::NotEqual, St(1));
        FEmit.Fcmov(TCondition::Parity, St(1));
        if (choose) {
            FEmit.Cmov(TCondition::NotEqual, R8d, R9d);
            FEmit.Cmov(TCondition::Parity, R8d, R9d);
        }
        FEmit.Fstp(St(1));
    }
    FEmit.Fstp(St(1));
    FStack.Truncate(at);
    FStack.Push(TEntry{false, {}, whenTrue});
    if (choose)
        FStack.SetSign(at, R8d);
    return true;
}

// A built-in on the top value: where signs are followed and its imaginary
// zero takes its sign from the value, its signed real form, or where it has
// none its complex routine (SignedByComplexRoutine), which read and write the
// sign in the frame.
bool TCodeGenerator::Call1(const TStep& s)
{
    if (!FSigns || !s.SignFromValue) {
        if (!Call(reinterpret_cast<const void*>(s.RealFunction), 1))
            return false;
        FStack.Top().Sign = 0;
        return true;
    }
    if (FStack.Empty())
        return false;
    const std::size_t at = FStack.Size() - 1;
    if (FStack[at].Sign != Dynamic) {
        FEmit.Mov(Ecx, FStack[at].Sign);
        FStack.SetSign(at, Ecx);
    }
    const TSignedRealFunction form = SignedRealForm(s.Builtin);
    const bool called = form ? Call(reinterpret_cast<const void*>(form), 1, true)
                             : Call(reinterpret_cast<const void*>(SignedByComplexRoutine), 1, true, s.Builtin);
    if (!called)
        return false;
    FStack.Top().Sign = Dynamic; // where the form left it
    return true;
}

// Calls a routine on the top arguments: they go to the stack of the machine,
// the values under them to their slots (numbers from the x87 registers, then
// truth values as numbers), back after the call. A NaN result leaves the real
// numbers. signedForm: the routine takes the address of the top argument's
// sign too, and the built-in's place where it is not negative.
//
// Afterwards every value under the result is a number in the x87 registers,
// truth values too: hidden entries give way where they and the result would
// not fit, and a program that still would not stays with the interpreter.
bool TCodeGenerator::Call(const void* routine, std::size_t arguments, bool signedForm, int32_t builtin)
{
    FStack.DropStored(); // cheaper read again than kept across the call
    const auto fits = [&] { return FStack.Size() - arguments + 1 <= frame::Registers; };
    while (!fits() && FStack.Evict()) {
    }
    if (!fits())
        return false;
    const std::size_t signAt = FStack.Size() - 1;
    if (!FStack.AsNumbers(arguments))
        return false;
    for (std::size_t i = arguments; i > 0; --i)
        FEmit.Fstp(frame::Argument(static_cast<int>(i - 1)));
    FStack.Truncate(FStack.Size() - arguments);
    const std::size_t kept = FStack.Size();
    for (std::size_t i = kept; i > 0; --i) {
        if (!FStack[i - 1].Truth)
            FEmit.Fstp(frame::Slot(static_cast<int>(i - 1)));
    }
    for (std::size_t i = 0; i < kept; ++i) {
        if (FStack[i].Truth) {
            FEmit.Mov(frame::Scratch(), FStack[i].Reg);
            FEmit.Fild(frame::Scratch());
            FEmit.Fstp(frame::Slot(static_cast<int>(i)));
            FStack.Free(FStack[i].Reg);
        }
    }
    if (signedForm)
        FEmit.Lea(Rdi, frame::SignAt(signAt));
    if (builtin >= 0)
        FEmit.Mov(Esi, builtin);
    FEmit.MovAddress(Rax, routine);
    FEmit.Call(Rax);
    FCalls = true;
    if (kept == 1) { // the value under the result, then the two exchanged
        FEmit.Fld(frame::Slot(0));
        FEmit.Fxch(St(1));
    } else if (kept > 1) {
        FEmit.Fstp(frame::Argument(0));
        for (std::size_t i = 0; i < kept; ++i)
            FEmit.Fld(frame::Slot(static_cast<int>(i)));
        FEmit.Fld(frame::Argument(0));
    }
    FStack.Push(TEntry{});
    FStack.Reloaded();
    FEmit.Fucomi(St(0));
    FEmit.Jump(TCondition::Parity, Exit());
    return true;
}

// The parameter of an inlined equation takes the top value the steps see, its
// imaginary part the zero the linker knows. Where the program does not follow
// signs, the value stays as the parameter's hidden entry, and only the last
// binding is stored.
bool TCodeGenerator::Bind(const TStep& s, bool last)
{
    if (FSigns)
        return FStack.Expose(1) && BindInMemory(s);
    if (TEntry* old = FStack.HiddenEntry(&s.Target->Real))
        FStack.Remove(FStack.IndexOf(*old), false);
    if (FStack.Size() == FStack.Hidden()) // nothing to bind
        return false;
    // The registers it takes first: the entries' places move as hidden ones go.
    if (!FStack.Room(FStack[FStack.TopVisible()].Truth + last))
        return false;
    const std::size_t at = FStack.TopVisible();
    if (!FStack.AsNumbersFrom(at))
        return false;
    FStack[at].Sign = s.NegativeZero ? 1 : 0;
    if (last) {
        StoreZero(&s.Target->Imag, at);
        FEmit.Fld(St(FStack.Register(at)));
        FEmit.MovAddress(Rax, s.Target);
        FEmit.Fstp(Tword(Rax, offsetof(TComplex, Real)));
    }
    FStack[at].Parameter = &s.Target->Real;
    FStack[at].Stored = last;
    return true;
}

bool TCodeGenerator::BindInMemory(const TStep& s)
{
    if (!FStack.AsNumbers(1))
        return false;
    StoreZero(&s.Target->Imag, FStack.Size() - 1);
    FEmit.MovAddress(Rax, s.Target);
    FEmit.Fstp(Tword(Rax, offsetof(TComplex, Real)));
    FStack.Pop();
    return true;
}

} // namespace kv
