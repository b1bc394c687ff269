#pragma once

#include "kvMath/component/Component.h"
#include "kvMath/core/Exception.h"
#include "kvMath/core/Export.h"
#include "kvMath/equation/Equation.h"
#include "kvMath/equation/Hooks.h"
#include "kvMath/registry/Registries.h"

#include <memory>
#include <string>

namespace kv {
// What the engine core reads of an evaluator (kvMath/context): internal,
// declared outside the exported part.
class TContext;
} // namespace kv

namespace kv KV_API {

// The expression engine component: four registries, the equation list, the
// syntax characters of the equation language and the host's hooks. Its
// members raise nothing but std::bad_alloc where they allocate (construction,
// Reset), and what the message hook throws from ShowMessage.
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
    // \cond internal
    // The seven syntax characters, each written only when it differs from its default.
    void WriteProperties(TWriter& writer) const override;
    void ReadProperty(std::span<const std::string> path, TReader& reader) override;
    // \endcond

    // Empties all five lists and registers the built-in table.
    void Reset();

    // The registries a model's names are looked up in, and the equations.
    //@{
    TConstants& Constants();
    TVariables& Variables();
    TFunctions& Functions();
    TOperators& Operators();
    TEquations& Equations();
    const TConstants& Constants() const;
    const TVariables& Variables() const;
    const TFunctions& Functions() const;
    const TOperators& Operators() const;
    const TEquations& Equations() const;
    //@}

    // The syntax characters the compiler reads equations with (the defaults
    // above); a change applies to the equations built after it.
    //@{
    char DecimalPoint() const;
    char Imaginary() const;
    char OpenParentesis() const;
    char CloseParentesis() const;
    char Separator() const;
    char OpenComment() const;
    char CloseComment() const;
    void SetDecimalPoint(char c);
    void SetImaginary(char c);
    void SetOpenParentesis(char c);
    void SetCloseParentesis(char c);
    void SetSeparator(char c);
    void SetOpenComment(char c);
    void SetCloseComment(char c);
    //@}

    TAcceptLabelProc OnAcceptLabel; // asked for every name while compiling
    TShowMessageProc OnShowMessage; // shows a message meant for the user
    TCancelQueryProc OnCancelQuery; // asked whether to stop a running evaluation

    // Shows a message through OnShowMessage; where that is unassigned, keeps
    // it as the last message and says nothing (the library writes to no
    // stream of its own).
    void ShowMessage(TEquation* sender, const std::string& message);
    // The last message shown while OnShowMessage was unassigned (why an
    // evaluation gave 0: an equation it reached failed to build), "" before
    // the first.
    const std::string& LastMessage() const;

    // True while an evaluation of one of its equations runs. A host whose event
    // loop can run inside an evaluation (a modal message box) must not rebuild
    // or edit the model then; an editor defers its rebuild instead.
    bool Evaluating() const;

private:
    // Everything the compiler, the linker and the machine read: the lists,
    // the syntax characters, where the hooks above are, the revisions. Made
    // after the hooks, destroyed before them.
    std::unique_ptr<TContext> FContext;
};

} // namespace kv
