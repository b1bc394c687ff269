#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class TEquation;
class TkvMathEvaluator;
class TConstants;
class TVariables;
class TFunctions;
class TOperators;
class TEquations;

// Compiles one equation's text in a single left-to-right pass of a twenty-state
// machine: operands are emitted as soon as they are complete, binary operators
// wait on a small stack until precedence lets them out, and every parenthesised
// group is compiled as a nested level. Levels live on an explicit stack, so
// nesting depth is bounded by memory, not by the call stack.
class TCompiler {
public:
    explicit TCompiler(TEquation& equation);
    void Run();

private:
    enum class TGroupKind : uint8_t { Plain, Signed, Call };

    static constexpr int MaxPendingOperators = 10;

    struct TLevel {
        std::size_t Start = 0; // offset of the level's text in the equation's text
        int32_t Length = 0;
        int32_t Pos = 0;       // 1-based index of the current character
        uint8_t State = 0;
        uint8_t PrevState = 0;
        int32_t MaxArgs = 1;
        int32_t ArgCount = 1;
        std::string Token;
        std::string Name;
        int32_t Pending[MaxPendingOperators];
        int PendingCount = 0;
        // How the enclosing level completes this group.
        TGroupKind Kind = TGroupKind::Plain;
        bool Negate = false;
        uint8_t CalleeKind = 0;
        int32_t CalleeIndex = 0;
    };

    struct TCallee {
        uint8_t Kind;
        int32_t Index;
        int32_t ArgCount;
    };

    // Scanning
    void FindGroups();
    char CharAt(const TLevel& l, int32_t pos) const { return FText[l.Start + static_cast<std::size_t>(pos) - 1]; }
    void SkipComment(TLevel& l);
    bool Advance(TLevel& l);
    bool Dispatch(TLevel& l, char c);

    // State machine
    void Transition(TLevel& l, uint8_t next, char c);
    void Interpret(TLevel& l, uint8_t next);
    void EndChecks(TLevel& l);
    void Colon(TLevel& l, char c);
    void NextArgument(TLevel& l, char c);
    void Fail(TLevel& l, int32_t code);
    bool Failed() const;
    void FinishLevel();

    // Groups and calls
    bool Group(TLevel& l, int32_t argCount, TGroupKind kind, bool negate, uint8_t calleeKind, int32_t calleeIndex);
    bool SignedGroup(TLevel& l);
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
    static bool StripSign(std::string& token);

    void Emit(uint8_t kind, int32_t index, long double value = 0.0L);

    TEquation& FEquation;
    TkvMathEvaluator* FEvaluator;
    const std::string& FText;
    char FDecimalPoint, FImaginary, FOpen, FClose, FSeparator, FOpenComment, FCloseComment;
    std::vector<int32_t> FGroupEnd;   // per '(' offset: offset of its ')', or -1
    std::vector<int32_t> FCodeBefore; // per offset: characters outside comments before it
    std::deque<TLevel> FLevels;
};
