#pragma once

// Complex programs compiled to x87 code: each value's two parts in the x87
// registers, in the frame or where the program reads them; the sum,
// difference, product and quotient with the complex primitives' operations in
// their order, the built-ins called as the interpreter calls them, and the
// equations called without arguments computed in place. The same operations
// as the complex interpreter's run without tests, on the caller's control
// word: the same bits and the same sticky flags.
#include "kvMath/vm/InlinedCalls.h"
#include "kvMath/vm/Program.h"
#include "kvMath/vm/codegen/ComplexValues.h"
#include "kvMath/vm/codegen/Constants.h"
#include "kvMath/vm/codegen/Emitter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

// Generates one routine: a complex program's code, with the equations it
// calls computed in place. Its parts: the routine and the values' moves
// (ComplexGenerator.cpp), the code per opcode (ComplexSteps.cpp).
class TComplexGenerator {
public:
    TComplexGenerator() : FEmit(TEmitter::OfThisThread()) {}

    // The code of the program, or null where it takes a step left to the
    // interpreter. callees: the equations it computes in place.
    TComplexRoutine Program(const TProgram& program, const std::vector<TInlinedCallee>& callees);
    // Whether the code calls a routine.
    bool CallsRoutines() const { return FCalls; }

private:
    using TArithmetic = x86::op::TX87Arithmetic;

    struct TCalleeState {
        const TProgram* Program;
        int Remaining; // calls still to come, this one included
        bool Computed;
    };

    // The routine and the values' moves (ComplexGenerator.cpp)
    //@{
    bool Body(const TProgram& program);
    void Result();
    // A part of a value read from memory where the step reads it.
    TPart PartAt(const long double* address, TSource source) const;
    bool Push(const TOperand& a, TSource source);
    // A host's double, loaded as a double (exactly) into a register.
    bool PushDouble(const double* value);
    TComplexValue Pop();
    // A part that arithmetic takes as it is: a register or a constant the
    // code holds as a double.
    bool Cheap(const TPart& p);
    // Pushes a copy of the part onto the x87 stack: the new register's id.
    int Load(const TPart& p);
    // st0 = st0 op b; st1 = st1 op st0, popped.
    void Operate(TArithmetic op, const TPart& b);
    void Combine(TArithmetic op);
    // a.part = a.part op b.part, in a's register.
    void InPlace(TArithmetic op, TPart& a, const TPart& b);
    void ToTop(int id);
    // That many x87 registers free, the values under the top operands
    // values moved to the frame where needed; false where they would not be.
    bool Room(int registers, std::size_t operands);
    void Spill(std::size_t index);
    void SpillAll();
    // The values that read a parameter from its memory, about to be bound
    // again, read their copies in the frame instead.
    void Detach(const long double* address);
    // Pops the registers no value holds.
    void DropDead();
    bool Holds(int id) const;
    // The part written to memory: a register's popped, the others copied.
    void Store(const TPart& p, const TMem& to);
    // The same, a register kept.
    void StoreCopy(const TPart& p, const TMem& to);
    //@}

    // The code per opcode (ComplexSteps.cpp)
    //@{
    bool Step(const TStep& s);
    bool Operands(const TStep& s, int fused);
    bool Binary(TOpcode op);
    bool Sum(TArithmetic op);
    bool Product();
    bool Quotient();
    void Materialize(TComplexValue& v);
    bool TakeOperands(int registers, TComplexValue& a, TComplexValue& b);
    void Multiplied(const TPart& x, const TPart& y);
    void PushResult(int re);
    // The parts of two operands that are not cheap.
    int Loads(const TComplexValue& a, const TComplexValue& b);
    bool Negate();
    bool Call(const TStep& s, std::size_t arguments);
    bool Bind(const TStep& s);
    void Rebind(const long double* parameter, const TPart& part);
    bool CallEquation(const TStep& s);
    TCalleeState* CalleeState(const TProgram* program);
    //@}

    // A parameter bound to a value that no step writes: where its part is.
    struct TBinding {
        const long double* Parameter;
        TPart Part;
    };

    TEmitter& FEmit;
    TConstantPool FConstants{FEmit};
    TX87Registers FRegisters;
    int32_t FFrame = 0;
    TLabel FDeclined = FEmit.NewLabel();
    bool FCalls = false;
    // The thread's, so that a relink keeps their capacity.
    static inline thread_local std::vector<TComplexValue> FValues;
    static inline thread_local std::vector<TBinding> FBindings;
    static inline thread_local std::vector<TCalleeState> FCallees;
};

} // namespace kv
