#include "app/viewer/ModelTree.h"

#include "kvMath/core/NumberText.h"
#include "kvMath/evaluator/Evaluator.h"

namespace {

template <class TList>
std::string NameAt(const TList& list, int32_t index)
{
    const auto* item = list.Items(index);
    return item ? item->Name() : std::string();
}

// The caption of one instruction, or "" for a kind the viewer does not know.
std::string InstructionText(TkvMathEvaluator& e, TEquation& equation, const TInstruction& node, char separator)
{
    const char* caption = InstructionCaption(node.Kind);
    if (!caption)
        return "";
    std::string value;
    switch (node.Kind) {
    case ikRealNumber:
    case ikImaginaryNumber: value = FormatGeneral(node.Value, 15, separator); break;
    case ikOperator: value = NameAt(e.Operators(), node.Index); break;
    case ikConstant: value = NameAt(e.Constants(), node.Index); break;
    case ikVariable: value = NameAt(e.Variables(), node.Index); break;
    case ikLocalVariable: value = NameAt(equation.Locals(), node.Index); break;
    case ikFunction: value = NameAt(e.Functions(), node.Index); break;
    case ikLocalFunction:
        if (TEquation* callee = e.Equations().Items(node.Index))
            value = callee->GetName();
        break;
    }
    std::string text = caption;
    return text.replace(text.find("%s"), 2, value);
}

} // namespace

std::vector<TTreeNode> ModelTree(TkvMathEvaluator& e, char separator)
{
    std::vector<TTreeNode> tree{{"Constants", {}}, {"Operators", {}}, {"Functions", {}}, {"Variables", {}}, {"Equations", {}}};
    for (int i = 0; i < e.Constants().Count(); ++i) {
        const TConstant& c = *e.Constants().Items(i);
        tree[0].Children.push_back({c.Name() + " = (" + FormatGeneral(c.Value().Real, 15, separator) + "," +
                                        FormatGeneral(c.Value().Imag, 15, separator) + ")",
                                    {}});
    }
    for (int i = 0; i < e.Operators().Count(); ++i) {
        const TOperator& o = *e.Operators().Items(i);
        tree[1].Children.push_back({o.Name() + " (level " + std::to_string(o.Level()) + ")", {}});
    }
    for (int i = 0; i < e.Functions().Count(); ++i) {
        const TFunction& f = *e.Functions().Items(i);
        tree[2].Children.push_back({f.Name() + " (" + std::to_string(f.ParamCount()) + " parameters)", {}});
    }
    for (int i = 0; i < e.Variables().Count(); ++i)
        tree[3].Children.push_back({e.Variables().Items(i)->Name(), {}});
    for (int i = 0; i < e.Equations().Count(); ++i) {
        TEquation& equation = *e.Equations().Items(i);
        if (equation.Text().empty())
            continue;
        TTreeNode node{equation.Text(), {}};
        for (const TInstruction* n = equation.First(); n; n = n->Next) {
            if (std::string caption = InstructionText(e, equation, *n, separator); !caption.empty())
                node.Children.push_back({caption, {}});
        }
        tree[4].Children.push_back(std::move(node));
    }
    return tree;
}
