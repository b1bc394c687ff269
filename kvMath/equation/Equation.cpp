#include "kvMath/equation/Equation.h"

#include "kvMath/vm/Machine.h"

TEquation* TEquations::Add(const std::string& text) { return new TEquation(this, text); }

TEquation::TEquation(TEquations* owner, std::string text) : TNamedItem(owner, std::string()), FText(std::move(text))
{
}

TEquation::~TEquation() { Clear(); }

void TEquation::Clear()
{
    FCode.clear();
    FLocals.Clear();
    FProgram = TProgram();
}

void TEquation::Emit(uint8_t kind, int32_t index, long double value)
{
    FCode.push_back(TInstruction{kind, index, value, nullptr});
    if (FCode.size() > 1)
        FCode[FCode.size() - 2].Next = &FCode.back();
}

const std::string& TEquation::GetName()
{
    if (!FBuilt)
        Build();
    return Name();
}

TComplex TEquation::Evaluate(std::span<const TComplex> args) { return TMachine::Evaluate(*this, args); }

long double TEquation::EvaluateReal() { return Evaluate().Real; }
