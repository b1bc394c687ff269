/*
 * Ties an evaluator's lists to one shared revision counter and routes messages to the host's hook.
 */
#include "kvMath/context/Context.h"

namespace kv {

TContext::TContext(TkvMathEvaluator* evaluator, const TSyntax& syntax, const THooks& hooks)
    : FConstants(evaluator, &FCodeRevision), FVariables(evaluator, &FCodeRevision),
      FFunctions(evaluator, &FCodeRevision), FOperators(evaluator, &FCodeRevision),
      FEquations(evaluator, &FCodeRevision, this), FSyntax(syntax), FHooks(hooks)
{
}

void TContext::ShowMessage(TEquation* sender, const std::string& message) const
{
    // Read through the pointer at each call, so a hook assigned after construction takes effect.
    if (const TShowMessageProc& show = *FHooks.ShowMessage) {
        show(sender, message);
        return;
    }
    FLastMessage = message;
}

} // namespace kv
