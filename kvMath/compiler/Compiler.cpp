#include "kvMath/compiler/Compiler.h"

#include "kvMath/core/NumberText.h"

#include <iterator>

namespace kv {

namespace {

using TState = TCompiler::TState;

// What the token gathered in a state is, interpreted when the state is left.
enum class TToken : uint8_t { Pending, Name, Parameter, Operator, Identifier, Number };

// The facts of one state: the class digit of a character accepted into it,
// its token, and the error when the text ends in it (scOk: none).
struct TStateFacts {
    char Class;
    TToken Token;
    TStatusCode AtEnd;
};

// In the order of TState.
constexpr TStateFacts Facts[] = {
    {ccSymbol, TToken::Pending, scOk},                        // BeforeName: blanks and comments only
    {ccIdentifier, TToken::Name, scIncompleteEquation},       // Name
    {ccSymbol, TToken::Pending, scIncompleteEquation},        // AfterName
    {ccSymbol, TToken::Pending, scIncompleteEquation},        // BeforeParameter
    {ccIdentifier, TToken::Parameter, scIncompleteEquation},  // Parameter
    {ccSymbol, TToken::Pending, scIncompleteEquation},        // AfterParameters
    {ccSymbol, TToken::Pending, scIncompleteEquation},        // AfterParameter
    {ccSymbol, TToken::Operator, scIncompleteExpression},     // Operand (after the colon: see EndChecks)
    {ccSymbol, TToken::Pending, scOk},                        // AfterOperand
    {ccSymbol, TToken::Pending, scIncompleteExpression},      // WordOperator
    {ccIdentifier, TToken::Identifier, scOk},                 // Identifier
    {ccSymbol, TToken::Pending, scIncompleteExpression},      // Sign
    {ccNumber, TToken::Number, scOk},                         // Integer
    {ccNumber, TToken::Pending, scNumberNotTyped},            // DecimalPoint
    {ccNumber, TToken::Number, scOk},                         // Fraction
    {ccNumber, TToken::Pending, scNumberNotTyped},            // ExponentMark
    {ccNumber, TToken::Pending, scNumberNotTyped},            // ExponentSign
    {ccNumber, TToken::Number, scOk},                         // Exponent
    {ccSymbol, TToken::Number, scOk},                         // ImaginaryMark
    {ccSymbol, TToken::Pending, scOk},                        // Closed
};
static_assert(std::size(Facts) == static_cast<std::size_t>(TState::End), "one row of facts per state");

constexpr const TStateFacts& FactsOf(TState s) { return Facts[static_cast<std::size_t>(s)]; }

// The states of the equation's head, before its colon.
constexpr bool InHead(TState s) { return s < TState::Operand; }

// Errors found because the text ended too early point just past its last character.
constexpr bool EndsTooEarly(TStatusCode code)
{
    return code == scIdentifierNotDefined || code == scIncompleteEquation || code == scIncompleteExpression ||
           code == scNumberNotTyped;
}

bool IsBlank(char c) { return c == ' '; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == '.'; }
bool IsSign(char c) { return c == '+' || c == '-'; }
bool IsExponentMark(char c) { return c == 'e'; }

bool IsOperatorChar(char c)
{
    switch (c) {
    case '*': case '+': case '-': case '/': case '<': case '=': case '>': case '\\': case '^':
        return true;
    default:
        return false;
    }
}

bool StripSign(std::string& token)
{
    if (token.empty() || !IsSign(token[0]))
        return false;
    const bool minus = token[0] == '-';
    token.erase(0, 1);
    return minus;
}

} // namespace

std::string Compile(const std::string& text, const TSyntax& syntax, const TContext* context, TEquation* sender,
                    TCompiledForm& form, TEquationKind kind)
{
    TCompiler compiler(text, syntax, context, sender, form, kind);
    compiler.Run();
    return compiler.Name();
}

TCompiler::TCompiler(const std::string& text, const TSyntax& syntax, const TContext* context, TEquation* sender,
                     TCompiledForm& form, TEquationKind kind)
    : FForm(form), FContext(context), FSender(sender), FKind(kind), FText(text),
      FDecimalPoint(syntax.DecimalPoint), FImaginary(syntax.Imaginary), FOpen(syntax.OpenParentesis), FClose(syntax.CloseParentesis),
      FSeparator(syntax.Separator), FOpenComment(syntax.OpenComment), FCloseComment(syntax.CloseComment)
{
}

// Every node of the list comes from characters of its own outside comments,
// so that many nodes are room enough: a long list is not copied as it grows.
void TCompiler::Run()
{
    FindGroups();
    FForm.CharClasses.reserve(FText.size());
    FForm.Code.reserve(static_cast<std::size_t>(FCodeBefore.back()));
    TLevel top;
    top.Length = static_cast<int32_t>(FText.size());
    if (FKind == ekExpression) // no head: the text starts where a line's colon leaves off
        top.State = top.PrevState = TState::Operand;
    FLevels.push_back(std::move(top));
    while (!FLevels.empty()) {
        if (Advance(FLevels.back()))
            continue; // a group opened: compile it first
        FinishLevel();
    }
    FForm.Fit();
}

// One pass over the text pairs every parenthesis that stands outside comments.
// A group's text is balanced, so the pairs found over the whole text are the
// ones each level would find by scanning forward from its open parenthesis.
void TCompiler::FindGroups()
{
    const std::size_t n = FText.size();
    FGroupEnd.assign(n, -1);
    FCodeBefore.assign(n + 1, 0);
    std::vector<int32_t> open;
    int32_t code = 0;
    for (std::size_t i = 0; i < n; ++i) {
        FCodeBefore[i] = code;
        const char c = FText[i];
        if (c == FOpenComment) {
            int depth = 1;
            while (i + 1 < n && depth > 0) {
                FCodeBefore[++i] = code;
                if (FText[i] == FOpenComment)
                    ++depth;
                else if (FText[i] == FCloseComment)
                    --depth;
            }
            continue;
        }
        ++code;
        if (c == FOpen)
            open.push_back(static_cast<int32_t>(i));
        else if (c == FClose && !open.empty()) {
            FGroupEnd[static_cast<std::size_t>(open.back())] = static_cast<int32_t>(i);
            open.pop_back();
        }
    }
    FCodeBefore[n] = code;
}

bool TCompiler::Failed() const { return FForm.Status != scOk; }

// The one error funnel: the first error ends every level of the build.
void TCompiler::Fail(TLevel& l, TStatusCode code)
{
    FForm.Status = code;
    FForm.Position = static_cast<int32_t>(l.Start) + l.Pos;
    if (EndsTooEarly(code) && FForm.Position == static_cast<int32_t>(FText.size()))
        ++FForm.Position; // the error is the missing text after the last character
    l.Pos = l.Length;
}

void TCompiler::Emit(uint8_t kind, int32_t index, long double value) { FForm.Emit(kind, index, value); }

void TCompiler::SkipComment(TLevel& l)
{
    int depth = 1;
    FForm.CharClasses += ccRemark;
    while (l.Pos < l.Length && depth > 0) {
        ++l.Pos;
        const char c = CharAt(l, l.Pos);
        if (c == FOpenComment)
            ++depth;
        else if (c == FCloseComment)
            --depth;
        FForm.CharClasses += ccRemark;
    }
}

// Reads characters until the level's text ends; true when a group was opened.
bool TCompiler::Advance(TLevel& l)
{
    while (l.Pos < l.Length) {
        ++l.Pos;
        const char c = CharAt(l, l.Pos);
        if (c == FOpenComment) {
            SkipComment(l);
            continue;
        }
        if (Dispatch(l, c))
            return true;
    }
    return false;
}

// Applies the row of the current state: the first test that holds wins.
// True when a group was opened.
bool TCompiler::Dispatch(TLevel& l, char c)
{
    switch (l.State) {
    case TState::Operand:
    case TState::Sign:
        return OperandRow(l, c);
    case TState::AfterOperand:
    case TState::WordOperator:
        AfterOperandRow(l, c);
        return false;
    case TState::Identifier:
        return IdentifierRow(l, c);
    case TState::Integer:
    case TState::DecimalPoint:
    case TState::Fraction:
    case TState::ExponentMark:
    case TState::ExponentSign:
    case TState::Exponent:
        NumberRow(l, c);
        return false;
    case TState::ImaginaryMark:
    case TState::Closed:
        if (!FollowOperand(l, c))
            Fail(l, scInvalidOperator);
        return false;
    default:
        HeadRow(l, c);
        return false;
    }
}

// The equation's name, its parameter list and the colon.
void TCompiler::HeadRow(TLevel& l, char c)
{
    switch (l.State) {
    case TState::BeforeName:
        if (IsBlank(c)) Transition(l, TState::BeforeName, c);
        else if (IsLetter(c)) Transition(l, TState::Name, c);
        else Fail(l, scInvalidIdentifier);
        break;
    case TState::Name:
        if (IsNameChar(c)) Transition(l, TState::Name, c);
        else if (IsBlank(c)) Transition(l, TState::AfterName, c);
        else if (c == FOpen) Transition(l, TState::BeforeParameter, c);
        else if (c == ':') Colon(l, c);
        else Fail(l, scInvalidIdentifier);
        break;
    case TState::AfterName:
    case TState::AfterParameters:
        if (IsBlank(c)) Transition(l, l.State, c);
        else if (c == ':') Colon(l, c);
        else Fail(l, scColonRequired);
        break;
    case TState::BeforeParameter:
        if (IsBlank(c)) Transition(l, TState::BeforeParameter, c);
        else if (IsLetter(c)) Transition(l, TState::Parameter, c);
        else Fail(l, scInvalidIdentifier);
        break;
    case TState::Parameter:
        if (IsNameChar(c)) Transition(l, TState::Parameter, c);
        else if (c == FSeparator) Transition(l, TState::BeforeParameter, c);
        else if (c == FClose) Transition(l, TState::AfterParameters, c);
        else if (IsBlank(c)) Transition(l, TState::AfterParameter, c);
        else Fail(l, scInvalidIdentifier);
        break;
    default: // AfterParameter
        if (IsBlank(c)) Transition(l, TState::AfterParameter, c);
        else if (c == FSeparator) Transition(l, TState::BeforeParameter, c);
        else if (c == FClose) Transition(l, TState::AfterParameters, c);
        else Fail(l, scBadParameterList);
        break;
    }
}

// Where an operand starts, possibly after its sign.
bool TCompiler::OperandRow(TLevel& l, char c)
{
    if (l.State == TState::Operand) {
        if (IsBlank(c)) Transition(l, TState::Operand, c);
        else if (IsTwoCharOperator(l, c)) Transition(l, TState::Operand, c);
        else if (c == FOpen) return Group(l, TCallee{}, false);
        else if (IsLetter(c)) Transition(l, TState::Identifier, c);
        else if (IsSign(c)) Transition(l, TState::Sign, c);
        else if (IsDigit(c)) Transition(l, TState::Integer, c);
        else if (c == FDecimalPoint) Transition(l, TState::DecimalPoint, c);
        else Fail(l, scSymbolNotAllowed);
        return false;
    }
    if (IsLetter(c)) Transition(l, TState::Identifier, c);
    else if (IsDigit(c)) Transition(l, TState::Integer, c);
    else if (c == FDecimalPoint) Transition(l, TState::DecimalPoint, c);
    else if (c == FOpen) return Group(l, TCallee{}, l.Token[0] == '-');
    else Fail(l, scSymbolNotAllowed);
    return false;
}

// After an operand and a blank: an operator, a separator, or a word operator.
void TCompiler::AfterOperandRow(TLevel& l, char c)
{
    if (l.State == TState::AfterOperand) {
        if (IsBlank(c)) Transition(l, TState::AfterOperand, c);
        else if (IsOperatorChar(c)) Transition(l, TState::Operand, c);
        else if (c == FSeparator) NextArgument(l, c);
        else if (IsLetter(c)) Transition(l, TState::WordOperator, c);
        else Fail(l, scInvalidOperator);
        return;
    }
    if (IsNameChar(c)) Transition(l, TState::WordOperator, c);
    else if (IsBlank(c)) Transition(l, TState::Operand, c);
    else Fail(l, scInvalidOperator);
}

bool TCompiler::IdentifierRow(TLevel& l, char c)
{
    if (IsNameChar(c)) Transition(l, TState::Identifier, c);
    else if (FollowOperand(l, c)) return false;
    else if (c == FOpen) return Call(l);
    else Fail(l, scInvalidIdentifier);
    return false;
}

// Digits, a decimal point, an exponent and the imaginary mark, in that order.
void TCompiler::NumberRow(TLevel& l, char c)
{
    const TState s = l.State;
    const bool integer = s == TState::Integer, fraction = s == TState::Fraction, exponent = s == TState::Exponent;
    switch (s) {
    case TState::DecimalPoint:
        if (IsDigit(c)) Transition(l, TState::Fraction, c);
        else Fail(l, scInvalidNumber);
        return;
    case TState::ExponentMark:
        if (IsSign(c)) Transition(l, TState::ExponentSign, c);
        else if (IsDigit(c)) Transition(l, TState::Exponent, c);
        else Fail(l, scInvalidExponent);
        return;
    case TState::ExponentSign:
        if (IsDigit(c)) Transition(l, TState::Exponent, c);
        else Fail(l, scInvalidExponent);
        return;
    default: // the digits of the integer, fraction or exponent part: a number that may end here
        if (IsDigit(c)) Transition(l, s, c);
        else if (integer && c == FDecimalPoint) Transition(l, TState::DecimalPoint, c);
        else if ((integer || fraction) && IsExponentMark(c)) Transition(l, TState::ExponentMark, c);
        else if (c == FImaginary) Transition(l, TState::ImaginaryMark, c);
        else if (!FollowOperand(l, c)) Fail(l, exponent ? scInvalidExponent : scInvalidNumber);
        return;
    }
}

// What may follow a complete operand: an operator, the separator of arguments
// or a blank, tested in this order. False when c is none of them.
bool TCompiler::FollowOperand(TLevel& l, char c)
{
    if (IsOperatorChar(c)) Transition(l, TState::Operand, c);
    else if (c == FSeparator) NextArgument(l, c);
    else if (IsBlank(c)) Transition(l, TState::AfterOperand, c);
    else return false;
    return true;
}

// "<>", ">=" or "<=": the character just before c was accepted as the start of
// the operator, not skipped as a comment (whose marks may be '<' and '>').
bool TCompiler::IsTwoCharOperator(const TLevel& l, char c) const
{
    if (l.Pos < 2 || l.Accepted != l.Pos - 1)
        return false;
    const char previous = CharAt(l, l.Pos - 1);
    return (previous == '<' && c == '>') || (previous == '>' && c == '=') || (previous == '<' && c == '=');
}

void TCompiler::Transition(TLevel& l, TState next, char c)
{
    if (next != l.State) {
        if (!l.Token.empty())
            Interpret(l, next);
        if (next == TState::Parameter)
            l.Token.clear(); // a parameter name starts a fresh token
    }
    if (next == TState::End)
        EndChecks(l);
    if (Failed())
        return;
    if (next != l.State) {
        l.PrevState = l.State;
        l.State = next;
    }
    if (next == TState::End)
        return;
    FForm.CharClasses += FactsOf(l.State).Class;
    l.Accepted = l.Pos;
    if (static_cast<unsigned char>(c) > 32)
        l.Token += c;
}

// The token that the current state was gathering is complete. A number is
// complete only when an operator, a blank, a separator or the end follows it.
void TCompiler::Interpret(TLevel& l, TState next)
{
    switch (FactsOf(l.State).Token) {
    case TToken::Name: SetName(l); break;
    case TToken::Parameter: AddParameter(l); break;
    case TToken::Operator: FlushOperator(l); break;
    case TToken::Identifier: EmitIdentifier(l); break;
    case TToken::Number:
        if (next == TState::Operand || next == TState::AfterOperand || next == TState::End)
            EmitNumber(l);
        break;
    case TToken::Pending: break; // a sign or a word operator waits for what follows
    }
}

// The end of a level's text. These checks follow the interpretation of the last
// token and replace an error that it may have set.
void TCompiler::EndChecks(TLevel& l)
{
    TStatusCode code = FactsOf(l.State).AtEnd;
    if (l.State == TState::Operand && InHead(l.PrevState))
        code = scIncompleteEquation; // nothing follows the colon
    if (code != scOk)
        Fail(l, code);
    else if (l.ArgCount < l.Callee.ArgCount)
        Fail(l, scTooFewParams);
    else
        FlushAll(l);
}

void TCompiler::Colon(TLevel& l, char c)
{
    Transition(l, TState::Operand, c);
    l.Token.clear();
}

void TCompiler::NextArgument(TLevel& l, char c)
{
    if (++l.ArgCount > l.Callee.ArgCount) {
        Fail(l, scTooManyParams);
        return;
    }
    Transition(l, TState::Operand, c);
    if (!Failed())
        FlushAll(l);
    l.Token.clear();
}

// The level's text is read: run the end of text, then hand the result to the
// enclosing level. An error ends every level at once.
void TCompiler::FinishLevel()
{
    TLevel& l = FLevels.back();
    if (!Failed())
        Transition(l, TState::End, '\0');
    if (Failed()) {
        FLevels.clear();
        return;
    }
    if (FLevels.size() == 1) {
        FName = l.Name;
        FLevels.clear();
        return;
    }
    const TLevel group = std::move(l);
    FLevels.pop_back();
    CloseGroup(FLevels.back(), group);
}

// Whether the group whose parenthesis is at the current position closes within
// the level with nothing but comments inside.
bool TCompiler::EmptyGroup(const TLevel& l) const
{
    const std::size_t open = l.Start + static_cast<std::size_t>(l.Pos) - 1;
    const int32_t close = FGroupEnd[open];
    return close >= 0 && static_cast<std::size_t>(close) < l.Start + static_cast<std::size_t>(l.Length) &&
           FCodeBefore[static_cast<std::size_t>(close)] == FCodeBefore[open + 1];
}

// Opens the group whose parenthesis is at the current position: a plain or
// signed group, or a call's arguments. True when its level was pushed.
bool TCompiler::Group(TLevel& l, const TCallee& callee, bool negate)
{
    const std::size_t open = l.Start + static_cast<std::size_t>(l.Pos) - 1;
    const int32_t close = FGroupEnd[open];
    if (close < 0 || static_cast<std::size_t>(close) >= l.Start + static_cast<std::size_t>(l.Length)) {
        Fail(l, scParenthesisNotClosed);
        return false;
    }
    if (EmptyGroup(l)) {
        Fail(l, scEmptyBlock);
        return false;
    }
    if (l.State == TState::Operand && !l.Token.empty()) {
        FlushOperator(l);
        if (Failed())
            return false;
    }
    FForm.CharClasses += ccSymbol;
    TLevel group;
    group.Start = open + 1;
    group.Length = close - static_cast<int32_t>(open) - 1;
    group.State = TState::Operand;
    group.PrevState = TState::Operand;
    group.Callee = callee;
    group.Negate = negate;
    FLevels.push_back(std::move(group));
    return true;
}

bool TCompiler::Call(TLevel& l)
{
    TCallee callee;
    const bool negate = l.Token[0] == '-';
    if (!ResolveCallee(l, callee))
        return false;
    return Group(l, callee, negate);
}

void TCompiler::CloseGroup(TLevel& parent, const TLevel& group)
{
    parent.Pos = static_cast<int32_t>(group.Start + static_cast<std::size_t>(group.Length) - parent.Start) + 1;
    FForm.CharClasses += ccSymbol;
    parent.State = TState::Closed;
    parent.Token.clear();
    if (group.Callee.Call)
        Emit(group.Callee.Kind, group.Callee.Index);
    if (group.Negate)
        EmitNegate(parent);
}

void TCompiler::EmitNumber(TLevel& l)
{
    uint8_t kind = ikRealNumber;
    std::string_view digits = l.Token;
    if (!digits.empty() && digits.back() == FImaginary) {
        digits.remove_suffix(1);
        kind = ikImaginaryNumber;
    }
    long double value = 0.0L;
    if (!ParseNumber(digits, value, FDecimalPoint)) {
        Fail(l, scNumberOutOfRange);
        return;
    }
    Emit(kind, 0, value);
    l.Token.clear();
}

// Asks the host's hook about a label; the hook may add an item first. An answer
// beyond the registry counts as "not here".
template <class TList>
int32_t TCompiler::AcceptLabel(const TList& list, const std::string& label, uint8_t type)
{
    int32_t found = list.IndexOf(label);
    if (const TAcceptLabelProc& accept = FContext->AcceptLabel())
        accept(FSender, label, static_cast<TLabelType>(type), found);
    return found < list.Count() ? found : -1;
}

void TCompiler::EmitIdentifier(TLevel& l)
{
    std::string& name = l.Token;
    const bool negate = StripSign(name);
    if (const int32_t i = FForm.Parameters.IndexOf(name); i >= 0) {
        Emit(ikLocalVariable, i);
    } else if (!FContext) {
        Fail(l, scIdentifierNotDefined);
    } else if (const int32_t v = AcceptLabel(FContext->Variables(), name, ltVariable); v >= 0) {
        Emit(ikVariable, v);
    } else if (const int32_t k = AcceptLabel(FContext->Constants(), name, ltConstant); k >= 0) {
        Emit(ikConstant, k);
    } else if (const int32_t q = FContext->Equations().IndexOf(name); q < 0) {
        Fail(l, scIdentifierNotDefined);
    } else if (FContext->Equations().Items(q)->Locals().Count() > 0) {
        Fail(l, scNeedsParameters);
    } else {
        Emit(ikLocalFunction, q);
    }
    if (negate && !Failed())
        EmitNegate(l);
    name.clear();
}

bool TCompiler::ResolveCallee(TLevel& l, TCallee& callee)
{
    std::string name = l.Token;
    StripSign(name);
    if (!FContext) {
        Fail(l, scFunctionNotDefined);
        return false;
    }
    const TFunctions& functions = FContext->Functions();
    if (const int32_t f = AcceptLabel(functions, name, ltFunction); f >= 0) {
        const int32_t arity = functions.Items(f)->ParamCount();
        if (arity < 0 || arity > MaxFunctionArity) {
            Fail(l, scFunctionNotDefined); // the machine calls no routine of this arity
            return false;
        }
        if (arity == 0) {
            // A call has at least one argument: an empty list is an empty group.
            Fail(l, EmptyGroup(l) ? scEmptyBlock : scTooManyParams);
            return false;
        }
        callee = {true, ikFunction, f, arity};
        return true;
    }
    const int32_t q = FContext->Equations().IndexOf(name);
    if (q < 0) {
        Fail(l, scFunctionNotDefined);
        return false;
    }
    const int32_t params = FContext->Equations().Items(q)->Locals().Count();
    if (params == 0) {
        Fail(l, scNeedsNoParameters);
        return false;
    }
    callee = {true, ikLocalFunction, q, params};
    return true;
}

// Unary minus is the registered one-argument function NEG; a host that removed
// or replaced it gets a build error instead of code that cannot run.
void TCompiler::EmitNegate(TLevel& l)
{
    const int32_t neg = FContext ? FContext->Functions().IndexOf("NEG") : -1;
    if (neg < 0 || FContext->Functions().Items(neg)->ParamCount() != 1) {
        Fail(l, scFunctionNotDefined);
        return;
    }
    Emit(ikFunction, neg);
}

void TCompiler::FlushOperator(TLevel& l)
{
    const int32_t op = FContext ? FContext->Operators().IndexOf(l.Token) : -1;
    l.Token.clear();
    if (op < 0) {
        Fail(l, scOperatorNotDefined);
        return;
    }
    PushOperator(l, op);
}

void TCompiler::PushOperator(TLevel& l, int32_t index)
{
    const TOperators& operators = FContext->Operators();
    const int32_t level = operators.Items(index)->Level();
    while (l.PendingCount > 0 && level >= operators.Items(l.Pending[l.PendingCount - 1])->Level())
        Emit(ikOperator, l.Pending[--l.PendingCount]);
    if (l.PendingCount == MaxPendingOperators) {
        Fail(l, scTooManyOperatorLevels);
        return;
    }
    l.Pending[l.PendingCount++] = index;
}

void TCompiler::FlushAll(TLevel& l)
{
    while (l.PendingCount > 0)
        Emit(ikOperator, l.Pending[--l.PendingCount]);
}

void TCompiler::SetName(TLevel& l)
{
    l.Name = l.Token;
    l.Token.clear();
}

void TCompiler::AddParameter(TLevel& l)
{
    if (FForm.Parameters.IndexOf(l.Token) >= 0) {
        Fail(l, scDuplicatedParameter);
        return;
    }
    FForm.Parameters.Add(l.Token, 0.0L, 0.0L);
    l.Token.clear();
}

} // namespace kv
