// The two interpreters: the complex program's, with or without a test after
// every step, and the real program's. What they dispatch on is generated from
// the opcode table (Opcode.h). And the runs of the equations their steps call.
#include "kvMath/vm/Interpreter.h"

#include "kvMath/builtins/ComplexMath.h"
#include "kvMath/builtins/Functions.h"
#include "kvMath/registry/BuiltinTable.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <type_traits>

namespace kv {

namespace {

// A binary operation of a real program: the real form the opcode names, or
// for Operator the step's own.
template <TOpcode Op, TRealOperator Form>
[[gnu::always_inline]] inline long double RealOperation(const TStep& s, long double a, long double b)
{
    if constexpr (Op == TOpcode::Operator)
        return s.RealOperator(a, b);
    else
        return Form(a, b);
}

// Whether a real program may go on with the result of a binary operation: a
// routine's NaN says that its result is not real; a guarded product or
// quotient that is zero would take its sign from imaginary parts not followed.
template <TOpcode Op>
[[gnu::always_inline]] inline bool StaysReal(const TStep& s, long double v)
{
    if constexpr (Op == TOpcode::Multiply || Op == TOpcode::Divide)
        return !(s.Guarded && v == 0);
    else if constexpr (Op == TOpcode::Operator)
        return v == v;
    else
        return true;
}

// The routine a step calls: in a checked run, a built-in's form that tests
// each of its parts.
// The model's code revision when a program started, to compare with on every
// return from a routine of the host's (checked runs only: a program that may
// call one runs checked).
struct TRevisionGuard {
    const TContext* Context;
    uint64_t Revision;
    void AfterHost() const
    {
        if (Context && Context->CodeRevision() != Revision)
            ModelChanged();
    }
};

// Calls a step's routine. A routine of the host's may have changed the model,
// which may have freed the program: that is found before the value is stored.
template <bool Checked, class TCall>
[[gnu::always_inline]] inline TComplex Routine(const TStep& s, const TRevisionGuard& guard, TCall call)
{
    if constexpr (!Checked) {
        return call();
    } else {
        const bool host = s.Builtin < 0;
        const TComplex value = call();
        if (host)
            guard.AfterHost();
        return value;
    }
}

// Calls a step's routine with state. Its arguments are copied and the
// routine is held for the call, as for a pointer routine, whose arguments
// pass by value: the routine may change the model, freeing the program's
// stack, or remove its own function.
TComplex CallRoutine(const TStep& s, const TComplex* top, const TRevisionGuard& guard)
{
    std::array<TComplex, MaxFunctionArity> args;
    const auto count = static_cast<std::size_t>(s.Count);
    std::copy_n(top, count, args.begin());
    const std::shared_ptr<const TFunctionRoutine> routine = *s.Routine;
    const TComplex value = (*routine)(std::span<const TComplex>(args.data(), count));
    guard.AfterHost();
    return value;
}

template <bool Checked>
TOperatorProc OperatorOf(const TStep& s)
{
    if constexpr (Checked)
        return s.Builtin >= 0 ? CheckedOperator(s.Builtin) : s.Operator;
    return s.Operator;
}

template <bool Checked>
TFunctionProc FunctionOf(const TStep& s)
{
    if constexpr (Checked)
        return s.Builtin >= 0 ? CheckedFunction(s.Builtin) : s.Function;
    return s.Function;
}

} // namespace

template <bool Checked>
TComplex Machine::Execute(TProgram& program)
{
    using P = std::conditional_t<Checked, Fpu::TChecked, Fpu::TUnchecked>;
    TComplex* top = program.Stack.data(); // slot 0 holds the base value (0, 0)
    const TRevisionGuard guard{Checked ? program.Context : nullptr, program.Revision};
    const TStep* const end = program.Steps.data() + program.Steps.size();
    for (const TStep* s = program.Steps.data(); s != end; ++s) {
        switch (s->Op) {
        case TOpcode::Push:
            *++top = s->A.Value();
            break;
        case TOpcode::PushDouble:
            *++top = Complex(*s->Double, 0.0L);
            break;
#define KV_COMPLEX_STEPS(name, routine)                             \
    case TOpcode::name:                                             \
        --top;                                                      \
        *top = routine(top[0], top[1]);                             \
        break;                                                      \
    case TOpcode::name##Operand:                                    \
        *top = routine(*top, s->A.Value());                         \
        break;                                                      \
    case TOpcode::Push##name:                                       \
        *++top = routine(s->A.Value(), s->B.Value());               \
        break;
#define KV_INLINE_STEPS(unused, name, complex, real, realOnly) \
    KV_IN_COMPLEX_PROGRAMS(realOnly, KV_COMPLEX_STEPS(name, complex))
            KV_INLINE_OPERATIONS(KV_INLINE_STEPS, )
#undef KV_INLINE_STEPS
#undef KV_COMPLEX_STEPS
        case TOpcode::Operator:
            --top;
            *top = Routine<Checked>(*s, guard, [&] { return OperatorOf<Checked>(*s)(top[0], top[1]); });
            break;
        case TOpcode::OperatorOperand:
            *top = Routine<Checked>(*s, guard, [&] { return OperatorOf<Checked>(*s)(*top, s->A.Value()); });
            break;
        case TOpcode::PushOperator: {
            const TComplex value =
                Routine<Checked>(*s, guard, [&] { return OperatorOf<Checked>(*s)(s->A.Value(), s->B.Value()); });
            *++top = value;
            break;
        }
        case TOpcode::Negate:
            *top = FnNeg(*top);
            break;
        case TOpcode::Call0: {
            const TComplex value = Routine<Checked>(*s, guard, [&] { return FunctionOf<Checked>(*s).Proc0(); });
            *++top = value;
            break;
        }
        case TOpcode::Call1:
            *top = Routine<Checked>(*s, guard, [&] { return FunctionOf<Checked>(*s).Proc1(*top); });
            break;
        case TOpcode::CallOperand1: {
            const TComplex value =
                Routine<Checked>(*s, guard, [&] { return FunctionOf<Checked>(*s).Proc1(s->A.Value()); });
            *++top = value;
            break;
        }
        case TOpcode::Call2:
            --top;
            *top = Routine<Checked>(*s, guard, [&] { return FunctionOf<Checked>(*s).Proc2(top[0], top[1]); });
            break;
        case TOpcode::Call3:
            top -= 2;
            *top = Routine<Checked>(*s, guard,
                                    [&] { return FunctionOf<Checked>(*s).Proc3(top[0], top[1], top[2]); });
            break;
        case TOpcode::Call4:
            top -= 3;
            *top = Routine<Checked>(*s, guard,
                                    [&] { return FunctionOf<Checked>(*s).Proc4(top[0], top[1], top[2], top[3]); });
            break;
        case TOpcode::CallRoutine: {
            top -= s->Count - 1; // the arguments are top[0] .. top[Count - 1]
            const TComplex value = CallRoutine(*s, top, guard);
            *top = value;
            break;
        }
        case TOpcode::CallEquation:
            top -= s->Count - 1; // the arguments are top[0] .. top[Count - 1]
            *top = s->Cached ? CallCached<Checked>(*s->Callee, top, static_cast<std::size_t>(s->Count))
                             : Run<Checked>(*s->Callee, top, static_cast<std::size_t>(s->Count));
            break;
        case TOpcode::Bind:
            *s->Target = *top--;
            break;
        case TOpcode::Skip:
            break;
        case TOpcode::Poll:
            Poll(*s->Context);
            break;
        default:
            assert(!"an opcode that only real programs hold");
            break;
        }
        if constexpr (Checked) {
            Fpu::Settle(*top);
            if (Fpu::Pending())
                return *top;
        }
    }
    Fpu::Settle(*top);
    return *top;
}

namespace {

// The sign bit of a real program's value, and of an operand's imaginary part.
[[gnu::always_inline]] inline unsigned SignOf(long double v) { return std::signbit(v) ? 1u : 0u; }
[[gnu::always_inline]] inline unsigned ImagSignOf(const TOperand& a) { return SignExponent(*a.Im) >> 15; }
inline long double ZeroOfSign(unsigned negative) { return negative ? -0.0L : 0.0L; }

// The sign of the imaginary zero of a binary operation on real a and b (the
// complex primitives' formulas, see RealLinker.cpp; a sum of zeros is -0 only
// when both are), from those of a and b; +0 for every other operator.
template <TOpcode Op>
[[gnu::always_inline]] inline unsigned ImagSign(long double a, unsigned aImag, long double b, unsigned bImag)
{
    if constexpr (Op == TOpcode::Add)
        return aImag & bImag;
    else if constexpr (Op == TOpcode::Subtract)
        return aImag & (bImag ^ 1u);
    else if constexpr (Op == TOpcode::Multiply)
        return (aImag ^ SignOf(b)) & (SignOf(a) ^ bImag);
    else if constexpr (Op == TOpcode::Divide)
        return (SignOf(b) ^ aImag) & (SignOf(a) ^ bImag ^ 1u);
    else
        return 0u;
}

// A built-in whose imaginary zero takes its sign from the argument's value,
// where the real program follows signs: its signed real form, or the complex
// routine, which gives both parts (its real part is the real form's, bit for
// bit, where that one is real).
inline bool ComplexOfReal(const TStep& s, long double& x, unsigned& sign)
{
    const TSignedRealFunction form = SignedRealForm(s.Builtin);
    x = form ? form(x, sign) : SignedByComplexRoutine(x, sign, s.Builtin);
    return x == x;
}

// A step's one-argument built-in on the top value acc, whose imaginary
// zero's sign is sign where the program follows signs: false where the value
// leaves the real numbers. Both forms of the call take it inline.
template <bool Signs>
[[gnu::always_inline]] inline bool CallOnTop(const TStep& s, long double& acc, unsigned& sign)
{
    if (Signs && s.SignFromValue)
        return ComplexOfReal(s, acc, sign);
    acc = s.RealFunction(acc);
    sign = 0;
    return acc == acc;
}

} // namespace

long double SignedByComplexRoutine(long double x, unsigned& sign, int32_t builtin)
{
    const TComplex value = BuiltinFunction(builtin).Proc1(Complex(x, ZeroOfSign(sign)));
    if (!IsFinite(value.Real) || !IsZero(value.Imag))
        return NotReal;
    sign = SignOf(value.Imag);
    return value.Real;
}

// The real program: the top of the stack is held in acc, the values under it
// in the program's real stack; where it follows the signs of the imaginary
// zeros (Signs), the top one's in sign and the others' in its sign stack. NaN
// where a value leaves the real numbers (a routine's NaN, a guarded product or
// quotient that is zero, a called equation's complex or infinite value, or
// where signs are not followed, its -0 imaginary part): the complex program
// then runs from the start. (A NaN of its own comes only with a fault, which
// the complex program flags again.) Following signs, it leaves its result's
// in the program.
template <bool Signs>
long double Machine::ExecuteReal(TProgram& program)
{
    long double acc = 0.0L;
    long double* below = program.RealStack.data(); // slot 0 takes the first push's empty acc
    unsigned sign = 0;
    uint8_t* signs = program.RealSignStack.data();
    const auto spill = [&] { // the top value goes under a new one
        *++below = acc;
        if constexpr (Signs)
            *++signs = static_cast<uint8_t>(sign);
    };
    const TStep* const end = program.RealSteps.data() + program.RealSteps.size();
    for (const TStep* s = program.RealSteps.data(); s != end; ++s) {
        switch (s->Op) {
        case TOpcode::Push:
            spill();
            acc = *s->A.Re;
            if constexpr (Signs)
                sign = ImagSignOf(s->A);
            break;
        case TOpcode::PushDouble:
            if (!IsFinite(*s->Double))
                return NotReal; // as an extended input that is not finite: the complex program runs
            spill();
            acc = *s->Double;
            sign = 0;
            break;
#define KV_REAL_BINARY_STEPS(unused, name, complex, real, realOnly)                                    \
    case TOpcode::name:                                                                                 \
        if constexpr (Signs)                                                                            \
            sign = ImagSign<TOpcode::name>(*below, *signs--, acc, sign);                                \
        acc = RealOperation<TOpcode::name, real>(*s, *below--, acc);                                    \
        if (!StaysReal<TOpcode::name>(*s, acc))                                                         \
            return NotReal;                                                                             \
        break;                                                                                          \
    case TOpcode::name##Operand:                                                                        \
        if constexpr (Signs)                                                                            \
            sign = ImagSign<TOpcode::name>(acc, sign, *s->A.Re, ImagSignOf(s->A));                      \
        acc = RealOperation<TOpcode::name, real>(*s, acc, *s->A.Re);                                    \
        if (!StaysReal<TOpcode::name>(*s, acc))                                                         \
            return NotReal;                                                                             \
        break;                                                                                          \
    case TOpcode::Push##name:                                                                           \
        spill();                                                                                        \
        if constexpr (Signs)                                                                            \
            sign = ImagSign<TOpcode::name>(*s->A.Re, ImagSignOf(s->A), *s->B.Re, ImagSignOf(s->B));     \
        acc = RealOperation<TOpcode::name, real>(*s, *s->A.Re, *s->B.Re);                               \
        if (!StaysReal<TOpcode::name>(*s, acc))                                                         \
            return NotReal;                                                                             \
        break;
            KV_BINARY_OPERATIONS(KV_REAL_BINARY_STEPS, )
#undef KV_REAL_BINARY_STEPS
        case TOpcode::PowerIntOperand:
            acc = IntegralPower(acc, s->Count);
            sign = 0;
            break;
        case TOpcode::PushPowerInt:
            spill();
            acc = IntegralPower(*s->A.Re, s->Count);
            sign = 0;
            break;
        case TOpcode::Negate:
            acc = -acc;
            sign ^= 1u;
            break;
        case TOpcode::If: {
            const long double whenTrue = *below--;
            const long double condition = *below--;
            acc = condition != 0 ? whenTrue : acc;
            if constexpr (Signs) {
                const unsigned whenTrueSign = *signs--;
                --signs;
                sign = condition != 0 ? whenTrueSign : sign;
            }
            break;
        }
        case TOpcode::Call1:
            if (!CallOnTop<Signs>(*s, acc, sign))
                return NotReal;
            break;
        case TOpcode::CallOperand1:
            spill();
            acc = *s->A.Re;
            if constexpr (Signs)
                sign = ImagSignOf(s->A);
            if (!CallOnTop<Signs>(*s, acc, sign))
                return NotReal;
            break;
        case TOpcode::CallEquation: {
            // The arguments are below[2 - n] .. below[0] and acc.
            const int32_t n = s->Count;
            TComplex* args = program.Stack.data(); // the complex program's stack is free meanwhile
            for (int32_t i = 0; i < n; ++i) {
                const bool top = i == n - 1;
                args[i] = Complex(top ? acc : below[i - n + 2], ZeroOfSign(!Signs ? 0u : top ? sign : signs[i - n + 2]));
            }
            if (n == 0) {
                spill();
            } else {
                below -= n - 1;
                signs -= Signs ? n - 1 : 0;
            }
            bool exact;
            const TComplex value = CallFromReal(*s, args, static_cast<std::size_t>(n), exact);
            if (!IsFiniteReal(value) || (exact && s->Guarded))
                return NotReal; // the callee's complex program may have read a wrong sign of zero
            // The linker took the value's imaginary part for +0, following
            // signs or not: what it knows of the steps after the call (the
            // guards of products and quotients, the signs of the values they
            // give) holds only then.
            if (SignExponent(value.Imag) >> 15)
                return NotReal;
            sign = 0;
            acc = value.Real;
            break;
        }
        case TOpcode::Bind:
            *s->Target = Complex(acc, ZeroOfSign(Signs ? sign : s->NegativeZero));
            acc = *below--;
            if constexpr (Signs)
                sign = *signs--;
            break;
        case TOpcode::Poll:
            Poll(*s->Context);
            break;
        default: // Skip, and what only complex programs hold
            break;
        }
    }
    if constexpr (Signs)
        program.RealImaginary = ZeroOfSign(sign);
    return acc;
}

template long double Machine::ExecuteReal<false>(TProgram&);
template long double Machine::ExecuteReal<true>(TProgram&);
template TComplex Machine::Execute<false>(TProgram&);
template TComplex Machine::Execute<true>(TProgram&);

template <bool Checked>
TComplex Machine::Run(TEquation& equation, const TComplex* args, std::size_t count)
{
    TProgram* program = Enter<Checked>(equation);
    return program ? Activate<Checked>(equation, *program, args, count) : Complex(0.0L, 0.0L);
}

template TComplex Machine::Run<false>(TEquation&, const TComplex*, std::size_t);
template TComplex Machine::Run<true>(TEquation&, const TComplex*, std::size_t);

TComplex Machine::RunReal(TEquation& equation, const TComplex* args, std::size_t count, bool& exact)
{
    TProgram* program = Enter<false>(equation);
    exact = true;
    return program ? ActivateReal(equation, *program, args, count, exact) : Complex(0.0L, 0.0L);
}

TComplex Machine::CallFromReal(const TStep& s, const TComplex* args, std::size_t count, bool& exact)
{
    TComplex value;
    if (s.Cached && CachedValue(s.Callee->Program(), args, count, true, value, exact))
        return value;
    value = RunReal(*s.Callee, args, count, exact);
    if (s.Cached)
        Cache(*s.Callee->Program(), args, count, value, exact);
    return value;
}

} // namespace kv
