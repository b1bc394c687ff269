#pragma once

#include "kvMath/core/Complex.h"
#include "kvMath/core/Export.h"
#include "kvMath/equation/Instruction.h"
#include "kvMath/equation/Reach.h"
#include "kvMath/equation/Status.h"
#include "kvMath/registry/Registries.h"

#include <deque>
#include <memory>
#include <span>
#include <string>

namespace kv {
// The compiler, the machine and the program are internal: declared outside
// the exported part, so that the shared library keeps them hidden.
class TCompiler;
class TMachine;
class TLinker;
// The executable form of an equation, private to the linker and the machine
// (kvMath/vm); the linker, which makes one, defines how one is released.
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

class TEquation;
// Releases an equation's linked program, whose type is the machine's own.
struct TProgramDeleter {
    // Releases the program as the linker defines.
    void operator()(TProgram* program) const;
};

// The evaluator's ordered list of equations, one per model line.
class TEquations : public TNamedList<TEquation> {
public:
    using TNamedList::TNamedList;
    // Appends an equation of that text, not yet built; the list owns it.
    TEquation* Add(const std::string& text);
    // An equation's name is the one its last successful build gave it: one
    // with no text, one that failed and one never built have none, and "" is
    // never found.
    int IndexOf(std::string_view name) const { return name.empty() ? -1 : TNamedList::IndexOf(name); }
    // Counts the equations built again or cleared after a build: the code of
    // an equation that others may call changed.
    uint64_t Rebuilds() const { return FRebuilds; }

private:
    friend class TEquation;
    uint64_t FRebuilds = 0;
};

// One line of a model: its text, the head's name and parameters, its compiled
// instruction list and the outcome of its last build.
class TEquation : public TNamedItem<TEquation> {
public:
    // An equation of that text, not yet built, appended to owner when one is given.
    TEquation(TEquations* owner, std::string text);
    // Removes the equation from its list.
    ~TEquation() override;

    // The line as given, comments included.
    const std::string& Text() const { return FText; }
    // The evaluator whose list holds the equation, or null.
    TkvMathEvaluator* Evaluator() const { return Owner() ? Owner()->Evaluator() : nullptr; }

    // Compiles the text; true when the status is 0.
    bool Build();
    // Releases the instruction list and empties the parameters.
    void Clear();
    // The name the head declares, building first when never built.
    const std::string& GetName();

    // The equation's value; missing arguments read as 0, surplus ones are ignored.
    // Faults raise EMathError or EkvMathEvaluatorError; an equation that failed
    // to build shows its message through the evaluator and yields 0.
    TComplex Evaluate(std::span<const TComplex> args = {});
    // The real part of the value without arguments, as Evaluate gives it.
    long double EvaluateReal();

    // The first node of the compiled list, in postfix order; null when there is none.
    const TInstruction* First() const { return FCode.empty() ? nullptr : &FCode.front(); }
    // The parameters the head declares, in order; an evaluation binds their values.
    //@{
    TConstants& Locals() { return FLocals; }
    const TConstants& Locals() const { return FLocals; }
    //@}
    // The TStatusCode of the last build.
    int32_t Status() const { return FStatus; }
    // The column (1-based, as a rebuild reports it) at which the last build failed.
    int32_t Position() const { return FPosition; }
    // One TCharClass digit per character of the text after a successful build;
    // after a failed one, the digits of the characters read before the error.
    const std::string& CharClasses() const { return FCharClasses; }
    // The message of the last build's status ("Ok" after a successful one).
    const std::string& Message() const { return FMessage; }
    // Whether Build has run on the equation once at least.
    bool Built() const { return FBuilt; }

private:
    friend class TCompiler;
    friend class TMachine;
    friend class TLinker;
    friend class TReachOfCalls;

    void Emit(uint8_t kind, int32_t index, long double value);

    std::string FText;
    std::deque<TInstruction> FCode; // a deque keeps node addresses, so Next links stay valid
    TConstants FLocals;
    int32_t FStatus = scOk;
    int32_t FPosition = 0;
    std::string FCharClasses;
    std::string FMessage;
    bool FBuilt = false;
    std::unique_ptr<TProgram, TProgramDeleter> FProgram; // linked at build, again after the model changed
    TKnownReach FKnownReach; // found when a caller is linked
};

} // namespace kv
