#pragma once

#include <string>
#include <vector>

namespace kv {

class TkvMathEvaluator;

// Receives the simplified model node by node, in tree order: every BeginNode
// is followed by the node's children, then by its EndNode. A caption that
// cannot be made (an equation's build raised) ends the walk with that error,
// after the nodes before it were delivered.
class TModelTreeVisitor {
public:
    virtual void BeginNode(const std::string& caption) = 0;
    virtual void EndNode() = 0;

protected:
    ~TModelTreeVisitor() = default;
};

// The simplified model as the viewer shows it (its captions are the system's
// fixed texts): "Constants", "Operators", "Functions", "Variables" and
// "Equations" with their items, every equation with a text listing the
// instructions its last build left. Numbers are in the general format with 15
// digits and the given decimal separator.
void VisitModelTree(TkvMathEvaluator& evaluator, char decimalSeparator, TModelTreeVisitor& visitor);

struct TTreeNode {
    std::string Caption;
    std::vector<TTreeNode> Children;
};

// The same tree, whole.
std::vector<TTreeNode> ModelTree(TkvMathEvaluator& evaluator, char decimalSeparator);

} // namespace kv
