#pragma once

// What the engine core reads of an evaluator: the compiler turns text into a
// compiled form against it, the linker that into a program, and the machine
// runs the program against it. The evaluator, the public face, owns one.
#include "kvMath/equation/Equation.h"
#include "kvMath/equation/Hooks.h"
#include "kvMath/registry/Registries.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace kv {

class TkvMathEvaluator;

// The syntax characters the compiler reads equations with: the decimal
// point, the mark of an imaginary number, the parentheses, the separator of
// arguments and parameters, and the marks that open and close a comment.
struct TSyntax {
    char DecimalPoint;
    char Imaginary;
    char OpenParentesis;
    char CloseParentesis;
    char Separator;
    char OpenComment;
    char CloseComment;
};

// The faster ways to an equation's value that the machine may take, each
// giving what the complex programs give alone, bit for bit: real programs
// (TProgram), their machine code (generated where the build has the code
// generator and KV_JIT=0 is not in the environment; otherwise the real
// interpreter runs them), and calls whose value is computed once per
// evaluation. All of them by default; a differential test turns them off to
// compare with the complex programs, the reference.
enum TEvaluationPath : uint8_t { epRealPrograms = 1, epCachedCalls = 2, epGeneratedCode = 4 };
// Every evaluation path: the default.
inline constexpr uint8_t AllEvaluationPaths = epRealPrograms | epCachedCalls | epGeneratedCode;

// The lists of one evaluator and the revision they count their changes in,
// its syntax characters, the host's hooks, the evaluation paths it allows and
// its count of evaluations running.
class TContext {
public:
    // The host's hooks, which the host sets on the evaluator.
    struct THooks {
        const TAcceptLabelProc* AcceptLabel;
        const TShowMessageProc* ShowMessage;
        const TCancelQueryProc* CancelQuery;
    };

    // Lists whose Evaluator() is evaluator.
    TContext(TkvMathEvaluator* evaluator, const TSyntax& syntax, const THooks& hooks);
    TContext(const TContext&) = delete;
    TContext& operator=(const TContext&) = delete;

    // The registries a model's names are looked up in, and the equations.
    //@{
    TConstants& Constants() { return FConstants; }
    TVariables& Variables() { return FVariables; }
    TFunctions& Functions() { return FFunctions; }
    TOperators& Operators() { return FOperators; }
    TEquations& Equations() { return FEquations; }
    const TConstants& Constants() const { return FConstants; }
    const TVariables& Variables() const { return FVariables; }
    const TFunctions& Functions() const { return FFunctions; }
    const TOperators& Operators() const { return FOperators; }
    const TEquations& Equations() const { return FEquations; }
    //@}

    // Moves whenever linked code may refer to what is gone or moved: an item
    // added to or removed from any list or any equation's parameters, an
    // equation built or cleared, the evaluation paths set. Linked programs
    // compare it.
    uint64_t CodeRevision() const { return FCodeRevision; }
    // Moves the code revision: an equation was built.
    void NoteBuild() { ++FCodeRevision; }
    // Moves whenever what an equation reaches through its calls may change: a
    // function, operator or equation removed (the places behind it name other
    // items), an equation built again or cleared. Adding an item moves
    // nothing: every place known before names what it named.
    uint64_t CallGraphRevision() const
    {
        return FFunctions.Removals() + FOperators.Removals() + FEquations.Removals() + FEquations.Rebuilds();
    }

    // The syntax characters; a change applies to the equations built after it.
    //@{
    TSyntax& Syntax() { return FSyntax; }
    const TSyntax& Syntax() const { return FSyntax; }
    //@}

    // The host's hooks: asked for every name while compiling, shown a message
    // meant for the user, asked whether to stop a running evaluation.
    //@{
    const TAcceptLabelProc& AcceptLabel() const { return *FHooks.AcceptLabel; }
    const TCancelQueryProc& CancelQuery() const { return *FHooks.CancelQuery; }
    // Shows a message through the host's hook; where it is unassigned, keeps
    // it as the last message and says nothing.
    void ShowMessage(TEquation* sender, const std::string& message) const;
    // The last message no hook showed, "" before the first.
    const std::string& LastMessage() const { return FLastMessage; }
    //@}

    // The paths allowed, a combination of TEvaluationPath flags.
    uint8_t EvaluationPaths() const { return FEvaluationPaths; }
    // Whether the machine may take that path.
    bool MayTake(TEvaluationPath path) const { return (FEvaluationPaths & path) != 0; }
    // Allows only the paths given: the model is linked again at its next
    // evaluation (not from inside one).
    void SetEvaluationPaths(uint8_t paths)
    {
        FEvaluationPaths = paths;
        ++FCodeRevision;
    }

    // The evaluations of its equations running: written only by the evaluating
    // thread, read by any.
    //@{
    std::atomic<int>& Evaluations() const { return FEvaluations; }
    bool Evaluating() const { return FEvaluations.load(std::memory_order_relaxed) > 0; }
    //@}

private:
    // Declaration order is construction order: the revision outlives the lists
    // that count in it, and the equations, which refer to the registries, are
    // destroyed before them.
    uint64_t FCodeRevision = 0;
    TConstants FConstants;
    TVariables FVariables;
    TFunctions FFunctions;
    TOperators FOperators;
    TEquations FEquations;
    TSyntax FSyntax;
    THooks FHooks;
    uint8_t FEvaluationPaths = AllEvaluationPaths;
    mutable std::atomic<int> FEvaluations{0}; // not the model's state: counted while it is read
    mutable std::string FLastMessage;         // written as the model is read, by its one thread
};

// The context of the evaluator whose list holds the equation, or null.
inline TContext* ContextOf(const TEquation& equation)
{
    return equation.Owner() ? static_cast<const TEquations*>(equation.Owner())->Context() : nullptr;
}

} // namespace kv
