// The code of each step of a complex program: loads, the four primitives in
// their order, negation, calls of built-ins, the bindings of inlined
// parameters and the equations computed in place.
#include "kvMath/vm/codegen/ComplexGenerator.h"

#include "kvMath/core/Exception.h"
#include "kvMath/registry/BuiltinTable.h"
#include "kvMath/vm/codegen/ComplexFrame.h"

#include <cstddef>
#include <cstring>

namespace kv {

using namespace x86;

namespace {

// A built-in that refuses a complex argument ("Number must be real"), called
// from the code: 0 with its value at result; 1 where it refused, and the code
// gives up (the interpreter runs the program again and raises). The code has
// no unwind tables: nothing may be raised through it.
int CallRefusing(const TStep* s, const TComplex* args, TComplex* result) noexcept
{
    try {
        switch (s->Op) {
        case TOpcode::Operator:
        case TOpcode::OperatorOperand:
        case TOpcode::PushOperator:
            *result = s->Operator(args[0], args[1]);
            return 0;
        case TOpcode::Call0:
            *result = s->Function.Proc0();
            return 0;
        case TOpcode::Call1:
        case TOpcode::CallOperand1:
            *result = s->Function.Proc1(args[0]);
            return 0;
        case TOpcode::Call2:
            *result = s->Function.Proc2(args[0], args[1]);
            return 0;
        case TOpcode::Call3:
            *result = s->Function.Proc3(args[0], args[1], args[2]);
            return 0;
        case TOpcode::Call4:
            *result = s->Function.Proc4(args[0], args[1], args[2], args[3]);
            return 0;
        default:
            return 1;
        }
    } catch (const EkvMathEvaluatorError&) {
        return 1;
    }
}

// The routine a call step names, where it has the arity given.
const void* RoutineOf(const TStep& s, std::size_t arguments)
{
    switch (s.Op) {
    case TOpcode::Operator:
    case TOpcode::OperatorOperand:
    case TOpcode::PushOperator:
        return reinterpret_cast<const void*>(s.Operator);
    default:
        break;
    }
    switch (arguments) {
    case 0: return reinterpret_cast<const void*>(s.Function.Proc0);
    case 1: return reinterpret_cast<const void*>(s.Function.Proc1);
    case 2: return reinterpret_cast<const void*>(s.Function.Proc2);
    case 3: return reinterpret_cast<const void*>(s.Function.Proc3);
    default: return reinterpret_cast<const void*>(s.Function.Proc4);
    }
}

bool Refuses(const TStep& s)
{
    switch (s.Op) {
    case TOpcode::Operator:
    case TOpcode::OperatorOperand:
    case TOpcode::PushOperator:
        return BuiltinOperatorRealOnly(s.Builtin);
    default:
        return BuiltinFunctionRealOnly(s.Builtin);
    }
}

} // namespace

bool TComplexGenerator::Step(const TStep& s)
{
    switch (s.Op) {
    case TOpcode::Push:
        return Push(s.A, s.ASource);
    case TOpcode::PushDouble:
        return PushDouble(s.Double);
#define KV_COMPLEX_FORMS(name)                                                \
    case TOpcode::name:                                                       \
        return Binary(TOpcode::name);                                         \
    case TOpcode::name##Operand:                                              \
        return Operands(s, 1) && Binary(TOpcode::name);                       \
    case TOpcode::Push##name:                                                 \
        return Operands(s, 2) && Binary(TOpcode::name);
#define KV_COMPLEX_CASES(unused, name, complex, real, realOnly) KV_IN_COMPLEX_PROGRAMS(realOnly, KV_COMPLEX_FORMS(name))
        KV_INLINE_OPERATIONS(KV_COMPLEX_CASES, )
#undef KV_COMPLEX_CASES
#undef KV_COMPLEX_FORMS
    case TOpcode::Operator:
        return Call(s, 2);
    case TOpcode::OperatorOperand:
        return Operands(s, 1) && Call(s, 2);
    case TOpcode::PushOperator:
        return Operands(s, 2) && Call(s, 2);
    case TOpcode::Negate:
        return Negate();
    case TOpcode::Call0:
        return Call(s, 0);
    case TOpcode::Call1:
        return Call(s, 1);
    case TOpcode::CallOperand1:
        return Operands(s, 1) && Call(s, 1);
    case TOpcode::Call2:
        return Call(s, 2);
    case TOpcode::Call3:
        return Call(s, 3);
    case TOpcode::Call4:
        return Call(s, 4);
    case TOpcode::CallEquation:
        return CallEquation(s);
    case TOpcode::Bind:
        return Bind(s);
    case TOpcode::Skip:
        return true;
    default: // the host's routines and the cancellation hook may raise: the interpreter's
        return false;
    }
}

bool TComplexGenerator::Operands(const TStep& s, int fused)
{
    return Push(s.A, s.ASource) && (fused < 2 || Push(s.B, s.BSource));
}

bool TComplexGenerator::Binary(TOpcode op)
{
    if (FValues.size() < 2)
        return false;
    switch (op) {
    case TOpcode::Add: return Sum(TArithmetic::Add);
    case TOpcode::Subtract: return Sum(TArithmetic::Subtract);
    case TOpcode::Multiply: return Product();
    case TOpcode::Divide: return Quotient();
    default: return false;
    }
}

// (a.re ± b.re, a.im ± b.im), in a's registers.
bool TComplexGenerator::Sum(TArithmetic op)
{
    if (!Room(3, 2))
        return false;
    const TComplexValue b = Pop();
    TComplexValue& a = FValues.back();
    InPlace(op, a.Re, b.Re);
    InPlace(op, a.Im, b.Im);
    DropDead();
    return true;
}

// The parts an operation reads twice, in registers: each loaded once.
void TComplexGenerator::Materialize(TComplexValue& v)
{
    for (TPart* p : {&v.Re, &v.Im}) {
        if (!Cheap(*p))
            *p = RegisterPart(Load(*p));
    }
}

int TComplexGenerator::Loads(const TComplexValue& a, const TComplexValue& b)
{
    return !Cheap(a.Re) + !Cheap(a.Im) + !Cheap(b.Re) + !Cheap(b.Im);
}

// The top two values taken as a and b, each of their parts in a register
// where it is not cheap (the operations read each twice), with that many
// registers free beside them.
bool TComplexGenerator::TakeOperands(int registers, TComplexValue& a, TComplexValue& b)
{
    const std::size_t n = FValues.size();
    if (!Room(Loads(FValues[n - 2], FValues[n - 1]) + registers, 2))
        return false;
    Materialize(FValues[n - 2]);
    Materialize(FValues[n - 1]);
    b = Pop();
    a = Pop();
    return true;
}

// x·y on top.
void TComplexGenerator::Multiplied(const TPart& x, const TPart& y)
{
    Load(x);
    Operate(TArithmetic::Multiply, y);
}

// The value in the registers of re and of the top.
void TComplexGenerator::PushResult(int re)
{
    FValues.push_back({RegisterPart(re), RegisterPart(FRegisters.At(0))});
    DropDead();
}

// (a.re·b.re − a.im·b.im, a.im·b.re + a.re·b.im), as ComplexProduct.
bool TComplexGenerator::Product()
{
    TComplexValue a, b;
    if (!TakeOperands(3, a, b))
        return false;
    Multiplied(a.Re, b.Re);
    Multiplied(a.Im, b.Im);
    Combine(TArithmetic::Subtract);
    const int re = FRegisters.At(0);
    Multiplied(a.Im, b.Re);
    Multiplied(a.Re, b.Im);
    Combine(TArithmetic::Add);
    PushResult(re);
    return true;
}

// With d = b.re·b.re + b.im·b.im: ((a.im·b.im + a.re·b.re)/d, (b.re·a.im −
// a.re·b.im)/d), as ComplexQuotient: no scaling, a zero b the invalid 0/0.
bool TComplexGenerator::Quotient()
{
    TComplexValue a, b;
    if (!TakeOperands(4, a, b))
        return false;
    Multiplied(b.Re, b.Re);
    Multiplied(b.Im, b.Im);
    Combine(TArithmetic::Add);
    const TPart d = RegisterPart(FRegisters.At(0));
    Multiplied(a.Im, b.Im);
    Multiplied(a.Re, b.Re);
    Combine(TArithmetic::Add);
    Operate(TArithmetic::Divide, d);
    const int re = FRegisters.At(0);
    Multiplied(b.Re, a.Im);
    Multiplied(a.Re, b.Im);
    Combine(TArithmetic::Subtract);
    Operate(TArithmetic::Divide, d);
    PushResult(re);
    return true;
}

// (−re, −im): a constant's sign changed as the code is made, the others
// with fchs in their registers.
bool TComplexGenerator::Negate()
{
    if (FValues.empty() || !Room(2, 1))
        return false;
    TComplexValue& v = FValues.back();
    for (TPart* p : {&v.Re, &v.Im}) {
        if (p->In(TPart::TKind::Constant)) {
            p->Value = Negated(p->Value);
            continue;
        }
        if (!p->In(TPart::TKind::Register))
            *p = RegisterPart(Load(*p));
        ToTop(p->Id);
        FEmit.Fchs();
    }
    return true;
}

// A built-in on the top values: they go to the arguments' places, every other
// value's registers to its slot (the x87 stack is empty at a call), and the
// routine writes its result into the slot of the first argument's value, as
// the ABI returns a TComplex.
bool TComplexGenerator::Call(const TStep& s, std::size_t arguments)
{
    if (s.Builtin < 0 || FValues.size() < arguments || arguments > complexframe::MaxArguments)
        return false;
    const std::size_t base = FValues.size() - arguments;
    for (std::size_t j = 0; j < arguments; ++j) {
        const int32_t at = complexframe::Argument(static_cast<int>(j));
        Store(FValues[base + j].Re, Tword(Rsp, at));
        Store(FValues[base + j].Im, Tword(Rsp, at + complexframe::ImagOffset));
    }
    FValues.resize(base);
    DropDead();
    SpillAll();
    if (!FRegisters.Empty())
        return false;
    const int32_t result = complexframe::Value(base);
    if (Refuses(s)) {
        FEmit.MovAddress(Rdi, &s);
        FEmit.Lea(Rsi, Address(Rsp, complexframe::Argument(0)));
        FEmit.Lea(Rdx, Address(Rsp, result));
        FEmit.MovAddress(Rax, reinterpret_cast<const void*>(CallRefusing));
        FEmit.Call(Rax);
        FEmit.Test(Eax, Eax);
        FEmit.Jump(TCondition::NotEqual, FDeclined);
    } else {
        FEmit.Lea(Rdi, Address(Rsp, result));
        FEmit.MovAddress(Rax, RoutineOf(s, arguments));
        FEmit.Call(Rax);
    }
    FCalls = true;
    FValues.push_back({FramePart(result), FramePart(result + complexframe::ImagOffset)});
    return true;
}

// The parameter of an inlined equation takes the top value. Where that is a
// constant or a host's value, the steps after read it there. The values that
// read its old value from its memory get their copies in the frame first.
bool TComplexGenerator::Bind(const TStep& s)
{
    if (FValues.empty())
        return false;
    const TComplexValue v = Pop();
    Detach(&s.Target->Real);
    Detach(&s.Target->Imag);
    FEmit.MovAddress(Rdx, s.Target);
    Store(v.Re, Tword(Rdx, offsetof(TComplex, Real)));
    Store(v.Im, Tword(Rdx, offsetof(TComplex, Imag)));
    Rebind(&s.Target->Real, v.Re);
    Rebind(&s.Target->Imag, v.Im);
    DropDead();
    return true;
}

void TComplexGenerator::Rebind(const long double* parameter, const TPart& part)
{
    std::erase_if(FBindings, [parameter](const TBinding& b) { return b.Parameter == parameter; });
    if (part.In(TPart::TKind::Constant) || (part.In(TPart::TKind::Memory) && part.Stable))
        FBindings.push_back({parameter, part});
}

TComplexGenerator::TCalleeState* TComplexGenerator::CalleeState(const TProgram* program)
{
    for (TCalleeState& c : FCallees) {
        if (c.Program == program)
            return &c;
    }
    return nullptr;
}

// A call of an equation computed in place: the first computes its complex
// program's steps here, above the caller's values; where a later call reads
// the value, it is kept in the frame.
bool TComplexGenerator::CallEquation(const TStep& s)
{
    const TProgram* callee = s.Callee->Program();
    TCalleeState* state = callee ? CalleeState(callee) : nullptr;
    if (!state)
        return false;
    const int32_t kept = complexframe::Callee(static_cast<std::size_t>(state - FCallees.data()));
    if (state->Computed) {
        --state->Remaining;
        if (FValues.size() >= complexframe::MaxValues)
            return false;
        FValues.push_back({FramePart(kept), FramePart(kept + complexframe::ImagOffset)});
        return true;
    }
    const std::size_t before = FValues.size();
    for (const TStep& t : callee->Steps) {
        if (!Step(t))
            return false;
    }
    if (callee->Steps.empty() && !Push(ValueOperand(callee->Stack[0]), TSource::Literal))
        return false;
    if (FValues.size() != before + 1)
        return false;
    state->Computed = true;
    if (--state->Remaining > 0) {
        if (!Room(1, 1))
            return false;
        StoreCopy(FValues.back().Re, Tword(Rsp, kept));
        StoreCopy(FValues.back().Im, Tword(Rsp, kept + complexframe::ImagOffset));
    }
    return true;
}

} // namespace kv
