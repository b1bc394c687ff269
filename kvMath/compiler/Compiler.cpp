#include "kvMath/compiler/Compiler.h"

#include "kvMath/compiler/Literal.h"
#include "kvMath/evaluator/Evaluator.h"

namespace {

// Class digit of the character that leaves the machine in each state 0..19.
constexpr char StateClass[20] = {'1', '2', '1', '1', '2', '1', '1', '1', '1', '1',
                                 '2', '1', '3', '3', '3', '3', '3', '3', '1', '1'};

constexpr uint8_t EndOfText = 20;

bool IsBlank(char c) { return c == ' '; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == '.'; }
bool IsSign(char c) { return c == '+' || c == '-'; }

bool IsOperatorChar(char c)
{
    switch (c) {
    case '*': case '+': case '-': case '/': case '<': case '=': case '>': case '\\': case '^':
        return true;
    default:
        return false;
    }
}

bool IsTwoCharOperator(char previous, char c)
{
    return (previous == '<' && c == '>') || (previous == '>' && c == '=') || (previous == '<' && c == '=');
}

} // namespace

TCompiler::TCompiler(TEquation& equation)
    : FEquation(equation), FEvaluator(equation.Evaluator()), FText(equation.FText)
{
    using E = TkvMathEvaluator;
    const E* e = FEvaluator;
    FDecimalPoint = e ? e->DecimalPoint() : E::DefaultDecimalPoint;
    FImaginary = e ? e->Imaginary() : E::DefaultImaginary;
    FOpen = e ? e->OpenParentesis() : E::DefaultOpenParentesis;
    FClose = e ? e->CloseParentesis() : E::DefaultCloseParentesis;
    FSeparator = e ? e->Separator() : E::DefaultSeparator;
    FOpenComment = e ? e->OpenComment() : E::DefaultOpenComment;
    FCloseComment = e ? e->CloseComment() : E::DefaultCloseComment;
}

