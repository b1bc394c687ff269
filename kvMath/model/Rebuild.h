#pragma once

#include <cstdint>

class TkvMathEvaluator;
class TStrings;

// Where the first line that did not build failed, 1-based; 0 and 0 when every line built.
struct TRebuildResult {
    int32_t ErrorLine = 0;
    int32_t ErrorColumn = 0;
    bool Ok() const { return ErrorLine == 0; }
};

// Replaces the evaluator's equations with one per line, built in line order, and
// stops at the first line that fails, which stays in the list. This is what the
// equation editor does after each pause in typing.
TRebuildResult RebuildEquations(TkvMathEvaluator& evaluator, const TStrings& lines);
