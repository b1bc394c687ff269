/*
 * Forwards the evaluator's public calls to a context object it owns, which holds the registries,
 * the equations, the syntax characters and the last message. Construction first gives that context
 * its way to the host's hooks, then fills the empty lists with the built-ins through the same
 * Reset a host may call later. Saving and loading share one table of syntax characters, so both
 * directions agree on names and fields; whatever the table does not cover is left to TComponent.
 */
#include "kvMath/evaluator/Evaluator.h"

#include "kvMath/core/Names.h"
#include "kvMath/evaluator/EvaluatorContext.h"
#include "kvMath/registry/BuiltinTable.h"
#include "kvMath/stream/Reader.h"
#include "kvMath/stream/StreamErrors.h"
#include "kvMath/stream/Writer.h"

namespace kv {

namespace {

struct TSyntaxProperty {
    const char* Name;
    // A pointer to member, so one static table serves the context of whichever evaluator is being
    // read or written.
    char TSyntax::*Field;
    // Must equal what DefaultSyntax gives a new context: a character equal to it is not written,
    // so a mismatch would load back as a different character.
    char Default;
};

// The property names are fixed by the .mat file format.
const TSyntaxProperty SyntaxProperties[] = {
    {"DecimalPoint", &TSyntax::DecimalPoint, TkvMathEvaluator::DefaultDecimalPoint},
    {"Imaginary", &TSyntax::Imaginary, TkvMathEvaluator::DefaultImaginary},
    {"OpenParentesis", &TSyntax::OpenParentesis, TkvMathEvaluator::DefaultOpenParentesis},
    {"CloseParentesis", &TSyntax::CloseParentesis, TkvMathEvaluator::DefaultCloseParentesis},
    {"Separator", &TSyntax::Separator, TkvMathEvaluator::DefaultSeparator},
    {"OpenComment", &TSyntax::OpenComment, TkvMathEvaluator::DefaultOpenComment},
    {"CloseComment", &TSyntax::CloseComment, TkvMathEvaluator::DefaultCloseComment},
};

} // namespace

// The context receives the addresses of the hooks, not copies, so a hook assigned after
// construction is still the one it finds.
TkvMathEvaluator::TkvMathEvaluator(TComponent* owner)
    : TComponent(owner),
      FContext(std::make_unique<TContext>(this, DefaultSyntax,
                                          TContext::THooks{&OnAcceptLabel, &OnShowMessage, &OnCancelQuery}))
{
    Reset();
}

// Defined here because the header only declares TContext, and unique_ptr needs the complete type
// to delete it.
TkvMathEvaluator::~TkvMathEvaluator() = default;

// The syntax characters and the hooks keep their settings. The lists are emptied before
// registration so that the built-ins start from the first position.
void TkvMathEvaluator::Reset()
{
    TContext& c = *FContext;
    c.Functions().Clear();
    c.Operators().Clear();
    c.Constants().Clear();
    c.Equations().Clear();
    c.Variables().Clear();
    RegisterBuiltins(c.Functions(), c.Constants(), c.Operators());
}

// The references stay valid across Reset, which empties these same lists and does not replace
// them.
TConstants& TkvMathEvaluator::Constants() { return FContext->Constants(); }
TVariables& TkvMathEvaluator::Variables() { return FContext->Variables(); }
TFunctions& TkvMathEvaluator::Functions() { return FContext->Functions(); }
TOperators& TkvMathEvaluator::Operators() { return FContext->Operators(); }
TEquations& TkvMathEvaluator::Equations() { return FContext->Equations(); }
const TConstants& TkvMathEvaluator::Constants() const { return FContext->Constants(); }
const TVariables& TkvMathEvaluator::Variables() const { return FContext->Variables(); }
const TFunctions& TkvMathEvaluator::Functions() const { return FContext->Functions(); }
const TOperators& TkvMathEvaluator::Operators() const { return FContext->Operators(); }
const TEquations& TkvMathEvaluator::Equations() const { return FContext->Equations(); }

char TkvMathEvaluator::DecimalPoint() const { return FContext->Syntax().DecimalPoint; }
char TkvMathEvaluator::Imaginary() const { return FContext->Syntax().Imaginary; }
char TkvMathEvaluator::OpenParentesis() const { return FContext->Syntax().OpenParentesis; }
char TkvMathEvaluator::CloseParentesis() const { return FContext->Syntax().CloseParentesis; }
char TkvMathEvaluator::Separator() const { return FContext->Syntax().Separator; }
char TkvMathEvaluator::OpenComment() const { return FContext->Syntax().OpenComment; }
char TkvMathEvaluator::CloseComment() const { return FContext->Syntax().CloseComment; }
void TkvMathEvaluator::SetDecimalPoint(char c) { FContext->Syntax().DecimalPoint = c; }
void TkvMathEvaluator::SetImaginary(char c) { FContext->Syntax().Imaginary = c; }
void TkvMathEvaluator::SetOpenParentesis(char c) { FContext->Syntax().OpenParentesis = c; }
void TkvMathEvaluator::SetCloseParentesis(char c) { FContext->Syntax().CloseParentesis = c; }
void TkvMathEvaluator::SetSeparator(char c) { FContext->Syntax().Separator = c; }
void TkvMathEvaluator::SetOpenComment(char c) { FContext->Syntax().OpenComment = c; }
void TkvMathEvaluator::SetCloseComment(char c) { FContext->Syntax().CloseComment = c; }

void TkvMathEvaluator::ShowMessage(TEquation* sender, const std::string& message)
{
    FContext->ShowMessage(sender, message);
}

const std::string& TkvMathEvaluator::LastMessage() const { return FContext->LastMessage(); }

bool TkvMathEvaluator::Evaluating() const { return FContext->Evaluating(); }

void TkvMathEvaluator::WriteProperties(TWriter& writer) const
{
    TComponent::WriteProperties(writer);
    for (const TSyntaxProperty& p : SyntaxProperties) {
        // With the separator set to ',' the property Separator is written as ","; with ';' nothing
        // is written, which relies on the loading evaluator still holding the default.
        if (FContext->Syntax().*p.Field == p.Default)
            continue;
        writer.WritePropertyName(p.Name);
        writer.WriteString(std::string(1, FContext->Syntax().*p.Field));
    }
}

// The path must have at least one element, since its front is read unconditionally.
void TkvMathEvaluator::ReadProperty(std::span<const std::string> path, TReader& reader)
{
    for (const TSyntaxProperty& p : SyntaxProperties) {
        if (!SameText(path.front(), p.Name))
            continue;
        RequireLeaf(path);
        const std::string value = reader.ReadString();
        // The assignment below counts on this call not returning: "ab" would otherwise store 'a',
        // and an empty string the null character.
        if (value.size() != 1)
            InvalidPropertyValue();
        FContext->Syntax().*p.Field = value[0];
        return;
    }
    // Reached only when no table name matched, the counterpart of the base call in
    // WriteProperties.
    TComponent::ReadProperty(path, reader);
}

} // namespace kv
