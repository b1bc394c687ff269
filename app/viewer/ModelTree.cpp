/*
 * Walks the evaluator's lists depth first and reports them to a visitor under five top-level
 * nodes. An equation's node has its linked instructions as leaves, each captioned by putting a
 * number, or a name looked up by the instruction's index, into the template for its kind.
 * ModelTree runs the same walk with a collector as the visitor, so the stored tree cannot differ
 * from the reported one.
 */
#include "app/viewer/ModelTree.h"

#include "kvMath/core/NumberText.h"
#include "kvMath/evaluator/Evaluator.h"

namespace kv {

namespace {

// A null item gives an empty name, so the instruction is still listed, with nothing in the place
// of its name.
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
        // Builds the callee first when it never was: the one place the viewer may compile.
        if (TEquation* callee = e.Equations().Items(node.Index))
            value = callee->GetName();
        break;
    }
    std::string text = caption;
    // Each template must contain "%s": otherwise find returns npos and replace throws
    // std::out_of_range. Only the first one is replaced.
    return text.replace(text.find("%s"), 2, value);
}

void Leaf(TModelTreeVisitor& visitor, const std::string& caption)
{
    visitor.BeginNode(caption);
    visitor.EndNode();
}

void VisitEquation(TkvMathEvaluator& e, TEquation& equation, char separator, TModelTreeVisitor& visitor)
{
    visitor.BeginNode(equation.Text());
    for (const TInstruction* n = equation.First(); n; n = n->Next) {
        // An empty caption marks a kind without a template; such an instruction is left out and
        // the walk goes on.
        if (std::string caption = InstructionText(e, equation, *n, separator); !caption.empty())
            Leaf(visitor, caption);
    }
    visitor.EndNode();
}

// Collects the visited nodes into a whole tree.
class TTreeCollector final : public TModelTreeVisitor {
public:
    void BeginNode(const std::string& caption) override
    {
        // With no node open the new one is a root, otherwise a child of the innermost open node.
        std::vector<TTreeNode>& siblings = FOpen.empty() ? FRoots : FOpen.back()->Children;
        siblings.push_back({caption, {}});
        FOpen.push_back(&siblings.back()); // siblings only grow after this node is closed
    }
    void EndNode() override { FOpen.pop_back(); }

    // Moves the roots out, so call it once, after the walk has ended.
    std::vector<TTreeNode> Take() { return std::move(FRoots); }

private:
    std::vector<TTreeNode> FRoots;
    // The path from a root to the innermost open node, as pointers into the vectors. Adding a
    // sibling may reallocate its vector, which is harmless only because no pointer to an earlier
    // sibling is left here by then.
    std::vector<TTreeNode*> FOpen;
};

} // namespace

void VisitModelTree(TkvMathEvaluator& e, char separator, TModelTreeVisitor& visitor)
{
    visitor.BeginNode("Constants");
    for (int i = 0; i < e.Constants().Count(); ++i) {
        const TConstant& c = *e.Constants().Items(i);
        // Real and imaginary parts are both shown, even when one is zero. The separator applies
        // within the numbers; the comma between them is fixed.
        Leaf(visitor, c.Name() + " = (" + FormatGeneral(c.Value().Real, 15, separator) + "," +
                          FormatGeneral(c.Value().Imag, 15, separator) + ")");
    }
    visitor.EndNode();
    visitor.BeginNode("Operators");
    for (int i = 0; i < e.Operators().Count(); ++i) {
        const TOperator& o = *e.Operators().Items(i);
        Leaf(visitor, o.Name() + " (level " + std::to_string(o.Level()) + ")");
    }
    visitor.EndNode();
    visitor.BeginNode("Functions");
    for (int i = 0; i < e.Functions().Count(); ++i) {
        const TFunction& f = *e.Functions().Items(i);
        Leaf(visitor, f.Name() + " (" + std::to_string(f.ParamCount()) + " parameters)");
    }
    visitor.EndNode();
    visitor.BeginNode("Variables");
    for (int i = 0; i < e.Variables().Count(); ++i)
        Leaf(visitor, e.Variables().Items(i)->Name());
    visitor.EndNode();
    visitor.BeginNode("Equations");
    for (int i = 0; i < e.Equations().Count(); ++i) {
        TEquation& equation = *e.Equations().Items(i);
        // Equations without text are skipped, so a child's position need not be its equation's
        // index: with texts at indexes 0 and 2 only, equation 2 is the second child.
        if (!equation.Text().empty())
            VisitEquation(e, equation, separator, visitor);
    }
    visitor.EndNode();
}

std::vector<TTreeNode> ModelTree(TkvMathEvaluator& e, char separator)
{
    // If the walk raises, the collector is destroyed with the nodes gathered so far and the caller
    // gets no partial tree, unlike a visitor passed to VisitModelTree.
    TTreeCollector collector;
    VisitModelTree(e, separator, collector);
    return collector.Take();
}

} // namespace kv
