#pragma once

#include "kvMath/context/Context.h"
#include "kvMath/equation/CompiledForm.h"
#include "kvMath/equation/Status.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace kv {

// The compiler: an equation's text into form (given with an empty list, no
// parameters, no class digits and the status scOk), read with the syntax
// characters given and its names looked up in context's lists (none without
// a context). Returns the name the head declares, "" where the build failed
// or the text is a bare expression (kind), which has no head: it reads as the
// part of a line after the colon. sender: the equation the host's label hook
// is told of.
std::string Compile(const std::string& text, const TSyntax& syntax, const TContext* context, TEquation* sender,
                    TCompiledForm& form, TEquationKind kind);

// Compiles one equation's text in two passes. The first pairs every
// parenthesis outside comments with its close (FindGroups). The second reads
// the text left to right with a twenty-state machine: operands are emitted as
// soon as they are complete, binary operators wait on a small stack until
// precedence lets them out, and every parenthesised group is compiled as a
// nested level. Levels live on an explicit stack, so nesting depth is bounded
// by memory, not by the call stack.
class TCompiler {
public:
    TCompiler(const std::string& text, const TSyntax& syntax, const TContext* context, TEquation* sender,
              TCompiledForm& form, TEquationKind kind);
    void Run();
    // After Run: the name the head declares, "" where the build failed.
    const std::string& Name() const { return FName; }

    // Where the machine stands in one level's text, in the grammar's words. The
    // facts of each state (class digit, token, end-of-text error) are in one
    // table in Compiler.cpp, in this order.
    enum class TState : uint8_t {
        BeforeName,      // before the equation's name
        Name,            // in the equation's name
        AfterName,       // after the name and a blank
        BeforeParameter, // in the parameter list, before a parameter name
        Parameter,       // in a parameter name
        AfterParameters, // after the parameter list's close parenthesis
        AfterParameter,  // after a parameter name and a blank
        Operand,         // expecting an operand: after the colon, an operator, or at a group's start
        AfterOperand,    // after an operand and a blank
        WordOperator,    // in a word operator such as "and"
        Identifier,      // in an operand's name
        Sign,            // after a sign that starts an operand
        Integer,         // in a number's integer digits
        DecimalPoint,    // after a number's decimal point
        Fraction,        // in a number's fraction digits
        ExponentMark,    // after the exponent mark
        ExponentSign,    // after the exponent's sign
        Exponent,        // in the exponent's digits
        ImaginaryMark,   // after the imaginary mark that ends a number
        Closed,          // after the close parenthesis of a group or a call
        End,             // the text is read: only the target of the last transition
    };

private:
    static constexpr int MaxPendingOperators = 10;

    // What a parenthesised group compiles to besides its arguments: nothing for a
    // plain group, the callee's node for a call.
    struct TCallee {
        bool Call = false;
        uint8_t Kind = 0;
        int32_t Index = 0;
        int32_t ArgCount = 1;
    };

    struct TLevel {
        std::size_t Start = 0;  // offset of the level's text in the equation's text
        int32_t Length = 0;
        int32_t Pos = 0;        // 1-based index of the current character
        int32_t Accepted = 0;   // index of the last character the machine accepted
        TState State = TState::BeforeName;
        TState PrevState = TState::BeforeName;
        int32_t ArgCount = 1;
        std::string Token;
        std::string Name;
        int32_t Pending[MaxPendingOperators];
        int PendingCount = 0;
        // How the enclosing level completes this group.
        TCallee Callee;
        bool Negate = false;
    };

    // Scanning
    void FindGroups();
    char CharAt(const TLevel& l, int32_t pos) const { return FText[l.Start + static_cast<std::size_t>(pos) - 1]; }
    void SkipComment(TLevel& l);
    bool Advance(TLevel& l);

    // The rows of the transition table
    bool Dispatch(TLevel& l, char c);
    void HeadRow(TLevel& l, char c);
    bool OperandRow(TLevel& l, char c);
    void AfterOperandRow(TLevel& l, char c);
    bool IdentifierRow(TLevel& l, char c);
    void NumberRow(TLevel& l, char c);
    bool FollowOperand(TLevel& l, char c);
    bool IsTwoCharOperator(const TLevel& l, char c) const;

    // State machine
    void Transition(TLevel& l, TState next, char c);
    void Interpret(TLevel& l, TState next);
    void EndChecks(TLevel& l);
    void Colon(TLevel& l, char c);
    void NextArgument(TLevel& l, char c);
    void Fail(TLevel& l, TStatusCode code);
    bool Failed() const;
    void FinishLevel();

    // Groups and calls
    bool Group(TLevel& l, const TCallee& callee, bool negate);
    bool EmptyGroup(const TLevel& l) const;
    bool Call(TLevel& l);
    void CloseGroup(TLevel& parent, const TLevel& group);

    // Tokens
    void EmitNumber(TLevel& l);
    void EmitIdentifier(TLevel& l);
    bool ResolveCallee(TLevel& l, TCallee& callee);
    void FlushOperator(TLevel& l);
    void PushOperator(TLevel& l, int32_t index);
    void FlushAll(TLevel& l);
    void SetName(TLevel& l);
    void AddParameter(TLevel& l);
    void EmitNegate(TLevel& l);
    template <class TList>
    int32_t AcceptLabel(const TList& list, const std::string& label, uint8_t type);

    void Emit(uint8_t kind, int32_t index, long double value = 0.0L);

    TCompiledForm& FForm;
    const TContext* FContext;
    TEquation* FSender;
    TEquationKind FKind;
    const std::string& FText;
    std::string FName;
    char FDecimalPoint, FImaginary, FOpen, FClose, FSeparator, FOpenComment, FCloseComment;
    std::vector<int32_t> FGroupEnd;   // per '(' offset: offset of its ')', or -1
    std::vector<int32_t> FCodeBefore; // per offset: characters outside comments before it
    std::deque<TLevel> FLevels;
};

} // namespace kv
