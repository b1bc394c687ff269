#pragma once

#include "kvMath/core/Complex.h"
#include "kvMath/core/Exception.h"
#include "kvMath/core/Export.h"
#include "kvMath/equation/Status.h"

#include <memory>
#include <string>

namespace kv KV_API {

class TkvMathEvaluator;

// Raised by the evaluation of an expression whose build failed; it carries
// the build's outcome (what() is its message).
class EBuildError : public Exception {
public:
    // The error of that outcome.
    explicit EBuildError(const TBuildResult& result) : Exception(result.Message), FResult(result) {}
    // Status, position and message of the build.
    const TBuildResult& Result() const { return FResult; }

private:
    TBuildResult FResult;
};

// A bare expression, "x^2+1" (a line's part after its colon, without a name),
// built and evaluated with an evaluator's names: its registries and the
// equations of its model. The host's object, not the model's: it is in no
// equation list, so no lookup finds it, and the editor's rebuilds, the model
// file and the model viewer never see it. It is built as it is made and
// again at the first evaluation after the evaluator's model or registries
// changed, so that its names mean what they mean then.
//
// Errors: a build's are values (BuildResult); evaluating an expression whose
// build failed raises EBuildError; evaluating raises as TEquation::Evaluate
// does (EMathError for a floating-point fault, EkvMathEvaluatorError for what
// the machine refuses or "Number must be real"), and what a routine or hook
// of the host's throws leaves unchanged. An expression belongs to the thread
// of its evaluator, and may outlive it: it then raises EkvMathEvaluatorError
// "The expression has no evaluator" (as one moved from does).
class TExpression {
public:
    // The expression of that text, built against the evaluator's names. What
    // the evaluator's label hook throws passes through.
    TExpression(TkvMathEvaluator& evaluator, std::string text);
    ~TExpression();
    // Takes the other's expression; the one moved from refuses to evaluate.
    //@{
    TExpression(TExpression&& other) noexcept;
    TExpression& operator=(TExpression&& other) noexcept;
    //@}

    // The text as given.
    const std::string& Text() const;
    // The outcome of the last build: scOk, or the first error, where and why.
    const TBuildResult& BuildResult() const;
    // Builds the text again now, against the names as they are.
    const TBuildResult& Build();

    // The expression's value.
    TComplex Evaluate();
    // The real part of its value.
    long double EvaluateReal();

private:
    class TState;
    std::unique_ptr<TState> FState;
};

} // namespace kv
