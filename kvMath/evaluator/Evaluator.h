#pragma once

#include "kvMath/component/Component.h"
#include "kvMath/core/Exception.h"
#include "kvMath/core/Export.h"
#include "kvMath/equation/Equation.h"
#include "kvMath/registry/Registries.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace kv KV_API {

// Which registry a name passed to OnAcceptLabel was looked up in.
enum TLabelType : uint8_t { ltConstant = 0, ltFunction = 1, ltVariable = 2 };

// The host's hook while compiling: it may change i to accept a name (an index in
// the registry lbtype names) or to refuse it (a negative value).
using TAcceptLabelProc = std::function<void(TEquation* Sender, const std::string& lb, TLabelType lbtype, int32_t& i)>;

// How a message meant for the user is shown (an equation that failed to build
// was evaluated). A GUI host shows a modal box; unassigned, it goes to stderr.
// The hook may rebuild the model; the evaluation then ends with the error "The
// model changed during its evaluation".
using TShowMessageProc = std::function<void(TEquation* Sender, const std::string& message)>;

// Asked during an evaluation, on the evaluating thread: true ends it with the
// error "The evaluation was cancelled". It is asked whenever an equation starts
// (the one evaluated and every one it calls; a value reused within the
// evaluation starts nothing, nor does one that machine code computes in place,
// a few thousand steps at most) and every few thousand steps of a long list,
// so a cheap answer (reading a flag another thread sets) costs nothing measurable;
// it must not change the model. It may evaluate equations of the model (a
// limit the user set): those evaluations are nested in the one it interrupts,
// and the hook is not asked again while it runs.
using TCancelQueryProc = std::function<bool()>;

// The expression engine component: four registries, the equation list, the
// syntax characters of the equation language and the host's hooks.
//
// Threads. An evaluator, with its registries and equations, is used by one
// thread at a time: building, evaluating and changing the model all happen on
// the thread that holds it (it may move to another thread between uses).
// Different evaluators may evaluate on different threads at once: an
// evaluation keeps its state on its own thread. What they share: the built-in
// routines, which are pure, and Rand's sequence, one for the process and drawn
// atomically. The host's own routines and the storage its variables are bound
// to are shared only as far as the host shares them; routines used by
// evaluators on several threads must be safe to call at once. Any thread may
// ask Evaluating(), and set what the cancellation hook reads.
//
// Routines of the host's. A function or operator the host registers may have
// effects: it runs once for each call an evaluation reaches, and never after
// the step that faulted (an equation that may reach one is evaluated with a
// test after every step, a little slower than one that calls built-ins only).
// It may evaluate equations, each such evaluation one of its own, but must not
// change the model.
//
// Within one evaluation the values it reads stay as they were when it started:
// a hook or routine that changes a variable's storage puts it back before it
// returns. So an equation without parameters that reaches neither Rand, nor a
// routine of the host's, nor an equation that failed to build, is computed at
// its first call and its value reused at the others (a chain of lines each
// calling the one before twice takes time in proportion to its length). The
// parameters such an evaluation binds are left as a second one would leave them.
class TkvMathEvaluator : public TComponent {
public:
    // The syntax characters of a new evaluator: the decimal point, the mark of
    // an imaginary number, the parentheses, the separator of arguments and
    // parameters, and the marks that open and close a comment.
    //@{
    static constexpr char DefaultDecimalPoint = '.';
    static constexpr char DefaultImaginary = 'j';
    static constexpr char DefaultOpenParentesis = '(';
    static constexpr char DefaultCloseParentesis = ')';
    static constexpr char DefaultSeparator = ';';
    static constexpr char DefaultOpenComment = '{';
    static constexpr char DefaultCloseComment = '}';
    //@}

    // An evaluator with the built-in table registered and no equations, owned
    // by owner when one is given.
    explicit TkvMathEvaluator(TComponent* owner = nullptr);
    ~TkvMathEvaluator() override;

    // "TkvMathEvaluator", the class's name in a stored form.
    const char* ClassName() const override { return "TkvMathEvaluator"; }
    // The seven syntax characters, each written only when it differs from its default.
    void WriteProperties(TWriter& writer) const override;
    void ReadProperty(std::span<const std::string> path, TReader& reader) override;

    // Empties all five lists and registers the built-in table.
    void Reset();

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

