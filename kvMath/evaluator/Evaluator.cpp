#include "kvMath/evaluator/Evaluator.h"

#include "kvMath/builtins/BuiltinTable.h"

#include <iostream>

TkvMathEvaluator::TkvMathEvaluator(TComponent* owner) : TComponent(owner) { Reset(); }

TkvMathEvaluator::~TkvMathEvaluator() = default;

void TkvMathEvaluator::Reset()
{
    FFunctions.Clear();
    FOperators.Clear();
    FConstants.Clear();
    FEquations.Clear();
    FVariables.Clear();
    RegisterBuiltins(*this);
}

unsigned TkvMathEvaluator::CodeRevision() const
{
    return FConstants.Revision() + FVariables.Revision() + FFunctions.Revision() + FOperators.Revision() +
           FEquations.Revision() + FBuilds;
}

void TkvMathEvaluator::ShowMessage(TEquation* sender, const std::string& message)
{
    if (OnShowMessage) {
        OnShowMessage(sender, message);
        return;
    }
    std::cerr << message << '\n';
}