void TCompiler::Run()
{
    FindGroups();
    TLevel top;
    top.Length = static_cast<int32_t>(FText.size());
    FLevels.push_back(std::move(top));
    while (!FLevels.empty()) {
        if (Advance(FLevels.back()))
            continue; // a group opened: compile it first
        FinishLevel();
    }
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

bool TCompiler::Failed() const { return FEquation.FStatus != scOk; }

void TCompiler::Fail(TLevel& l, int32_t code)
{
    FEquation.FStatus = code;
    FEquation.FPosition = static_cast<int32_t>(l.Start) + l.Pos;
    l.Pos = l.Length;
}

void TCompiler::Emit(uint8_t kind, int32_t index, long double value) { FEquation.Emit(kind, index, value); }

void TCompiler::SkipComment(TLevel& l)
{
    int depth = 1;
    FEquation.FCharClasses += '0';
    while (l.Pos < l.Length && depth > 0) {
        ++l.Pos;
        const char c = CharAt(l, l.Pos);
        if (c == FOpenComment)
            ++depth;
        else if (c == FCloseComment)
            --depth;
        FEquation.FCharClasses += '0';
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
bool TCompiler::Dispatch(TLevel& l, char c)
{
    switch (l.State) {
    case 0:
        if (IsBlank(c)) Transition(l, 0, c);
        else if (IsLetter(c)) Transition(l, 1, c);
        else Fail(l, scInvalidIdentifier);
        return false;
    case 1:
        if (IsNameChar(c)) Transition(l, 1, c);
        else if (IsBlank(c)) Transition(l, 2, c);
        else if (c == FOpen) Transition(l, 3, c);
        else if (c == ':') Colon(l, c);
        else Fail(l, scInvalidIdentifier);
        return false;
    case 2:
    case 5:
        if (IsBlank(c)) Transition(l, l.State, c);
        else if (c == ':') Colon(l, c);
        else Fail(l, scColonRequired);
        return false;
    case 3:
        if (IsBlank(c)) Transition(l, 3, c);
        else if (IsLetter(c)) Transition(l, 4, c);
        else Fail(l, scInvalidIdentifier);
        return false;
    case 4:
        if (IsNameChar(c)) Transition(l, 4, c);
        else if (c == FSeparator) Transition(l, 3, c);
        else if (c == FClose) Transition(l, 5, c);
        else if (IsBlank(c)) Transition(l, 6, c);
        else Fail(l, scInvalidIdentifier);
        return false;
    case 6:
        if (IsBlank(c)) Transition(l, 6, c);
        else if (c == FSeparator) Transition(l, 3, c);
        else if (c == FClose) Transition(l, 5, c);
        else Fail(l, scBadParameterList);
        return false;
    case 7:
        if (IsBlank(c)) Transition(l, 7, c);
        else if (l.Pos >= 2 && IsTwoCharOperator(CharAt(l, l.Pos - 1), c)) Transition(l, 7, c);
        else if (c == FOpen) return Group(l, 1, TGroupKind::Plain, false, 0, 0);
        else if (IsLetter(c)) Transition(l, 10, c);
        else if (IsSign(c)) Transition(l, 11, c);
        else if (IsDigit(c)) Transition(l, 12, c);
        else if (c == FDecimalPoint) Transition(l, 13, c);
        else Fail(l, scSymbolNotAllowed);
        return false;
    case 8:
        if (IsBlank(c)) Transition(l, 8, c);
        else if (IsOperatorChar(c)) Transition(l, 7, c);
        else if (c == FSeparator) NextArgument(l, c);
        else if (IsLetter(c)) Transition(l, 9, c);
        else Fail(l, scInvalidOperator);
        return false;
    case 9:
        if (IsNameChar(c)) Transition(l, 9, c);
        else if (IsBlank(c)) Transition(l, 7, c);
        else Fail(l, scInvalidOperator);
        return false;
    case 10:
        if (IsNameChar(c)) Transition(l, 10, c);
        else if (IsOperatorChar(c)) Transition(l, 7, c);
        else if (c == FSeparator) NextArgument(l, c);
        else if (IsBlank(c)) Transition(l, 8, c);
        else if (c == FOpen) return Call(l);
        else Fail(l, scInvalidIdentifier);
        return false;
    case 11:
        if (IsLetter(c)) Transition(l, 10, c);
        else if (IsDigit(c)) Transition(l, 12, c);
        else if (c == FDecimalPoint) Transition(l, 13, c);
        else if (c == FOpen) return SignedGroup(l);
        else Fail(l, scSymbolNotAllowed);
        return false;
    case 12:
        if (IsDigit(c)) Transition(l, 12, c);
        else if (c == FDecimalPoint) Transition(l, 13, c);
        else if (c == 'e') Transition(l, 15, c);
        else if (c == FImaginary) Transition(l, 18, c);
        else if (IsOperatorChar(c)) Transition(l, 7, c);
        else if (c == FSeparator) NextArgument(l, c);
        else if (IsBlank(c)) Transition(l, 8, c);
        else Fail(l, scInvalidNumber);
        return false;
    case 13:
        if (IsDigit(c)) Transition(l, 14, c);
        else Fail(l, scInvalidNumber);
        return false;
    case 14:
        if (IsDigit(c)) Transition(l, 14, c);
        else if (c == 'e') Transition(l, 15, c);
        else if (c == FImaginary) Transition(l, 18, c);
        else if (IsOperatorChar(c)) Transition(l, 7, c);
        else if (c == FSeparator) NextArgument(l, c);
        else if (IsBlank(c)) Transition(l, 8, c);
        else Fail(l, scInvalidNumber);
        return false;
    case 15:
        if (IsSign(c)) Transition(l, 16, c);
        else if (IsDigit(c)) Transition(l, 17, c);
        else Fail(l, scInvalidExponent);
        return false;
    case 16:
        if (IsDigit(c)) Transition(l, 17, c);
        else Fail(l, scInvalidExponent);
        return false;
    case 17:
        if (IsDigit(c)) Transition(l, 17, c);
        else if (c == FImaginary) Transition(l, 18, c);
        else if (IsOperatorChar(c)) Transition(l, 7, c);
        else if (c == FSeparator) NextArgument(l, c);
        else if (IsBlank(c)) Transition(l, 8, c);
        else Fail(l, scInvalidExponent);
        return false;
    default: // 18, 19: after an imaginary mark or a closing parenthesis
        if (IsOperatorChar(c)) Transition(l, 7, c);
        else if (c == FSeparator) NextArgument(l, c);
        else if (IsBlank(c)) Transition(l, 8, c);
        else Fail(l, scInvalidOperator);
        return false;
    }
}

void TCompiler::Transition(TLevel& l, uint8_t next, char c)
{
    if (next != l.State) {
        if (!l.Token.empty())
            Interpret(l, next);
        if (next == 4)
            l.Token.clear(); // a parameter name starts a fresh token
    }
    if (next == EndOfText)
        EndChecks(l);
    if (Failed())
        return;
    if (next != l.State) {
        l.PrevState = l.State;
        l.State = next;
    }
    if (next == EndOfText)
        return;
    FEquation.FCharClasses += StateClass[l.State];
    if (static_cast<unsigned char>(c) > 32)
        l.Token += c;
}

// The token that the current state was gathering is complete.
void TCompiler::Interpret(TLevel& l, uint8_t next)
{
    switch (l.State) {
    case 7: FlushOperator(l); break;
    case 10: EmitIdentifier(l); break;
    case 12: case 14: case 17: case 18:
        if (next == 7 || next == 8 || next == EndOfText)
            EmitNumber(l);
        break;
    case 1: SetName(l); break;
    case 4: AddParameter(l); break;
    default: break; // a sign or a word operator waits for what follows
    }
}

// The end of a level's text. These checks follow the interpretation of the last
// token and replace an error that it may have set.
void TCompiler::EndChecks(TLevel& l)
{
    const uint8_t s = l.State;
    if (s >= 1 && s <= 7 && l.PrevState < 7)
        Fail(l, scIncompleteEquation);
    else if (s == 7 || s == 9 || s == 11)
        Fail(l, scIncompleteExpression);
    else if (s == 13 || s == 15 || s == 16)
        Fail(l, scNumberNotTyped);
    else if (l.ArgCount < l.MaxArgs)
        Fail(l, scTooFewParams);
    else
        FlushAll(l);
}

void TCompiler::Colon(TLevel& l, char c)
{
    Transition(l, 7, c);
    l.Token.clear();
}

void TCompiler::NextArgument(TLevel& l, char c)
{
    if (++l.ArgCount > l.MaxArgs) {
        Fail(l, scTooManyParams);
        return;
    }
    Transition(l, 7, c);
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
        Transition(l, EndOfText, '\0');
    if (Failed()) {
        FLevels.clear();
        return;
    }
    if (FLevels.size() == 1) {
        FEquation.SetItemName(l.Name);
        FLevels.clear();
        return;
    }
    const TLevel group = std::move(l);
    FLevels.pop_back();
    CloseGroup(FLevels.back(), group);
}

bool TCompiler::Group(TLevel& l, int32_t argCount, TGroupKind kind, bool negate, uint8_t calleeKind,
                      int32_t calleeIndex)
{
    const std::size_t open = l.Start + static_cast<std::size_t>(l.Pos) - 1;
    const int32_t close = FGroupEnd[open];
    if (close < 0 || static_cast<std::size_t>(close) >= l.Start + static_cast<std::size_t>(l.Length)) {
        Fail(l, scParenthesisNotClosed);
        return false;
    }
    if (FCodeBefore[static_cast<std::size_t>(close)] == FCodeBefore[open + 1]) {
        Fail(l, scEmptyBlock);
        return false;
    }
    if (l.State == 7 && !l.Token.empty()) {
        FlushOperator(l);
        if (Failed())
            return false;
    }
    FEquation.FCharClasses += '1';
    TLevel group;
    group.Start = open + 1;
    group.Length = close - static_cast<int32_t>(open) - 1;
    group.State = 7;
    group.PrevState = 7;
    group.MaxArgs = argCount;
    group.Kind = kind;
    group.Negate = negate;
    group.CalleeKind = calleeKind;
    group.CalleeIndex = calleeIndex;
    FLevels.push_back(std::move(group));
    return true;
}

bool TCompiler::SignedGroup(TLevel& l)
{
    const bool negate = !l.Token.empty() && l.Token[0] == '-';
    return Group(l, 1, TGroupKind::Signed, negate, 0, 0);
}

bool TCompiler::Call(TLevel& l)
{
    TCallee callee{};
    const bool negate = !l.Token.empty() && l.Token[0] == '-';
    if (!ResolveCallee(l, callee))
        return false;
    return Group(l, callee.ArgCount, TGroupKind::Call, negate, callee.Kind, callee.Index);
}

void TCompiler::CloseGroup(TLevel& parent, const TLevel& group)
{
    parent.Pos = static_cast<int32_t>(group.Start + static_cast<std::size_t>(group.Length) - parent.Start) + 1;
    FEquation.FCharClasses += '1';
    parent.State = 19;
    parent.Token.clear();
    if (group.Kind == TGroupKind::Call)
        Emit(group.CalleeKind, group.CalleeIndex);
    if (group.Negate)
        EmitNegate(parent);
}

bool TCompiler::StripSign(std::string& token)
{
    if (token.empty() || (token[0] != '-' && token[0] != '+'))
        return false;
    const bool minus = token[0] == '-';
    token.erase(0, 1);
    return minus;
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
    if (!ParseLiteral(digits, FDecimalPoint, value)) {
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
    if (FEvaluator->OnAcceptLabel)
        FEvaluator->OnAcceptLabel(&FEquation, label, static_cast<TLabelType>(type), found);
    return found < list.Count() ? found : -1;
}

void TCompiler::EmitIdentifier(TLevel& l)
{
    std::string& name = l.Token;
    const bool negate = StripSign(name);
    if (const int32_t i = FEquation.FLocals.IndexOf(name); i >= 0) {
        Emit(ikLocalVariable, i);
    } else if (!FEvaluator) {
        Fail(l, scIdentifierNotDefined);
    } else if (const int32_t v = AcceptLabel(FEvaluator->Variables(), name, ltVariable); v >= 0) {
        Emit(ikVariable, v);
    } else if (const int32_t k = AcceptLabel(FEvaluator->Constants(), name, ltConstant); k >= 0) {
        Emit(ikConstant, k);
    } else if (const int32_t q = FEvaluator->Equations().IndexOf(name); q < 0) {
        Fail(l, scIdentifierNotDefined);
    } else if (FEvaluator->Equations().Items(q)->FLocals.Count() > 0) {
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
    if (!FEvaluator) {
        Fail(l, scFunctionNotDefined);
        return false;
    }
    const TFunctions& functions = FEvaluator->Functions();
    if (const int32_t f = AcceptLabel(functions, name, ltFunction); f >= 0) {
        callee = {ikFunction, f, functions.Items(f)->ParamCount()};
        return true;
    }
    const int32_t q = FEvaluator->Equations().IndexOf(name);
    if (q < 0) {
        Fail(l, scFunctionNotDefined);
        return false;
    }
    const int32_t params = FEvaluator->Equations().Items(q)->FLocals.Count();
    if (params == 0) {
        Fail(l, scNeedsNoParameters);
        return false;
    }
    callee = {ikLocalFunction, q, params};
    return true;
}

// Unary minus is the registered function NEG; a host that removed it gets a
// build error instead of an instruction that designates nothing.
void TCompiler::EmitNegate(TLevel& l)
{
    const int32_t neg = FEvaluator ? FEvaluator->Functions().IndexOf("NEG") : -1;
    if (neg < 0) {
        Fail(l, scFunctionNotDefined);
        return;
    }
    Emit(ikFunction, neg);
}

void TCompiler::FlushOperator(TLevel& l)
{
    const int32_t op = FEvaluator ? FEvaluator->Operators().IndexOf(l.Token) : -1;
    l.Token.clear();
    if (op < 0) {
        Fail(l, scOperatorNotDefined);
        return;
    }
    PushOperator(l, op);
}

void TCompiler::PushOperator(TLevel& l, int32_t index)
{
    const TOperators& operators = FEvaluator->Operators();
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
    if (FEquation.FLocals.IndexOf(l.Token) >= 0) {
        Fail(l, scDuplicatedParameter);
        return;
    }
    FEquation.FLocals.Add(l.Token, 0.0L, 0.0L);
    l.Token.clear();
}
