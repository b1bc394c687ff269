#include "kvMath/equation/Equation.h"

#include "kvMath/compiler/Compiler.h"
#include "kvMath/evaluator/Evaluator.h"
#include "kvMath/vm/Linker.h"
#include "kvMath/vm/Machine.h"
#include "kvMath/vm/Program.h"

TEquation* TEquations::Add(const std::string& text) { return new TEquation(this, text); }

// The parameters count in the evaluator's code revision: a caller's linked code
// binds them by address and passes as many values as there are.
TEquation::TEquation(TEquations* owner, std::string text)
    : TNamedItem(owner, std::string()), FText(std::move(text)),
      FLocals(nullptr, owner && owner->Evaluator() ? &owner->Evaluator()->FCodeRevision : nullptr)
{
}

TEquation::~TEquation() { Clear(); }

void TEquation::Clear()
{
    FCode.clear();
    FLocals.Clear();
    FProgram.reset();
    if (TkvMathEvaluator* evaluator = Evaluator())
        evaluator->FCodeRevision.Note(); // callers may have inlined the list
}

void TEquation::Emit(uint8_t kind, int32_t index, long double value)
{
    FCode.push_back(TInstruction{kind, index, value, nullptr});
    if (FCode.size() > 1)
        FCode[FCode.size() - 2].Next = &FCode.back();
}

bool TEquation::Build()
{
    Clear();
    FStatus = scOk;
    if (!FText.empty()) {
        FCharClasses.clear();
        TCompiler(*this).Run();
        const bool endedEarly = FStatus == scIdentifierNotDefined || FStatus == scIncompleteEquation ||
                                FStatus == scIncompleteExpression || FStatus == scNumberNotTyped;
        if (endedEarly && FPosition == static_cast<int32_t>(FText.size()))
            ++FPosition; // the error is the missing text after the last character
    }
    FMessage = StatusMessage(FStatus);
    FBuilt = true;
    TkvMathEvaluator* evaluator = Evaluator();
    if (!evaluator)
        return FStatus == scOk;
    evaluator->FCodeRevision.Note();
    // Linked here rather than at the first evaluation, which must not allocate.
    // Code that does not link (a callee lost a registry item) is reported by
    // the evaluation, which links again.
    if (FStatus == scOk)
        TLinker::Link(*this);
    return FStatus == scOk;
}

const std::string& TEquation::GetName()
{
    if (!FBuilt)
        Build();
    return Name();
}

TComplex TEquation::Evaluate(std::span<const TComplex> args) { return TMachine::Evaluate(*this, args); }

long double TEquation::EvaluateReal() { return Evaluate().Real; }
