#pragma once

#include "kvMath/builtins/RealForms.h"
#include "kvMath/registry/Registries.h"

#include <cstdint>

namespace kv {

// Registers the built-in functions, constants and operators, in the order whose
// positions compiled equations and the model viewer rely on.
void RegisterBuiltins(TFunctions& functions, TConstants& constants, TOperators& operators);

// A routine's place among the built-in functions (with that arity) or
// operators, wherever it is registered; -1 for a routine of the host's.
int32_t BuiltinFunctionIndex(TFunctionProc proc, int32_t arity);
int32_t BuiltinOperatorIndex(TOperatorProc proc);

// The built-in function at that place, as registered.
TFunctionProc BuiltinFunction(int32_t index);

// The built-in at that place in the form whose parts end with Fpu::TChecked:
// what the machine calls where it locates a fault.
TFunctionProc CheckedFunction(int32_t index);
TOperatorProc CheckedOperator(int32_t index);

// The built-in at that place on real arguments: its real form (nullptr where
// the machine has none to call) and, for a function, whether its complex
// routine gives a real argument a result whose imaginary part is exactly +0.
// Every operator's does but the four arithmetic primitives'.
struct TRealFunctionForm {
    TRealFunction Routine;
    bool PlusZero;
};
TRealFunctionForm RealFunctionForm(int32_t index);
TRealOperator RealOperatorForm(int32_t index);

// For a function whose complex routine gives a real argument an imaginary
// zero of either sign: its real form with that sign (RealForms.h), nullptr
// where it has none.
TSignedRealFunction SignedRealForm(int32_t index);

// Whether the built-in function or operator at that place refuses a complex
// argument ("Number must be real"): the only errors built-ins raise.
bool BuiltinFunctionRealOnly(int32_t index);
bool BuiltinOperatorRealOnly(int32_t index);

} // namespace kv
