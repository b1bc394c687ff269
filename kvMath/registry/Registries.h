#pragma once

#include "kvMath/core/Complex.h"
#include "kvMath/core/Export.h"
#include "kvMath/registry/NamedList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace kv KV_API {

// Routine types of the built-in and host-registered operators and functions.
// A function is always called with exactly its arity of arguments, so each arity
// has its own routine type; the registry keeps the one that matches.
using TOperatorProc = TComplex (*)(TComplex left, TComplex right);
using TFunctionProc0 = TComplex (*)();
using TFunctionProc1 = TComplex (*)(TComplex);
using TFunctionProc2 = TComplex (*)(TComplex, TComplex);
using TFunctionProc3 = TComplex (*)(TComplex, TComplex, TComplex);
using TFunctionProc4 = TComplex (*)(TComplex, TComplex, TComplex, TComplex);

// A host routine that may carry state (a closure, a functor), registered
// beside the pointer forms: called with exactly its function's arity of
// arguments.
using TFunctionRoutine = std::function<TComplex(std::span<const TComplex> args)>;

// The most arguments a routine takes; the machine calls no function of another arity.
constexpr int32_t MaxFunctionArity = 4;

// One routine of any arity 0 to 4; the arity held beside it tells which member is set.
union TFunctionProc {
    TFunctionProc0 Proc0;
    TFunctionProc1 Proc1;
    TFunctionProc2 Proc2;
    TFunctionProc3 Proc3;
    TFunctionProc4 Proc4;

    TFunctionProc() : Proc0(nullptr) {}
    TFunctionProc(TFunctionProc0 p) : Proc0(p) {}
    TFunctionProc(TFunctionProc1 p) : Proc1(p) {}
    TFunctionProc(TFunctionProc2 p) : Proc2(p) {}
    TFunctionProc(TFunctionProc3 p) : Proc3(p) {}
    TFunctionProc(TFunctionProc4 p) : Proc4(p) {}
};

// Whether two routines are the same, comparing the member their arity sets.
inline bool SameRoutine(TFunctionProc a, TFunctionProc b, int32_t arity)
{
    switch (arity) {
    case 0: return a.Proc0 == b.Proc0;
    case 1: return a.Proc1 == b.Proc1;
    case 2: return a.Proc2 == b.Proc2;
    case 3: return a.Proc3 == b.Proc3;
    case 4: return a.Proc4 == b.Proc4;
    default: return false;
    }
}

class TConstant;
class TVariable;
class TFunction;
class TOperator;

class TConstants : public TNamedList<TConstant> {
public:
    using TNamedList::TNamedList;
    TConstant* Add(const std::string& name, long double re, long double im);
};

class TVariables : public TNamedList<TVariable> {
public:
    using TNamedList::TNamedList;
    TVariable* Add(const std::string& name, const long double* realPart, const long double* imagPart);
};

class TFunctions : public TNamedList<TFunction> {
public:
    using TNamedList::TNamedList;
    TFunction* Add(const std::string& name, int32_t paramCount, TFunctionProc proc);
    TFunction* Add(const std::string& name, int32_t paramCount, TFunctionRoutine routine);
};

class TOperators : public TNamedList<TOperator> {
public:
    using TNamedList::TNamedList;
    TOperator* Add(const std::string& name, int32_t level, TOperatorProc proc);
};

// A named complex value: a registry constant, or a parameter of an equation.
class TConstant : public TNamedItem<TConstant> {
public:
    TConstant(TConstants* owner, std::string name, TComplex value)
        : TNamedItem(owner, std::move(name)), FValue(value) {}
    const TComplex& Value() const { return FValue; }
    TComplex& Value() { return FValue; }

private:
    TComplex FValue;
};

// A name bound to storage the host owns; a null address reads as 0.
class TVariable : public TNamedItem<TVariable> {
public:
    TVariable(TVariables* owner, std::string name, const long double* realPart, const long double* imagPart)
        : TNamedItem(owner, std::move(name)), FRealPart(realPart), FImagPart(imagPart) {}
    const long double* RealPart() const { return FRealPart; }
    const long double* ImagPart() const { return FImagPart; }
    TComplex Value() const { return Complex(FRealPart ? *FRealPart : 0.0L, FImagPart ? *FImagPart : 0.0L); }

private:
    const long double* FRealPart;
    const long double* FImagPart;
};

class TFunction : public TNamedItem<TFunction> {
public:
    TFunction(TFunctions* owner, std::string name, int32_t paramCount, TFunctionProc proc)
        : TNamedItem(owner, std::move(name)), FParamCount(paramCount), FProc(proc) {}
    TFunction(TFunctions* owner, std::string name, int32_t paramCount, TFunctionRoutine routine)
        : TNamedItem(owner, std::move(name)), FParamCount(paramCount),
          FRoutine(std::make_shared<const TFunctionRoutine>(std::move(routine))) {}
    int32_t ParamCount() const { return FParamCount; }
    // The pointer form; none where the host registered a routine with state.
    TFunctionProc Proc() const { return FProc; }
    // The routine with state, where the host registered one. Shared, so that
    // a call holds it: the routine may remove its own function.
    const std::shared_ptr<const TFunctionRoutine>& Routine() const { return FRoutine; }

private:
    int32_t FParamCount;
    TFunctionProc FProc;
    std::shared_ptr<const TFunctionRoutine> FRoutine;
};

class TOperator : public TNamedItem<TOperator> {
public:
    TOperator(TOperators* owner, std::string name, int32_t level, TOperatorProc proc)
        : TNamedItem(owner, std::move(name)), FLevel(level), FProc(proc) {}
    int32_t Level() const { return FLevel; }
    TOperatorProc Proc() const { return FProc; }

private:
    int32_t FLevel;
    TOperatorProc FProc;
};

} // namespace kv
