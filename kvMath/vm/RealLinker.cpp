#include "kvMath/vm/RealLinker.h"

#include "kvMath/builtins/Functions.h"
#include "kvMath/evaluator/BuiltinTable.h"
#include "kvMath/vm/Program.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// The real program of a complex one, step by step, with the stack of what is
// known of each value's imaginary part: true where it is +0 (false where it is
// a zero of either sign: the real program runs only while every value is real).
class TRealTranslator {
public:
    explicit TRealTranslator(TProgram& program) : FProgram(program)
    {
        FPlusZero.clear();
        FBound.clear();
    }

    bool Translate()
    {
        FProgram.RealSteps = FProgram.Steps;
        return std::all_of(FProgram.RealSteps.begin(), FProgram.RealSteps.end(), [&](TStep& s) { return Step(s); });
    }

private:
    bool Step(TStep& s)
    {
        switch (s.Op) {
        case TOpcode::Push:
            return Push(s.A, s.ASource);
        case TOpcode::PowerIntOperand:
        case TOpcode::PushPowerInt:
        case TOpcode::If:
            return false; // complex programs have none
        case TOpcode::Negate:
            Pop();
            FPlusZero.push_back(false);
            return true;
        case TOpcode::Call1:
        case TOpcode::CallOperand1:
            return Function(s);
        case TOpcode::Call3:
            return s.Builtin >= 0 && s.Function.Proc3 == FnIf && If(s);
        case TOpcode::Call0:
        case TOpcode::Call2:
        case TOpcode::Call4:
            return false; // only the host's
        case TOpcode::CallEquation:
            for (int32_t k = 0; k < s.Count; ++k)
                s.Guarded = !Pop() || s.Guarded;
            FPlusZero.push_back(false);
            return true;
        case TOpcode::Bind:
            Bind(s.Target, Pop());
            return true;
        case TOpcode::Skip:
        case TOpcode::Poll:
            return true;
        default:
            return Binary(s);
        }
    }

    bool Push(const TOperand& a, TSource source)
    {
        bool plusZero = false;
        if (!Operand(a, source, plusZero))
            return false;
        FPlusZero.push_back(plusZero);
        return true;
    }

    // Whether an operand is real here, and whether its imaginary part is +0.
    bool Operand(const TOperand& a, TSource source, bool& plusZero)
    {
        switch (source) {
        case TSource::Literal:
            plusZero = !std::signbit(*a.Im);
            return *a.Im == 0;
        case TSource::Input:
            AddInput(a);
            plusZero = true;
            return true;
        case TSource::Parameter:
            plusZero = false;
            return true;
        case TSource::Bound: {
            const auto bound = std::find_if(FBound.begin(), FBound.end(),
                                            [&](const auto& b) { return &b.first->Real == a.Re; });
            plusZero = bound != FBound.end() && bound->second;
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
        bool right = false, left = false;
        if (fused == 2 && !(Operand(s.A, s.ASource, left) && Operand(s.B, s.BSource, right)))
            return false;
        if (fused == 1 && !Operand(s.A, s.ASource, right))
            return false;
        if (fused < 1)
            right = Pop();
        if (fused < 2)
            left = Pop();
        const TOpcode base = BinaryOf(s.Op);
        bool plusZero = true; // every operator routine's result is real with +0
        switch (base) {
        case TOpcode::Add:
            plusZero = left || right; // +0 + (±0) = +0
            break;
        case TOpcode::Subtract:
            plusZero = left; // +0 - (±0) = +0
            break;
        case TOpcode::Multiply:
        case TOpcode::Divide:
            // Their real parts take a 0·0 term of the imaginary parts: of
            // known sign only when both are +0.
            s.Guarded = !(left && right);
            plusZero = false;
            break;
        case TOpcode::Operator:
            if (!Operator(s, fused))
                return false;
            break;
        default:
            return false;
        }
        FPlusZero.push_back(plusZero);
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
            bool plusZero = false;
            if (!Operand(s.A, s.ASource, plusZero))
                return false;
        } else {
            Pop();
        }
        s.RealFunction = form.Routine;
        FPlusZero.push_back(form.PlusZero);
        return true;
    }

    bool If(TStep& s)
    {
        const bool whenFalse = Pop(), whenTrue = Pop();
        Pop();
        s.Op = TOpcode::If;
        FPlusZero.push_back(whenTrue && whenFalse);
        return true;
    }

    void Bind(TComplex* target, bool plusZero)
    {
        for (auto& bound : FBound) {
            if (bound.first == target) {
                bound.second = plusZero;
                return;
            }
        }
        FBound.emplace_back(target, plusZero);
    }

    bool Pop()
    {
        const bool top = FPlusZero.back();
        FPlusZero.pop_back();
        return top;
    }

    TProgram& FProgram;
    // Of the stack's values, bottom first; and the inlined parameters bound so
    // far. Kept by the thread from one link to the next, so that relinking
    // after a change of the model (in the middle of a plot) allocates nothing.
    static inline thread_local std::vector<bool> FPlusZero;
    static inline thread_local std::vector<std::pair<TComplex*, bool>> FBound;
};

} // namespace

void LinkRealProgram(TProgram& program, int32_t deepest)
{
    program.RealSteps.clear();
    program.RealInputs.clear();
    program.ImaginaryInputs.clear();
    program.Real = program.Pure && !program.CallsHost && TRealTranslator(program).Translate();
    if (!program.Real) {
        program.RealSteps.clear();
        program.RealInputs.clear();
        program.ImaginaryInputs.clear();
        return;
    }
    program.RealStack.assign(static_cast<std::size_t>(deepest) + 2, 0.0L);
}
