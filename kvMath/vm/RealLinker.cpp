#include "kvMath/vm/RealLinker.h"

#include "kvMath/builtins/Functions.h"
#include "kvMath/registry/BuiltinTable.h"
#include "kvMath/vm/Program.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace kv {

namespace {

// A sign bit known before the program runs to be clear or set, or not known.
enum class TBit : uint8_t { Clear, Set, Unknown };

TBit BitOf(bool set) { return set ? TBit::Set : TBit::Clear; }
TBit Not(TBit a) { return a == TBit::Unknown ? a : BitOf(a == TBit::Clear); }

TBit Xor(TBit a, TBit b)
{
    if (a == TBit::Unknown || b == TBit::Unknown)
        return TBit::Unknown;
    return BitOf(a != b);
}

TBit And(TBit a, TBit b)
{
    if (a == TBit::Clear || b == TBit::Clear)
        return TBit::Clear;
    return a == TBit::Set && b == TBit::Set ? TBit::Set : TBit::Unknown;
}

// What is known of a value of the real program: the signs of its real part
// and of its imaginary part, a zero.
struct TKnown {
    TBit Real = TBit::Unknown;
    TBit Imag = TBit::Unknown;
};

constexpr TKnown PlusZero{TBit::Unknown, TBit::Clear};

// The imaginary zeros of the complex primitives on real operands a and b (a
// sum of zeros is -0 only when both are): a + b and a - b add or subtract
// them; a·b's is a.Im·b.Re + a.Re·b.Im; a/b's is (b.Re·a.Im - a.Re·b.Im)/d
// with d > 0.
TKnown Sum(TKnown a, TKnown b) { return {TBit::Unknown, And(a.Imag, b.Imag)}; }
TKnown Difference(TKnown a, TKnown b) { return {TBit::Unknown, And(a.Imag, Not(b.Imag))}; }

// A zero product's real part is guarded (see Binary): where the program goes
// on, the product's sign is that of a·b.
TKnown Product(TKnown a, TKnown b)
{
    return {Xor(a.Real, b.Real), And(Xor(a.Imag, b.Real), Xor(a.Real, b.Imag))};
}

TKnown Quotient(TKnown a, TKnown b) { return {TBit::Unknown, And(Xor(b.Real, a.Imag), Not(Xor(a.Real, b.Imag)))}; }

// The real program of a complex one, step by step, with the stack of what is
// known of each value's signs (the real program runs only while every value
// is real: its imaginary part a zero of either sign). Where the sign of a zero
// that leaves the program is not known, the program follows them as it runs
// (for its result, only where the caller wants the imaginary part).
class TRealTranslator {
public:
    explicit TRealTranslator(TProgram& program) : FProgram(program)
    {
        FKnown.clear();
        FBound.clear();
    }

    bool Translate()
    {
        FProgram.RealSteps = FProgram.Steps;
        FProgram.RealSigns = false;
        FProgram.RealSignOfResult = false;
        if (!std::all_of(FProgram.RealSteps.begin(), FProgram.RealSteps.end(), [&](TStep& s) { return Step(s); }))
            return false;
        const TBit result = FKnown.empty() ? TBit::Clear : FKnown.back().Imag; // none: the base value (0, 0)
        FProgram.RealSignOfResult = result == TBit::Unknown;
        FProgram.RealImaginary = result == TBit::Set ? -0.0L : 0.0L;
        return true;
    }

private:
    bool Step(TStep& s)
    {
        switch (s.Op) {
        case TOpcode::Push:
            return Push(s.A, s.ASource);
        case TOpcode::PushDouble: // finite where the program goes on: it stops at another
            FKnown.push_back(PlusZero);
            return true;
        case TOpcode::PowerIntOperand:
        case TOpcode::PushPowerInt:
        case TOpcode::If:
            return false; // complex programs have none
        case TOpcode::Negate: {
            const TKnown z = Pop();
            FKnown.push_back({Not(z.Real), Not(z.Imag)});
            return true;
        }
        case TOpcode::Call1:
        case TOpcode::CallOperand1:
            return Function(s);
        case TOpcode::Call3:
            return s.Builtin >= 0 && s.Function.Proc3 == FnIf && If(s);
        case TOpcode::Call0:
        case TOpcode::Call2:
        case TOpcode::Call4:
        case TOpcode::CallRoutine:
            return false; // only the host's
        case TOpcode::CallEquation:
            // Arguments pass as +0 where the program does not follow signs.
            for (int32_t k = 0; k < s.Count; ++k)
                s.Guarded = Pop().Imag != TBit::Clear || s.Guarded;
            FProgram.RealSigns = FProgram.RealSigns || s.Guarded;
            FKnown.push_back(PlusZero); // or the real program stops
            return true;
        case TOpcode::Bind: {
            const TKnown value = Pop();
            FProgram.RealSigns = FProgram.RealSigns || value.Imag == TBit::Unknown;
            s.NegativeZero = value.Imag == TBit::Set;
            Bind(s.Target, value);
            return true;
        }
        case TOpcode::Skip:
        case TOpcode::Poll:
            return true;
        default:
            return Binary(s);
        }
    }

