/*
 * Each Add only constructs an item, whose base class appends it to this list; the list owns it, so
 * the returned pointer lasts until the item is deleted or the list cleared. A repeated name is
 * accepted, and IndexOf keeps finding the earlier item.
 */
#include "kvMath/registry/Registries.h"

namespace kv {

TConstant* TConstants::Add(const std::string& name, long double re, long double im)
{
    return new TConstant(this, name, Complex(re, im));
}

TVariable* TVariables::Add(const std::string& name, const long double* realPart, const long double* imagPart)
{
    return new TVariable(this, name, realPart, imagPart);
}

TFunction* TFunctions::Add(const std::string& name, int32_t paramCount, TFunctionProc proc)
{
    return new TFunction(this, name, paramCount, proc);
}

TFunction* TFunctions::Add(const std::string& name, int32_t paramCount, TFunctionRoutine routine)
{
    return new TFunction(this, name, paramCount, std::move(routine));
}

TOperator* TOperators::Add(const std::string& name, int32_t level, TOperatorProc proc)
{
    return new TOperator(this, name, level, proc);
}

} // namespace kv
