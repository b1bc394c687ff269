/*
 * Fills the evaluator's registries, shows its messages and stores its syntax characters.
 * Construction and Reset share one path: the lists are emptied, then the built-in table is
 * registered. Writing and reading both walk SyntaxProperties, which ties each stored name to a
 * field and its default; names outside it go to TComponent.
 */
#include "kvMath/evaluator/Evaluator.h"

#include "kvMath/evaluator/BuiltinTable.h"
#include "kvMath/core/Names.h"
#include "kvMath/stream/Reader.h"
#include "kvMath/stream/StreamErrors.h"
#include "kvMath/stream/Writer.h"

#include <iostream>

namespace kv {

TkvMathEvaluator::TkvMathEvaluator(TComponent* owner) : TComponent(owner) { Reset(); }

TkvMathEvaluator::~TkvMathEvaluator() = default;

// Syntax characters, hooks and evaluation paths keep their values.
void TkvMathEvaluator::Reset()
{
    FFunctions.Clear();
    FOperators.Clear();
    FConstants.Clear();
    FEquations.Clear();
    FVariables.Clear();
    // Runs after the clearing, so that the built-ins take the first positions in table order,
    // which compiled equations rely on.
    RegisterBuiltins(*this);
}

void TkvMathEvaluator::ShowMessage(TEquation* sender, const std::string& message)
{
    if (OnShowMessage) {
        OnShowMessage(sender, message);
        return;
    }
    std::cerr << message << '\n';
}

struct TkvMathEvaluator::TSyntaxProperty {
    const char* Name;
    // A pointer to member, so that one row serves both writing and reading on any evaluator.
    char TkvMathEvaluator::*Field;
    char Default;
};

// The property names are fixed by the .mat file format.
const TkvMathEvaluator::TSyntaxProperty TkvMathEvaluator::SyntaxProperties[7] = {
    {"DecimalPoint", &TkvMathEvaluator::FDecimalPoint, DefaultDecimalPoint},
    {"Imaginary", &TkvMathEvaluator::FImaginary, DefaultImaginary},
    {"OpenParentesis", &TkvMathEvaluator::FOpenParentesis, DefaultOpenParentesis},
    {"CloseParentesis", &TkvMathEvaluator::FCloseParentesis, DefaultCloseParentesis},
    {"Separator", &TkvMathEvaluator::FSeparator, DefaultSeparator},
    {"OpenComment", &TkvMathEvaluator::FOpenComment, DefaultOpenComment},
    {"CloseComment", &TkvMathEvaluator::FCloseComment, DefaultCloseComment},
};

void TkvMathEvaluator::WriteProperties(TWriter& writer) const
{
    TComponent::WriteProperties(writer);
    for (const TSyntaxProperty& p : SyntaxProperties) {
        if (this->*p.Field == p.Default)
            continue;
        writer.WritePropertyName(p.Name);
        writer.WriteString(std::string(1, this->*p.Field));
    }
}

void TkvMathEvaluator::ReadProperty(std::span<const std::string> path, TReader& reader)
{
    for (const TSyntaxProperty& p : SyntaxProperties) {
        if (!SameText(path.front(), p.Name))
            continue;
        RequireLeaf(path);
        const std::string value = reader.ReadString();
        // The field holds a single char, so an empty string or one such as ";;" is refused.
        if (value.size() != 1)
            InvalidPropertyValue();
        this->*p.Field = value[0];
        return;
    }
    TComponent::ReadProperty(path, reader);
}

} // namespace kv
