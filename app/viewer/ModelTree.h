#pragma once

#include <string>
#include <vector>

class TkvMathEvaluator;

struct TTreeNode {
    std::string Caption;
    std::vector<TTreeNode> Children;
};

// The simplified model as the viewer shows it (its captions are the system's
// fixed texts): "Constants", "Operators",
// "Functions", "Variables" and "Equations" with their items, every equation
// with a text listing the instructions its last build left. Numbers are in the
// general format with 15 digits and the given decimal separator.
std::vector<TTreeNode> ModelTree(TkvMathEvaluator& evaluator, char decimalSeparator);
