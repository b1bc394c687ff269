#include "kvMath/evaluator/Expression.h"

#include "kvMath/equation/Equation.h"
#include "kvMath/evaluator/EvaluatorContext.h"

namespace kv {

// The expression's equation, in a list of its own that the evaluator's
// context builds and evaluates it against, and the code revision of its last
// build. Where the state lives it stays while the expression moves, so the
// evaluator's free notification may name it.
class TExpression::TState {
public:
    TState(TkvMathEvaluator& evaluator, std::string text)
        : FEvaluator(&evaluator), FList(&evaluator, nullptr, &ContextOf(evaluator)),
          FEquation(new TEquation(&FList, std::move(text), ekExpression)),
          FNotification(evaluator.FreeNotification([this] { Orphan(); }))
    {
        Build();
    }
    ~TState()
    {
        if (FEvaluator)
            FEvaluator->RemoveFreeNotification(FNotification);
    }
    TState(const TState&) = delete;
    TState& operator=(const TState&) = delete;

    const std::string& Text() const { return FText; }
    const TBuildResult& Result() const { return FResult; }

    const TBuildResult& Build()
    {
        const TContext& context = Context();
        FEquation->Build();
        FBuiltAt = context.CodeRevision();
        FResult = FEquation->BuildResult();
        return FResult;
    }

    // Built again where the model changed since (not within an evaluation,
    // which runs what it linked), and refused where the build failed.
    TEquation& Current()
    {
        const TContext& context = Context();
        if (FBuiltAt != context.CodeRevision() && !context.Evaluating())
            Build();
        if (!FResult.Ok())
            throw EBuildError(FResult);
        return *FEquation;
    }

private:
    const TContext& Context() const
    {
        if (!FEvaluator)
            throw EkvMathEvaluatorError("The expression has no evaluator");
        return ContextOf(*FEvaluator);
    }

    // The evaluator is destroyed: its context goes with it.
    void Orphan()
    {
        FList.Clear();
        FEquation = nullptr;
        FEvaluator = nullptr;
    }

    TkvMathEvaluator* FEvaluator;
    TEquations FList;
    TEquation* FEquation; // FList's
    int FNotification;
    std::string FText = FEquation->Text();
    uint64_t FBuiltAt = 0;
    TBuildResult FResult;
};

namespace {

const std::string NoText;
const TBuildResult NoBuild;

} // namespace

TExpression::TExpression(TkvMathEvaluator& evaluator, std::string text)
    : FState(std::make_unique<TState>(evaluator, std::move(text)))
{
}

TExpression::~TExpression() = default;
TExpression::TExpression(TExpression&& other) noexcept = default;
TExpression& TExpression::operator=(TExpression&& other) noexcept = default;

const std::string& TExpression::Text() const { return FState ? FState->Text() : NoText; }

const TBuildResult& TExpression::BuildResult() const { return FState ? FState->Result() : NoBuild; }

const TBuildResult& TExpression::Build()
{
    if (!FState)
        throw EkvMathEvaluatorError("The expression has no evaluator");
    return FState->Build();
}

TComplex TExpression::Evaluate()
{
    if (!FState)
        throw EkvMathEvaluatorError("The expression has no evaluator");
    return FState->Current().Evaluate();
}

long double TExpression::EvaluateReal()
{
    if (!FState)
        throw EkvMathEvaluatorError("The expression has no evaluator");
    return FState->Current().EvaluateReal();
}

} // namespace kv