    // The syntax characters the compiler reads equations with (the defaults
    // above); a change applies to the equations built after it.
    //@{
    char DecimalPoint() const { return FDecimalPoint; }
    char Imaginary() const { return FImaginary; }
    char OpenParentesis() const { return FOpenParentesis; }
    char CloseParentesis() const { return FCloseParentesis; }
    char Separator() const { return FSeparator; }
    char OpenComment() const { return FOpenComment; }
    char CloseComment() const { return FCloseComment; }
    void SetDecimalPoint(char c) { FDecimalPoint = c; }
    void SetImaginary(char c) { FImaginary = c; }
    void SetOpenParentesis(char c) { FOpenParentesis = c; }
    void SetCloseParentesis(char c) { FCloseParentesis = c; }
    void SetSeparator(char c) { FSeparator = c; }
    void SetOpenComment(char c) { FOpenComment = c; }
    void SetCloseComment(char c) { FCloseComment = c; }
    //@}

    TAcceptLabelProc OnAcceptLabel; // asked for every name while compiling
    TShowMessageProc OnShowMessage; // shows a message meant for the user
    TCancelQueryProc OnCancelQuery; // asked whether to stop a running evaluation

    // Moves whenever linked code may refer to what is gone or moved: an item
    // added to or removed from any list or any equation's parameters, an
    // equation built or cleared. Linked programs compare it.
    uint64_t CodeRevision() const { return FCodeRevision.Value(); }
    // Moves the code revision: an equation was built.
    void NoteBuild() { FCodeRevision.Note(); }
    // Moves whenever what an equation reaches through its calls may change: a
    // function, operator or equation removed (the places behind it name other
    // items), an equation built again or cleared. Adding an item moves
    // nothing: every place known before names what it named.
    uint64_t CallGraphRevision() const
    {
        return FFunctions.Removals() + FOperators.Removals() + FEquations.Removals() + FEquations.Rebuilds();
    }

    // Shows a message through OnShowMessage, or on standard error when it is unassigned.
    void ShowMessage(TEquation* sender, const std::string& message);

    // The faster ways to an equation's value that the machine may take, each
    // giving what the complex programs give alone, bit for bit: real programs
    // (TProgram), their machine code (generated where the build has the code
    // generator and KV_JIT=0 is not in the environment; otherwise the real
    // interpreter runs them), and calls whose value is computed once per evaluation. All
    // of them by default; a differential test turns them off to compare with
    // the complex programs, the reference. Setting them relinks the model at
    // its next evaluation (not from inside one).
    enum TEvaluationPath : uint8_t { epRealPrograms = 1, epCachedCalls = 2, epGeneratedCode = 4 };
    // Every evaluation path: the default.
    static constexpr uint8_t AllEvaluationPaths = epRealPrograms | epCachedCalls | epGeneratedCode;
    // The paths allowed, a combination of TEvaluationPath flags.
    uint8_t EvaluationPaths() const { return FEvaluationPaths; }
    // Whether the machine may take that path.
    bool MayTake(TEvaluationPath path) const { return (FEvaluationPaths & path) != 0; }
    // Allows only the paths given, a combination of TEvaluationPath flags.
    void SetEvaluationPaths(uint8_t paths)
    {
        FEvaluationPaths = paths;
        FCodeRevision.Note();
    }

    // True while an evaluation of one of its equations runs. A host whose event
    // loop can run inside an evaluation (a modal message box) must not rebuild
    // or edit the model then; an editor defers its rebuild instead.
    bool Evaluating() const { return FEvaluating.load(std::memory_order_relaxed) > 0; }

private:
    // Declaration order is construction order: the revision outlives the lists
    // that count in it, and the equations, which refer to the registries, are
    // destroyed before them.
    TRevision FCodeRevision;
    TConstants FConstants{this, &FCodeRevision};
    TVariables FVariables{this, &FCodeRevision};
    TFunctions FFunctions{this, &FCodeRevision};
    TOperators FOperators{this, &FCodeRevision};
    TEquations FEquations{this, &FCodeRevision};
    char FDecimalPoint = DefaultDecimalPoint;
    char FImaginary = DefaultImaginary;
    char FOpenParentesis = DefaultOpenParentesis;
    char FCloseParentesis = DefaultCloseParentesis;
    char FSeparator = DefaultSeparator;
    char FOpenComment = DefaultOpenComment;
    char FCloseComment = DefaultCloseComment;
    uint8_t FEvaluationPaths = AllEvaluationPaths;
    // Written only by the evaluating thread, read by any.
    std::atomic<int> FEvaluating{0};
    friend class TMachine;

    struct TSyntaxProperty;
    static const TSyntaxProperty SyntaxProperties[7];
};

} // namespace kv
