#pragma once

#include "kvMath/core/Complex.h"
#include "kvMath/core/Export.h"
#include "kvMath/equation/CompiledForm.h"
#include "kvMath/equation/Instruction.h"
#include "kvMath/equation/Reach.h"
#include "kvMath/equation/Status.h"
#include "kvMath/registry/Registries.h"

#include <memory>
#include <span>
#include <string>

namespace kv {
// What the engine core reads of the evaluator that holds an equation list,
// and the executable form of an equation: internal (kvMath/context,
// kvMath/vm), declared outside the exported part, so that the shared library
// keeps them hidden.
class TContext;
struct TProgram;
} // namespace kv

namespace kv KV_API {

// The class of one character of an equation's text, one digit per character
// in CharClasses(): what a highlighter colours it as.
enum TCharClass : char {
    ccRemark = '0',     // a comment, its marks included
    ccSymbol = '1',     // blanks, the colon, parentheses, separators, operators, signs, the imaginary mark
    ccIdentifier = '2', // names of the equation, its parameters, operands and callees
    ccNumber = '3',     // a number's digits, decimal point and exponent
};

// What an equation's text is: a line of a model, whose head names it and
// declares its parameters ("Y: Sin(C)", "f(u;v): u*v"), or a bare expression,
// the part of a line after its colon alone ("Sin(C)"), which has no name and
// no parameters (a TExpression's).
enum TEquationKind : uint8_t { ekLine, ekExpression };

class TEquation;
// \cond internal
// Releases an equation's linked program, whose type is the machine's own.
struct TProgramDeleter {
    // Releases the program as the linker defines.
    void operator()(TProgram* program) const;
};
// \endcond

// The evaluator's ordered list of equations, one per model line. Its members
// raise nothing but std::bad_alloc where they allocate (Add).
class TEquations : public TNamedList<TEquation> {
public:
    // \cond internal
    // The evaluator's list, whose changes are counted in changes, where it is
    // given, and whose equations are built and evaluated in context (none for
    // a list outside an evaluator): the engine makes it.
    explicit TEquations(TkvMathEvaluator* evaluator, uint64_t* changes = nullptr, TContext* context = nullptr)
        : TNamedList(evaluator, changes), FContext(context)
    {
    }
    // \endcond
    // Appends an equation of that text, not yet built; the list owns it.
    TEquation* Add(const std::string& text);
    // An equation's name is the one its last successful build gave it: one
    // with no text, one that failed and one never built have none, and "" is
    // never found.
    int IndexOf(std::string_view name) const { return name.empty() ? -1 : TNamedList::IndexOf(name); }

    // \cond internal
    // The engine's own, not for hosts (left out of the API reference).
    // Counts the equations built again or cleared after a build: the code of
    // an equation that others may call changed.
    uint64_t Rebuilds() const { return FRebuilds; }
    // What its equations are built and evaluated against (an internal type).
    TContext* Context() const { return FContext; }
    // \endcond

private:
    friend class TEquation;
    uint64_t FRebuilds = 0;
    TContext* FContext;
};

// One line of a model: its text, the head's name and parameters, its compiled
// instruction list and the outcome of its last build. Only what builds and
// evaluates raises (said there); the rest raises nothing.
class TEquation : public TNamedItem<TEquation> {
public:
    // An equation of that text, not yet built, appended to owner when one is given.
    TEquation(TEquations* owner, std::string text, TEquationKind kind = ekLine);
    // Removes the equation from its list.
    ~TEquation() override;

    // The line as given, comments included.
    const std::string& Text() const { return FText; }
    // A line, or a bare expression.
    TEquationKind Kind() const { return FKind; }
    // The evaluator whose list holds the equation, or null.
    TkvMathEvaluator* Evaluator() const { return Owner() ? Owner()->Evaluator() : nullptr; }

    // Compiles the text; true when the status is 0. An error of the text is
    // the status, not an exception; what the evaluator's label hook throws
    // passes through, and std::bad_alloc.
    bool Build();
    // Releases the instruction list and empties the parameters.
    void Clear();
    // The name the head declares, building first when never built (raising
    // as Build).
    const std::string& GetName();

    // The equation's value; missing arguments read as 0, surplus ones are ignored.
    // Faults raise EMathError (EInvalidOp, EZeroDivide, EOverflow) or
    // EkvMathEvaluatorError (a real-only operation's complex operand, a cycle
    // of calls, a nesting too deep, a change of the model, a cancellation);
    // what a routine or hook of the host's throws passes through unchanged.
    // An equation that failed to build shows its message through the
    // evaluator and yields 0.
    TComplex Evaluate(std::span<const TComplex> args = {});
    // The real part of the value without arguments, as Evaluate gives it
    // (raising as Evaluate).
    long double EvaluateReal();

    // The first node of the compiled list, in postfix order; null when there is none.
    const TInstruction* First() const { return FForm.Code.empty() ? nullptr : &FForm.Code.front(); }
    // The parameters the head declares, in order; an evaluation binds their values.
    //@{
    TConstants& Locals() { return FForm.Parameters; }
    const TConstants& Locals() const { return FForm.Parameters; }
    //@}
    // The TStatusCode of the last build.
    int32_t Status() const { return FForm.Status; }
    // The column (1-based, as a rebuild reports it) at which the last build failed.
    int32_t Position() const { return FForm.Position; }
    // One TCharClass digit per character of the text after a successful build;
    // after a failed one, the digits of the characters read before the error.
    const std::string& CharClasses() const { return FForm.CharClasses; }
    // The message of the last build's status ("Ok" after a successful one).
    const std::string& Message() const { return FMessage; }
    // Status, position and message of the last build, as one value.
    TBuildResult BuildResult() const { return {Status(), Position(), Message()}; }
    // Whether Build has run on the equation once at least.
    bool Built() const { return FBuilt; }

    // \cond internal
    // The engine's own, not for hosts (left out of the API reference): the
    // program the linker made of the list, linked at build and again after
    // the model changed (an internal type), and what the linker last found of
    // the equation's calls.
    TProgram* Program() const { return FProgram.get(); }
    void SetProgram(std::unique_ptr<TProgram, TProgramDeleter> program) { FProgram = std::move(program); }
    TKnownReach& KnownReach() { return FKnownReach; }
    const TKnownReach& KnownReach() const { return FKnownReach; }
    // \endcond

private:
    std::string FText;
    TEquationKind FKind;
    TCompiledForm FForm;
    std::string FMessage;
    bool FBuilt = false;
    std::unique_ptr<TProgram, TProgramDeleter> FProgram;
    TKnownReach FKnownReach;
};

} // namespace kv
