/*
 * Creates the items of the four registries. Each Add constructs an item with its registry as owner
 * and hands back the pointer; AddUnique and Replace run their checks first, then go through Add.
 * Functions also have their arity checked, against the range in the constructor and against the
 * old function in Replace.
 */
#include "kvMath/registry/Registries.h"

namespace kv {

TConstant* TConstants::Add(const std::string& name, long double re, long double im)
{
    return new TConstant(this, name, Complex(re, im));
}

// Only the addresses are kept, so the host's storage must outlive every read of the variable.
TVariable* TVariables::Add(const std::string& name, const long double* realPart, const long double* imagPart)
{
    return new TVariable(this, name, realPart, imagPart);
}

// Replace calls this before Add, so a mismatch throws while the old function is still in place: 1
// parameter offered for a function of 2 is refused.
void TFunctions::RequireArity(const TFunction& replaced, int32_t paramCount)
{
    const int32_t arity = replaced.ParamCount();
    if (paramCount != arity)
        throw ERegistryError("\"" + replaced.Name() + "\" takes " + std::to_string(arity) +
                             (arity == 1 ? " argument" : " arguments") + ", and so must what replaces it");
}

// Runs while the base class's arguments are evaluated, so a throw comes before the TNamedItem part
// exists.
TFunctions* TFunction::Registrable(TFunctions* owner, int32_t paramCount)
{
    // Both ends are allowed: 0 and 4 pass, -1 and 5 throw.
    if (paramCount < 0 || paramCount > MaxFunctionArity)
        throw ERegistryError("A function takes 0 to " + std::to_string(MaxFunctionArity) + " arguments, not " +
                             std::to_string(paramCount));
    return owner;
}

TVariable* TVariables::Add(const std::string& name, const double* value) { return new TVariable(this, name, value); }

TFunction* TFunctions::Add(const std::string& name, int32_t paramCount, TFunctionProc proc)
{
    return new TFunction(this, name, paramCount, proc);
}

TFunction* TFunctions::Add(const std::string& name, int32_t paramCount, TFunctionRoutine routine)
{
    // Moved, so a closure's captured state is not copied again on its way to the shared routine.
    return new TFunction(this, name, paramCount, std::move(routine));
}

TOperator* TOperators::Add(const std::string& name, int32_t level, TOperatorProc proc)
{
    return new TOperator(this, name, level, proc);
}

} // namespace kv
