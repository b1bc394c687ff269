#include "kvMath/equation/Equation.h"

namespace kv {

TEquation* TEquations::Add(const std::string& text) { return new TEquation(this, text); }

// The parameters count their changes where the equation list counts its own
// (the evaluator's code revision): a caller's linked code binds them by
// address and passes as many values as there are.
TEquation::TEquation(TEquations* owner, std::string text, TEquationKind kind)
    : TNamedItem(owner, std::string()), FText(std::move(text)), FKind(kind),
      FForm(owner ? &owner->Changes() : nullptr)
{
}

TEquation::~TEquation() { Clear(); }

// The program stays, for the next link to reuse its storage; the change of
// the revision marks it stale, so nothing runs it before it is linked again.
void TEquation::Clear()
{
    FForm.Code.clear();
    FForm.Parameters.Clear();
    if (!Owner())
        return;
    ++Owner()->Changes(); // callers may have inlined the list
    if (FBuilt)
        ++static_cast<TEquations*>(Owner())->FRebuilds; // what callers reach through it may differ
}

const std::string& TEquation::GetName()
{
    if (!FBuilt)
        Build();
    return Name();
}

} // namespace kv
