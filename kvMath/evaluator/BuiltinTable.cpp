#include "kvMath/evaluator/BuiltinTable.h"

#include "kvMath/builtins/ComplexMath.h"
#include "kvMath/builtins/Constants.h"
#include "kvMath/builtins/Functions.h"
#include "kvMath/builtins/Operators.h"
#include "kvMath/evaluator/Evaluator.h"

#include <cmath>

namespace {

struct TFunctionEntry {
    const char* Name;
    int32_t Arity;
    TFunctionProc Proc;
};

struct TOperatorEntry {
    const char* Name;
    int32_t Level;
    TOperatorProc Proc;
};

// The names, arities, levels and order below are fixed: model texts use the
// names, and compiled equations and the model viewer rely on the positions.
const TFunctionEntry Functions[] = {
    {"Neg", 1, FnNeg},   {"Not", 1, FnNot},     {"Exp", 1, ComplexExp}, {"Sin", 1, FnSin},     {"Cos", 1, FnCos},
    {"Tan", 1, FnTan},   {"If", 3, FnIf},       {"Abs", 1, FnAbs},      {"Sqrt", 1, FnSqrt},   {"U", 1, FnU},
    {"Rect", 1, FnRect}, {"Sinc", 1, FnSinc},   {"Ln", 1, ComplexLn},   {"Imp", 1, FnImp},     {"Round", 1, FnRound},
    {"Int", 1, FnInt},   {"Odd", 1, FnOdd},     {"Rand", 1, FnRand},    {"Cosh", 1, FnCosh},   {"Sinh", 1, FnSinh},
    {"Tanh", 1, FnTanh}, {"Re", 1, FnRe},       {"Im", 1, FnIm},        {"Diode", 1, FnDiode}, {"Asin", 1, FnAsin},
    {"ACos", 1, FnACos}, {"ATan", 1, FnATan},
};

const TOperatorEntry Operators[] = {
    {"^", 0, ComplexPower},    {"*", 1, ComplexProduct}, {"/", 1, ComplexQuotient},   {"\\", 1, OpRemainder},
    {"+", 2, ComplexSum},      {"-", 2, ComplexDifference}, {">", 3, OpGreater},      {"<", 3, OpLess},
    {">=", 3, OpGreaterEqual}, {"<=", 3, OpLessEqual},   {"<>", 3, OpNotEqual},       {"=", 3, OpEqual},
    {"and", 4, OpAnd},         {"or", 4, OpOr},          {"xor", 4, OpXor},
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