    bool Push(const TOperand& a, TSource source)
    {
        TKnown known;
        if (!Operand(a, source, known))
            return false;
        FKnown.push_back(known);
        return true;
    }

    // Whether an operand is real here, and what is known of its signs.
    bool Operand(const TOperand& a, TSource source, TKnown& known)
    {
        switch (source) {
        case TSource::Literal:
            known = {BitOf(std::signbit(*a.Re)), BitOf(std::signbit(*a.Im))};
            return *a.Im == 0;
        case TSource::Input:
            AddInput(a);
            known = PlusZero;
            return true;
        case TSource::Parameter:
            known = PlusZero;
            return true;
        case TSource::Bound: {
            const auto bound = std::find_if(FBound.begin(), FBound.end(),
                                            [&](const auto& b) { return &b.first->Real == a.Re; });
            known = bound != FBound.end() ? bound->second : TKnown{};
            return true;
        }
        case TSource::None:
            break;
        }
        return false;
    }

    void AddInput(const TOperand& a)
    {
        AddOnce(FProgram.RealInputs, a.Re);
        if (a.Im != &MissingPart)
            AddOnce(FProgram.ImaginaryInputs, a.Im);
    }

    static void AddOnce(std::vector<const long double*>& inputs, const long double* input)
    {
        if (std::find(inputs.begin(), inputs.end(), input) == inputs.end())
            inputs.push_back(input);
    }

    bool Binary(TStep& s)
    {
        const int fused = FusedOperands(s.Op);
        TKnown right, left;
        if (fused == 2 && !(Operand(s.A, s.ASource, left) && Operand(s.B, s.BSource, right)))
            return false;
        if (fused == 1 && !Operand(s.A, s.ASource, right))
            return false;
        if (fused < 1)
            right = Pop();
        if (fused < 2)
            left = Pop();
        // Products and quotients: their real parts take a 0·0 term of the
        // imaginary parts, of known sign only when both are +0.
        const bool bothPlusZero = left.Imag == TBit::Clear && right.Imag == TBit::Clear;
        TKnown result = PlusZero; // every other operator routine's result is real with +0
        switch (BinaryOf(s.Op)) {
        case TOpcode::Add:
            result = Sum(left, right);
            break;
        case TOpcode::Subtract:
            result = Difference(left, right);
            break;
        case TOpcode::Multiply:
            s.Guarded = !bothPlusZero;
            result = Product(left, right);
            break;
        case TOpcode::Divide:
            s.Guarded = !bothPlusZero;
            result = Quotient(left, right);
            break;
        case TOpcode::Operator:
            if (!Operator(s, fused))
                return false;
            break;
        default:
            return false;
        }
        FKnown.push_back(result);
        return true;
    }

