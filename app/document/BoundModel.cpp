#include "app/document/BoundModel.h"

namespace kv {

TBoundModel::TBoundModel()
{
    Evaluator.Variables().Add(CounterVariable, &Document.Counter, nullptr);
    for (const TModelSetting& setting : TMathModel::Settings)
        Evaluator.Variables().Add(setting.Variable, &(Document.*setting.Field), nullptr);
}

} // namespace kv
