#pragma once

#include "kvMath/component/Component.h"
#include "kvMath/core/Exception.h"
#include "kvMath/equation/Equation.h"
#include "kvMath/registry/Registries.h"

#include <cstdint>
#include <functional>
#include <string>

// Which registry a name passed to OnAcceptLabel was looked up in.
enum TLabelType : uint8_t { ltConstant = 0, ltFunction = 1, ltVariable = 2 };

// The host's hook while compiling: it may change i to accept a name (an index in
// the registry lbtype names) or to refuse it (a negative value).
using TAcceptLabelProc = std::function<void(TEquation* Sender, const std::string& lb, TLabelType lbtype, int32_t& i)>;

// How a message meant for the user is shown (an equation that failed to build
// was evaluated). A GUI host shows a modal box; unassigned, it goes to stderr.
using TShowMessageProc = std::function<void(TEquation* Sender, const std::string& message)>;

// The expression engine component: four registries, the equation list, the
// syntax characters of the equation language and the host's hooks.
class TkvMathEvaluator : public TComponent {
public:
    static constexpr char DefaultDecimalPoint = '.';
    static constexpr char DefaultImaginary = 'j';
    static constexpr char DefaultOpenParentesis = '(';
    static constexpr char DefaultCloseParentesis = ')';
    static constexpr char DefaultSeparator = ';';
    static constexpr char DefaultOpenComment = '{';
    static constexpr char DefaultCloseComment = '}';

    explicit TkvMathEvaluator(TComponent* owner = nullptr);
    ~TkvMathEvaluator() override;

    const char* ClassName() const override { return "TkvMathEvaluator"; }
    // The seven syntax characters, each written only when it differs from its default.
    void WriteProperties(TWriter& writer) const override;
    void ReadProperty(std::span<const std::string> path, TReader& reader) override;

    // Empties all five lists and registers the built-in table.
    void Reset();

    TConstants& Constants() { return FConstants; }
    TVariables& Variables() { return FVariables; }
    TFunctions& Functions() { return FFunctions; }
    TOperators& Operators() { return FOperators; }
    TEquations& Equations() { return FEquations; }
    const TConstants& Constants() const { return FConstants; }
    const TVariables& Variables() const { return FVariables; }
    const TFunctions& Functions() const { return FFunctions; }
    const TOperators& Operators() const { return FOperators; }
    const TEquations& Equations() const { return FEquations; }

    char DecimalPoint() const { return FDecimalPoint; }
    char Imaginary() const { return FImaginary; }
    char OpenParentesis() const { return FOpenParentesis; }
    char CloseParentesis() const { return FCloseParentesis; }
    char Separator() const { return FSeparator; }
    char OpenComment() const { return FOpenComment; }
    char CloseComment() const { return FCloseComment; }
    void SetDecimalPoint(char c) { FDecimalPoint = c; }
    void SetImaginary(char c) { FImaginary = c; }
    void SetOpenParentesis(char c) { FOpenParentesis = c; }
    void SetCloseParentesis(char c) { FCloseParentesis = c; }
    void SetSeparator(char c) { FSeparator = c; }
    void SetOpenComment(char c) { FOpenComment = c; }
    void SetCloseComment(char c) { FCloseComment = c; }

    TAcceptLabelProc OnAcceptLabel;
    TShowMessageProc OnShowMessage;

    // Grows whenever compiled code may refer to moved items: an item removed
    // from any list, or an equation built. Linked programs compare it.
    unsigned CodeRevision() const
    {
        return FConstants.Revision() + FVariables.Revision() + FFunctions.Revision() + FOperators.Revision() +
               FEquations.Revision() + FBuilds;
    }
    void NoteBuild() { ++FBuilds; }

    void ShowMessage(TEquation* sender, const std::string& message);

    // True while an evaluation of one of its equations runs. A host whose event
    // loop can run inside an evaluation (a modal message box) must not rebuild
    // or edit the model then; an editor defers its rebuild instead.
    bool Evaluating() const { return FEvaluating > 0; }

private:
    // Declaration order is construction order: the lists come first, and the
    // equations, which refer to the registries, are destroyed before them.
    TConstants FConstants{this};
    TVariables FVariables{this};
    TFunctions FFunctions{this};
    TOperators FOperators{this};
    TEquations FEquations{this};
    char FDecimalPoint = DefaultDecimalPoint;
    char FImaginary = DefaultImaginary;
    char FOpenParentesis = DefaultOpenParentesis;
    char FCloseParentesis = DefaultCloseParentesis;
    char FSeparator = DefaultSeparator;
    char FOpenComment = DefaultOpenComment;
    char FCloseComment = DefaultCloseComment;
    unsigned FBuilds = 0;
    int FEvaluating = 0;
    friend class TMachine;

    struct TSyntaxProperty;
    static const TSyntaxProperty SyntaxProperties[7];
};