    // A built-in operator runs inline where it can; a power to a literal
    // integral exponent, the common case, without the tests of the general one.
    bool Operator(TStep& s, int fused)
    {
        if (s.Builtin < 0)
            return false;
        const TRealOperator form = RealOperatorForm(s.Builtin);
        if (!form)
            return false;
        const TOperand& exponent = fused == 2 ? s.B : s.A;
        if (form == RealPower && fused >= 1 && IntegralLiteral(exponent, fused == 2 ? s.BSource : s.ASource)) {
            s.Count = static_cast<int32_t>(exponent.Re[0]);
            s.Op = fused == 2 ? TOpcode::PushPowerInt : TOpcode::PowerIntOperand;
            return true;
        }
        const TOpcode operation = InlineRealOperation(form);
        s.Op = fused == 0 ? operation : Fused(operation, fused);
        s.RealOperator = form;
        return true;
    }

    static bool IntegralLiteral(const TOperand& a, TSource source)
    {
        const long double v = *a.Re;
        return source == TSource::Literal && v == std::trunc(v) && Fpu::FitsInt32(v);
    }

    bool Function(TStep& s)
    {
        if (s.Builtin < 0)
            return false;
        const TRealFunctionForm form = RealFunctionForm(s.Builtin);
        if (!form.Routine)
            return false;
        if (s.Op == TOpcode::CallOperand1) {
            TKnown argument;
            if (!Operand(s.A, s.ASource, argument))
                return false;
        } else {
            Pop();
        }
        s.RealFunction = form.Routine;
        s.SignFromValue = !form.PlusZero;
        FKnown.push_back(form.PlusZero ? PlusZero : TKnown{});
        return true;
    }

    bool If(TStep& s)
    {
        const TKnown whenFalse = Pop(), whenTrue = Pop();
        Pop();
        s.Op = TOpcode::If;
        FKnown.push_back({TBit::Unknown, whenTrue.Imag == whenFalse.Imag ? whenTrue.Imag : TBit::Unknown});
        return true;
    }

    void Bind(TComplex* target, TKnown value)
    {
        for (auto& bound : FBound) {
            if (bound.first == target) {
                bound.second = value;
                return;
            }
        }
        FBound.emplace_back(target, value);
    }

    TKnown Pop()
    {
        const TKnown top = FKnown.back();
        FKnown.pop_back();
        return top;
    }

    TProgram& FProgram;
    // Of the stack's values, bottom first; and the inlined parameters bound so
    // far. Kept by the thread from one link to the next, so that relinking
    // after a change of the model (in the middle of a plot) allocates nothing.
    static inline thread_local std::vector<TKnown> FKnown;
    static inline thread_local std::vector<std::pair<TComplex*, TKnown>> FBound;
};

} // namespace

void LinkRealProgram(TProgram& program, int32_t deepest)
{
    program.RealCode = {};
    program.RealSignedCode = {};
    program.ComplexCode = {};
    program.CodePending = CanGenerateCode() && program.Context->MayTake(epGeneratedCode) && program.Pure &&
                          !program.CallsHost;
    program.RealSteps.clear();
    program.RealInputs.clear();
    program.ImaginaryInputs.clear();
    // A program nested too deeply fails as it is entered: the faster ways,
    // which enter no program, must not run it.
    program.Real = program.Pure && !program.CallsHost && program.Depth <= MaxCallDepth &&
                   program.Context->MayTake(epRealPrograms) && TRealTranslator(program).Translate();
    if (!program.Real) {
        program.RealSteps.clear();
        program.RealInputs.clear();
        program.ImaginaryInputs.clear();
        return;
    }
    program.RealStack.assign(static_cast<std::size_t>(deepest) + 2, 0.0L);
    program.RealSignStack.assign(program.RealSigns || program.RealSignOfResult ? program.RealStack.size() : 0, 0);
}

void GenerateCode(TProgram& program)
{
    program.CodePending = false;
    if (!program.RealSigns)
        program.RealCode = GenerateRealCode(program, false);
    if (program.RealSigns || program.RealSignOfResult)
        program.RealSignedCode = GenerateRealCode(program, true);
    if (!program.CodePending && !program.RealCode && !program.RealSignedCode)
        program.ComplexCode = GenerateComplexCode(program);
}

} // namespace kv
