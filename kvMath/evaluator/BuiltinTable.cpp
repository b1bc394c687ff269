#include "kvMath/evaluator/BuiltinTable.h"

#include "kvMath/builtins/ComplexMath.h"
#include "kvMath/builtins/Constants.h"
#include "kvMath/builtins/Functions.h"
#include "kvMath/builtins/Operators.h"
#include "kvMath/builtins/RealForms.h"
#include "kvMath/evaluator/Evaluator.h"

#include <cmath>
#include <iterator>

namespace kv {

namespace {

// Checked is the form that ends each part with a test, for the routines made
// of several parts; the others are one chain of operations and need none. Real
// is the form on a real argument (RealForms.h), where there is one; PlusZero
// tells that the complex routine gives a real argument a result whose
// imaginary part is exactly +0 (where it is a product with a sine, say, its
// sign depends on the argument).
struct TFunctionEntry {
    const char* Name;
    int32_t Arity;
    TFunctionProc Proc;
    TFunctionProc Checked;
    TRealFunction Real;
    bool PlusZero;
    TSignedRealFunction Signed = nullptr; // where PlusZero is false, the real form with the sign, if any
};

// Every operator routine but the four arithmetic primitives gives a real
// result with the imaginary part +0.
struct TOperatorEntry {
    const char* Name;
    int32_t Level;
    TOperatorProc Proc;
    TOperatorProc Checked;
    TRealOperator Real;
};

using Fpu::TChecked;

// The names, arities, levels and order below are fixed: model texts use the
// names, and compiled equations and the model viewer rely on the positions.
// Neg and If have no real routine: the machine runs both inline.
const TFunctionEntry Functions[] = {
    {"Neg", 1, FnNeg, {}, nullptr, false},
    {"Not", 1, FnNot, {}, RealNot, true},
    {"Exp", 1, ComplexExp, ComplexExp<TChecked>, RealExp, false, SignedRealExp},
    {"Sin", 1, FnSin, FnSin<TChecked>, RealSin, false, SignedRealSin},
    {"Cos", 1, FnCos, FnCos<TChecked>, RealCos, false, SignedRealCos},
    {"Tan", 1, FnTan, FnTan<TChecked>, RealTan, false},
    {"If", 3, FnIf, {}, nullptr, false},
    {"Abs", 1, FnAbs, {}, RealAbs, true},
    {"Sqrt", 1, FnSqrt, FnSqrt<TChecked>, RealSqrt, true},
    {"U", 1, FnU, {}, RealU, true},
    {"Rect", 1, FnRect, {}, RealRect, true},
    {"Sinc", 1, FnSinc, FnSinc<TChecked>, RealSinc, false},
    {"Ln", 1, ComplexLn, ComplexLn<TChecked>, RealLn, true},
    {"Imp", 1, FnImp, {}, RealImp, true},
    {"Round", 1, FnRound, {}, RealRound, true},
    {"Int", 1, FnInt, {}, RealInt, true},
    {"Odd", 1, FnOdd, {}, RealOdd, true},
    {"Rand", 1, FnRand, {}, nullptr, true},
    {"Cosh", 1, FnCosh, FnCosh<TChecked>, RealCosh, false},
    {"Sinh", 1, FnSinh, FnSinh<TChecked>, RealSinh, false, SignedRealSinh},
    {"Tanh", 1, FnTanh, FnTanh<TChecked>, RealTanh, false},
    {"Re", 1, FnRe, {}, RealRe, true},
    {"Im", 1, FnIm, {}, nullptr, true},
    {"Diode", 1, FnDiode, {}, RealDiode, true},
    {"Asin", 1, FnAsin, FnAsin<TChecked>, RealAsin, true},
    {"ACos", 1, FnACos, FnACos<TChecked>, RealACos, true},
    {"ATan", 1, FnATan, FnATan<TChecked>, RealATan, true},
};

const TOperatorEntry Operators[] = {
    {"^", 0, ComplexPower, ComplexPower<TChecked>, RealPower},
    {"*", 1, ComplexProduct, ComplexProduct<TChecked>, RealProduct},
    {"/", 1, ComplexQuotient, ComplexQuotient<TChecked>, RealQuotient},
    {"\\", 1, OpRemainder, nullptr, RealRemainder},
    {"+", 2, ComplexSum, ComplexSum<TChecked>, RealSum},
    {"-", 2, ComplexDifference, ComplexDifference<TChecked>, RealDifference},
    {">", 3, OpGreater, nullptr, RealGreater},
    {"<", 3, OpLess, nullptr, RealLess},
    {">=", 3, OpGreaterEqual, nullptr, RealGreaterEqual},
    {"<=", 3, OpLessEqual, nullptr, RealLessEqual},
    {"<>", 3, OpNotEqual, nullptr, RealNotEqual},
    {"=", 3, OpEqual, nullptr, RealEqual},
    {"and", 4, OpAnd, nullptr, RealAnd},
    {"or", 4, OpOr, nullptr, RealOr},
    {"xor", 4, OpXor, nullptr, RealXor},
};

} // namespace

void RegisterBuiltins(TkvMathEvaluator& evaluator)
{
    for (const TFunctionEntry& f : Functions)
        evaluator.Functions().Add(f.Name, f.Arity, f.Proc);
    evaluator.Constants().Add("e", std::exp(1.0L), 0.0L);
    evaluator.Constants().Add("pi", Pi, 0.0L);
    for (const TOperatorEntry& o : Operators)
        evaluator.Operators().Add(o.Name, o.Level, o.Proc);
}

int32_t BuiltinFunctionIndex(TFunctionProc proc, int32_t arity)
{
    for (std::size_t i = 0; i < std::size(Functions); ++i) {
        if (Functions[i].Arity == arity && SameRoutine(Functions[i].Proc, proc, arity))
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t BuiltinOperatorIndex(TOperatorProc proc)
{
    for (std::size_t i = 0; i < std::size(Operators); ++i) {
        if (Operators[i].Proc == proc)
            return static_cast<int32_t>(i);
    }
    return -1;
}

TFunctionProc BuiltinFunction(int32_t index) { return Functions[index].Proc; }

TFunctionProc CheckedFunction(int32_t index)
{
    const TFunctionEntry& f = Functions[index];
    return SameRoutine(f.Checked, TFunctionProc(), f.Arity) ? f.Proc : f.Checked;
}

TOperatorProc CheckedOperator(int32_t index)
{
    const TOperatorEntry& o = Operators[index];
    return o.Checked ? o.Checked : o.Proc;
}

TRealFunctionForm RealFunctionForm(int32_t index)
{
    const TFunctionEntry& f = Functions[index];
    return {f.Real, f.PlusZero};
}

TRealOperator RealOperatorForm(int32_t index) { return Operators[index].Real; }

TSignedRealFunction SignedRealForm(int32_t index) { return Functions[index].Signed; }

} // namespace kv
