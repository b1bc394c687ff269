#pragma once

#include "kvMath/core/Complex.h"
#include "kvMath/core/Export.h"
#include "kvMath/registry/NamedList.h"

#include <complex>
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

// Each registry's Add appends, whatever names it holds (a lookup finds the
// first of a name); AddUnique is Add refusing a name already registered, and
// Replace puts a new item in the place of the first of its name, so that the
// equations built before name the new one (the item there before is
// destroyed: use the one Replace returns). Both raise ERegistryError and then
// register nothing. Remove (TNamedList) destroys the items of a name.
// Exceptions: ERegistryError where said, std::bad_alloc from whatever adds;
// nothing else here raises.

class TConstants : public TNamedList<TConstant> {
public:
    using TNamedList::TNamedList;
    TConstant* Add(const std::string& name, long double re, long double im);
    // Add, refusing a name the registry holds.
    TConstant* AddUnique(const std::string& name, long double re, long double im)
    {
        RequireFree(name);
        return Add(name, re, im);
    }
    // The constant of that name becomes re + im·i.
    TConstant* Replace(const std::string& name, long double re, long double im)
    {
        const int at = PlaceOf(name);
        return Supersede(at, Add(name, re, im));
    }
};

class TVariables : public TNamedList<TVariable> {
public:
    using TNamedList::TNamedList;
    TVariable* Add(const std::string& name, const long double* realPart, const long double* imagPart);
    // The host's value, read where it is at every evaluation that uses it (no
    // copy): a real one, extended or double, whose imaginary part reads as 0,
    // or a complex one.
    //@{
    TVariable* Add(const std::string& name, const long double* value) { return Add(name, value, nullptr); }
    TVariable* Add(const std::string& name, const double* value);
    TVariable* Add(const std::string& name, const TComplex* value) { return Add(name, &value->Real, &value->Imag); }
    TVariable* Add(const std::string& name, const std::complex<long double>* value)
    {
        const long double* parts = reinterpret_cast<const long double*>(value); // real, imaginary: as the standard lays it out
        return Add(name, parts, parts + 1);
    }
    //@}
    // Add in any of its forms, refusing a name the registry holds.
    template <class... TStorage>
    TVariable* AddUnique(const std::string& name, TStorage... storage)
    {
        RequireFree(name);
        return Add(name, storage...);
    }
    // The variable of that name bound to other storage, in any of Add's forms.
    template <class... TStorage>
    TVariable* Replace(const std::string& name, TStorage... storage)
    {
        const int at = PlaceOf(name);
        return Supersede(at, Add(name, storage...));
    }
};

class TFunctions : public TNamedList<TFunction> {
public:
    using TNamedList::TNamedList;
    TFunction* Add(const std::string& name, int32_t paramCount, TFunctionProc proc);
    TFunction* Add(const std::string& name, int32_t paramCount, TFunctionRoutine routine);
    // Add in either form, refusing a name the registry holds.
    template <class TRoutine>
    TFunction* AddUnique(const std::string& name, int32_t paramCount, TRoutine routine)
    {
        RequireFree(name);
        return Add(name, paramCount, std::move(routine));
    }
    // The function of that name runs another routine, of the same arity (the
    // equations built before pass it that many arguments).
    template <class TRoutine>
    TFunction* Replace(const std::string& name, int32_t paramCount, TRoutine routine)
    {
        const int at = PlaceOf(name);
        RequireArity(*Items(at), paramCount);
        return Supersede(at, Add(name, paramCount, std::move(routine)));
    }

private:
    static void RequireArity(const TFunction& replaced, int32_t paramCount);
};

class TOperators : public TNamedList<TOperator> {
public:
    using TNamedList::TNamedList;
    TOperator* Add(const std::string& name, int32_t level, TOperatorProc proc);
    // Add, refusing a name the registry holds.
    TOperator* AddUnique(const std::string& name, int32_t level, TOperatorProc proc)
    {
        RequireFree(name);
        return Add(name, level, proc);
    }
    // The operator of that name runs another routine; its level applies to
    // the equations built after (those built before keep how they grouped).
    TOperator* Replace(const std::string& name, int32_t level, TOperatorProc proc)
    {
        const int at = PlaceOf(name);
        return Supersede(at, Add(name, level, proc));
    }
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

// A name bound to storage the host owns: extended parts, or a double; a null
// address reads as 0.
class TVariable : public TNamedItem<TVariable> {
public:
    TVariable(TVariables* owner, std::string name, const long double* realPart, const long double* imagPart)
        : TNamedItem(owner, std::move(name)), FRealPart(realPart), FImagPart(imagPart) {}
    // A variable of a double's value: a double converts to an extended value
    // exactly, so an equation gives what it gives for the same extended value.
    TVariable(TVariables* owner, std::string name, const double* value)
        : TNamedItem(owner, std::move(name)), FDoublePart(value) {}
    const long double* RealPart() const { return FRealPart; }
    const long double* ImagPart() const { return FImagPart; }
    // The host's double, where the variable reads one (RealPart and ImagPart are then null).
    const double* DoublePart() const { return FDoublePart; }
    TComplex Value() const
    {
        if (FDoublePart)
            return Complex(*FDoublePart, 0.0L);
        return Complex(FRealPart ? *FRealPart : 0.0L, FImagPart ? *FImagPart : 0.0L);
    }

private:
    const long double* FRealPart = nullptr;
    const long double* FImagPart = nullptr;
    const double* FDoublePart = nullptr;
};

class TFunction : public TNamedItem<TFunction> {
public:
    TFunction(TFunctions* owner, std::string name, int32_t paramCount, TFunctionProc proc)
        : TNamedItem(Registrable(owner, paramCount), std::move(name)), FParamCount(paramCount), FProc(proc) {}
    TFunction(TFunctions* owner, std::string name, int32_t paramCount, TFunctionRoutine routine)
        : TNamedItem(Registrable(owner, paramCount), std::move(name)), FParamCount(paramCount),
          FRoutine(std::make_shared<const TFunctionRoutine>(std::move(routine))) {}
    int32_t ParamCount() const { return FParamCount; }
    // The pointer form; none where the host registered a routine with state.
    TFunctionProc Proc() const { return FProc; }
    // The routine with state, where the host registered one. Shared, so that
    // a call holds it: the routine may remove its own function.
    const std::shared_ptr<const TFunctionRoutine>& Routine() const { return FRoutine; }

private:
    // The owner, where the machine calls routines of that arity (0 to
    // MaxFunctionArity); ERegistryError before the list holds the function.
    static TFunctions* Registrable(TFunctions* owner, int32_t paramCount);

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
