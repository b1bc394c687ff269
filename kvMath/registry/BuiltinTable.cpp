#include "kvMath/registry/BuiltinTable.h"

#include "kvMath/builtins/ComplexMath.h"
#include "kvMath/builtins/Constants.h"
#include "kvMath/builtins/Functions.h"
#include "kvMath/builtins/Operators.h"
#include "kvMath/builtins/RealForms.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <unordered_map>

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
    bool RealOnly = false;                // refuses a complex argument
};

// Every operator routine but the four arithmetic primitives gives a real
// result with the imaginary part +0.
struct TOperatorEntry {
    const char* Name;
    int32_t Level;
    TOperatorProc Proc;
    TOperatorProc Checked;
    TRealOperator Real;
    bool RealOnly = false; // refuses a complex operand
};

using Fpu::TChecked;

// The names, arities, levels and order below are fixed: model texts use the
// names, and compiled equations and the model viewer rely on the positions.
// Neg and If have no real routine: the machine runs both inline.
const TFunctionEntry Functions[] = {
    {"Neg", 1, FnNeg, {}, nullptr, false},
    {"Not", 1, FnNot, {}, RealNot, true, nullptr, true},
    {"Exp", 1, ComplexExp, ComplexExp<TChecked>, RealExp, false, SignedRealExp},
    {"Sin", 1, FnSin, FnSin<TChecked>, RealSin, false, SignedRealSin},
    {"Cos", 1, FnCos, FnCos<TChecked>, RealCos, false, SignedRealCos},
    {"Tan", 1, FnTan, FnTan<TChecked>, RealTan, false},
    {"If", 3, FnIf, {}, nullptr, false, nullptr, true},
    {"Abs", 1, FnAbs, {}, RealAbs, true},
    {"Sqrt", 1, FnSqrt, FnSqrt<TChecked>, RealSqrt, true},
    {"U", 1, FnU, {}, RealU, true, nullptr, true},
    {"Rect", 1, FnRect, {}, RealRect, true, nullptr, true},
    {"Sinc", 1, FnSinc, FnSinc<TChecked>, RealSinc, false},
    {"Ln", 1, ComplexLn, ComplexLn<TChecked>, RealLn, true},
    {"Imp", 1, FnImp, {}, RealImp, true},
    {"Round", 1, FnRound, {}, RealRound, true, nullptr, true},
    {"Int", 1, FnInt, {}, RealInt, true, nullptr, true},
    {"Odd", 1, FnOdd, {}, RealOdd, true, nullptr, true},
    {"Rand", 1, FnRand, {}, nullptr, true, nullptr, true},
    {"Cosh", 1, FnCosh, FnCosh<TChecked>, RealCosh, false},
    {"Sinh", 1, FnSinh, FnSinh<TChecked>, RealSinh, false, SignedRealSinh},
    {"Tanh", 1, FnTanh, FnTanh<TChecked>, RealTanh, false},
    {"Re", 1, FnRe, {}, RealRe, true},
    {"Im", 1, FnIm, {}, nullptr, true},
    {"Diode", 1, FnDiode, {}, RealDiode, true, nullptr, true},
    {"Asin", 1, FnAsin, FnAsin<TChecked>, RealAsin, true},
    {"ACos", 1, FnACos, FnACos<TChecked>, RealACos, true},
    {"ATan", 1, FnATan, FnATan<TChecked>, RealATan, true},
};

const TOperatorEntry Operators[] = {
    {"^", 0, ComplexPower, ComplexPower<TChecked>, RealPower},
    {"*", 1, ComplexProduct, ComplexProduct<TChecked>, RealProduct},
    {"/", 1, ComplexQuotient, ComplexQuotient<TChecked>, RealQuotient},
    {"\\", 1, OpRemainder, nullptr, RealRemainder, true},
    {"+", 2, ComplexSum, ComplexSum<TChecked>, RealSum},
    {"-", 2, ComplexDifference, ComplexDifference<TChecked>, RealDifference},
    {">", 3, OpGreater, nullptr, RealGreater, true},
    {"<", 3, OpLess, nullptr, RealLess, true},
    {">=", 3, OpGreaterEqual, nullptr, RealGreaterEqual, true},
    {"<=", 3, OpLessEqual, nullptr, RealLessEqual, true},
    {"<>", 3, OpNotEqual, nullptr, RealNotEqual},
    {"=", 3, OpEqual, nullptr, RealEqual},
    {"and", 4, OpAnd, nullptr, RealAnd, true},
    {"or", 4, OpOr, nullptr, RealOr, true},
    {"xor", 4, OpXor, nullptr, RealXor, true},
};

} // namespace

void RegisterBuiltins(TFunctions& functions, TConstants& constants, TOperators& operators)
{
    for (const TFunctionEntry& f : Functions)
        functions.Add(f.Name, f.Arity, f.Proc);
    constants.Add("e", std::exp(1.0L), 0.0L);
    constants.Add("pi", Pi, 0.0L);
    for (const TOperatorEntry& o : Operators)
        operators.Add(o.Name, o.Level, o.Proc);
}

namespace {

// A routine's address, read from the member its arity sets; 0 for an arity no
// routine has.
std::uintptr_t Address(TFunctionProc proc, int32_t arity)
{
    switch (arity) {
    case 0: return reinterpret_cast<std::uintptr_t>(proc.Proc0);
    case 1: return reinterpret_cast<std::uintptr_t>(proc.Proc1);
    case 2: return reinterpret_cast<std::uintptr_t>(proc.Proc2);
    case 3: return reinterpret_cast<std::uintptr_t>(proc.Proc3);
    case 4: return reinterpret_cast<std::uintptr_t>(proc.Proc4);
    default: return 0;
    }
}

std::uintptr_t Address(TOperatorProc proc) { return reinterpret_cast<std::uintptr_t>(proc); }

// The built-ins' places by routine address (the first place where one routine
// is at two), for the linker, which asks for every step it links.
using TPlaces = std::unordered_map<std::uintptr_t, int32_t>;

const TPlaces& FunctionPlaces()
{
    static const TPlaces places = [] {
        TPlaces byAddress;
        for (std::size_t i = 0; i < std::size(Functions); ++i)
            byAddress.emplace(Address(Functions[i].Proc, Functions[i].Arity), static_cast<int32_t>(i));
        return byAddress;
    }();
    return places;
}

const TPlaces& OperatorPlaces()
{
    static const TPlaces places = [] {
        TPlaces byAddress;
        for (std::size_t i = 0; i < std::size(Operators); ++i)
            byAddress.emplace(Address(Operators[i].Proc), static_cast<int32_t>(i));
        return byAddress;
    }();
    return places;
}

int32_t PlaceOf(const TPlaces& places, std::uintptr_t address)
{
    const auto found = address ? places.find(address) : places.end();
    return found == places.end() ? -1 : found->second;
}

} // namespace

int32_t BuiltinFunctionIndex(TFunctionProc proc, int32_t arity)
{
    const int32_t place = PlaceOf(FunctionPlaces(), Address(proc, arity));
    return place >= 0 && Functions[place].Arity == arity ? place : -1;
}

int32_t BuiltinOperatorIndex(TOperatorProc proc) { return PlaceOf(OperatorPlaces(), Address(proc)); }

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

bool BuiltinFunctionRealOnly(int32_t index) { return Functions[index].RealOnly; }

bool BuiltinOperatorRealOnly(int32_t index) { return Operators[index].RealOnly; }

} // namespace kv
