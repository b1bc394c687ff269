/*
 * Registers the counter and then the settings by address, so the model has to outlive the
 * evaluator's variables and stay where it is.
 */
#include "app/document/ModelVariables.h"

#include "app/document/MathModel.h"
#include "kvMath/evaluator/Evaluator.h"

void BindModelVariables(TkvMathEvaluator& evaluator, TMathModel& model)
{
    evaluator.Variables().Add(CounterVariable, &model.Counter, nullptr);
    for (const TModelSetting& setting : TMathModel::Settings)
        evaluator.Variables().Add(setting.Variable, &(model.*setting.Field), nullptr);
}
