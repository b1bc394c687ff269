#include "app/document/ModelVariables.h"

#include "app/document/MathModel.h"
#include "kvMath/evaluator/Evaluator.h"

void BindModelVariables(TkvMathEvaluator& evaluator, TMathModel& model)
{
    TVariables& v = evaluator.Variables();
    v.Add("C", &model.Counter, nullptr);
    v.Add("C_start", &model.CounterStart, nullptr);
    v.Add("C_end", &model.CounterEnd, nullptr);
    v.Add("C_resol", &model.CounterResolutionValue(), nullptr);
    v.Add("X_start", &model.XAxisStart, nullptr);
    v.Add("X_end", &model.XAxisEnd, nullptr);
    v.Add("Y_start", &model.YAxisStart, nullptr);
    v.Add("Y_end", &model.YAxisEnd, nullptr);
}
