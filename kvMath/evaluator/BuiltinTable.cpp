#include "kvMath/evaluator/BuiltinTable.h"

#include "kvMath/builtins/ComplexMath.h"
#include "kvMath/builtins/Constants.h"
#include "kvMath/builtins/Functions.h"
#include "kvMath/builtins/Operators.h"
#include "kvMath/evaluator/Evaluator.h"

#include <cmath>
#include <iterator>

namespace {

// Checked is the form that ends each part with a test, for the routines made
// of several parts; the others are one chain of operations and need none.
struct TFunctionEntry {
    const char* Name;
    int32_t Arity;
    TFunctionProc Proc;
    TFunctionProc Checked;
};

struct TOperatorEntry {
    const char* Name;
    int32_t Level;
    TOperatorProc Proc;
    TOperatorProc Checked;
};

using Fpu::TChecked;

// The names, arities, levels and order below are fixed: model texts use the
// names, and compiled equations and the model viewer rely on the positions.
const TFunctionEntry Functions[] = {
    {"Neg", 1, FnNeg, {}},
    {"Not", 1, FnNot, {}},
    {"Exp", 1, ComplexExp, ComplexExp<TChecked>},
    {"Sin", 1, FnSin, FnSin<TChecked>},
    {"Cos", 1, FnCos, FnCos<TChecked>},
    {"Tan", 1, FnTan, FnTan<TChecked>},
    {"If", 3, FnIf, {}},
    {"Abs", 1, FnAbs, {}},
    {"Sqrt", 1, FnSqrt, FnSqrt<TChecked>},
    {"U", 1, FnU, {}},
    {"Rect", 1, FnRect, {}},
    {"Sinc", 1, FnSinc, FnSinc<TChecked>},
    {"Ln", 1, ComplexLn, ComplexLn<TChecked>},
    {"Imp", 1, FnImp, {}},
    {"Round", 1, FnRound, {}},
    {"Int", 1, FnInt, {}},
    {"Odd", 1, FnOdd, {}},
    {"Rand", 1, FnRand, {}},
    {"Cosh", 1, FnCosh, FnCosh<TChecked>},
    {"Sinh", 1, FnSinh, FnSinh<TChecked>},
    {"Tanh", 1, FnTanh, FnTanh<TChecked>},
    {"Re", 1, FnRe, {}},
    {"Im", 1, FnIm, {}},
    {"Diode", 1, FnDiode, {}},
    {"Asin", 1, FnAsin, FnAsin<TChecked>},
    {"ACos", 1, FnACos, FnACos<TChecked>},
    {"ATan", 1, FnATan, FnATan<TChecked>},
};

const TOperatorEntry Operators[] = {
    {"^", 0, ComplexPower, ComplexPower<TChecked>},
    {"*", 1, ComplexProduct, ComplexProduct<TChecked>},
    {"/", 1, ComplexQuotient, ComplexQuotient<TChecked>},
    {"\\", 1, OpRemainder, nullptr},
    {"+", 2, ComplexSum, ComplexSum<TChecked>},
    {"-", 2, ComplexDifference, ComplexDifference<TChecked>},
    {">", 3, OpGreater, nullptr},
    {"<", 3, OpLess, nullptr},
    {">=", 3, OpGreaterEqual, nullptr},
    {"<=", 3, OpLessEqual, nullptr},
    {"<>", 3, OpNotEqual, nullptr},
    {"=", 3, OpEqual, nullptr},
    {"and", 4, OpAnd, nullptr},
    {"or", 4, OpOr, nullptr},
    {"xor", 4, OpXor, nullptr},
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
