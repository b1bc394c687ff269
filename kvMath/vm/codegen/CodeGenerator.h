#pragma once

// Real programs compiled to x87 code. The values of the program's stack live
// in the x87 registers (the top of the stack in st0), so the arithmetic is the
// interpreter's own instructions without its dispatch and its memory stack;
// built-ins and other routines are called as the interpreter calls them. The
// control word is the caller's, as for the interpreter, so the rounding and
// precision are the same.
#include "kvMath/vm/InlinedCalls.h"
#include "kvMath/vm/Program.h"
#include "kvMath/vm/codegen/Constants.h"
#include "kvMath/vm/codegen/Emitter.h"
#include "kvMath/vm/codegen/X87Stack.h"

#include <cstdint>
#include <vector>

namespace kv {

// Generates one routine: a real program's code, with the equations it calls
// computed in place. Its parts, a file each: the routine around the steps
// (CodeGenerator.cpp), the code per opcode (Selection.cpp), the signs of the
// imaginary zeros (Signs.cpp) and the callees computed in place
// (InPlaceCalls.cpp), over the x87 stack model (X87Stack.h) and the frame
// (Frame.h), emitted through the assembler's seam (Emitter.h).
class TCodeGenerator {
public:
    // signs: the code follows the signs of imaginary zeros (ExecuteReal<true>'s work).
    explicit TCodeGenerator(bool signs) : FSigns(signs) {}

    // The code of the program, or null where it takes a step left to the
    // interpreter. callees: the equations it computes in place; inputs: what
    // it and they read.
    TRealCode Program(const TProgram& program, const std::vector<TInlinedCallee>& callees,
                      const std::vector<const long double*>& realInputs,
                      const std::vector<const long double*>& imaginaryInputs);
    // Whether the code calls a routine.
    bool CallsRoutines() const { return FCalls; }

private:
    // What the code knows of an equation it computes in place, as it goes.
    struct TCalleeState {
        const TProgram* Program;
        int Remaining; // calls still to come, this one included
        bool Computed;
        bool InMemory; // its value is in the program's InlinedValue
    };

    // The routine around the steps (CodeGenerator.cpp)
    //@{
    bool Body(const TProgram& program, const std::vector<const long double*>& realInputs,
              const std::vector<const long double*>& imaginaryInputs);
    void FindLastBindings(const std::vector<TStep>& steps);
    void CountReads(const std::vector<TStep>& steps);
    void Inputs(const std::vector<const long double*>& realInputs,
                const std::vector<const long double*>& imaginaryInputs);
    TLabel Exit();
    void Exits();
    //@}

    // The code per opcode (Selection.cpp)
    //@{
    bool Step(const TStep& s);
    bool Operands(const TStep& s, int fused, std::size_t operation);
    bool Load(const TOperand& a, TSource source);
    bool LoadDouble(const double* value);
    bool Negate();
    bool Binary(TOpcode op, const TStep& s);
    bool OnItself(TOpcode op);
    bool Quotient(const TStep& s);
    bool Guard(const TStep& s);
    bool Comparison(TOpcode op);
    void NotZero(std::size_t i, TGp r);
    bool Logic(TOpcode op);
    bool PowerInt(int32_t n);
    bool If();
    bool Call1(const TStep& s);
    bool Call(const void* routine, std::size_t arguments, bool signedForm = false, int32_t builtin = -1);
    bool Bind(const TStep& s, bool last);
    int& Reads(const long double* address);
    void Keep(const long double* address);
    bool BindInMemory(const TStep& s);
    //@}

    // The signs of the values' imaginary zeros (Signs.cpp)
    //@{
    void ReadSign(const long double* v);
    void ValueSign(uint32_t k, TGp reg);
    void StoreZero(const long double* target, std::size_t i);
    void BinarySign(TOpcode op);
    //@}

    // The callees computed in place (InPlaceCalls.cpp)
    //@{
    TCalleeState* CalleeState(const long double* value);
    bool CallEquation(const TStep& s);
    bool Compute(TCalleeState& state);
    bool CalleeValue(const TCalleeState& state);
    bool Takeable(std::size_t at) const;
    bool Reload(TCalleeState& state);
    //@}

    TEmitter& FEmit = TEmitter::OfThisThread();
    TConstantPool FConstants{FEmit};
    TX87Stack FStack{FEmit};
    bool FSigns; // the program (or the equation computed in place) follows the signs of imaginary zeros
    bool FCalls = false;
    std::size_t FCopiedAt = 0; // where the code ended as a callee's value was last copied to the top
    int32_t FFrame = 0;
    TLabel FNotReal = FEmit.NewLabel();
    TLabel FExits[frame::Registers + 1]; // by the numbers to drop, where needed
    // Of each step, whether it is a parameter's last binding; and the
    // parameters met looking for them. The thread's, so that a relink keeps
    // their capacity.
    static inline thread_local std::vector<bool> LastBinding;
    static inline thread_local std::vector<const TComplex*> Seen;
    static inline thread_local std::vector<TCalleeState> Callees;
    // The reads still to come of each value no step writes.
    struct TReads {
        const long double* Address;
        int Count;
    };
    static inline thread_local std::vector<TReads> UnwrittenReads;
};

} // namespace kv
