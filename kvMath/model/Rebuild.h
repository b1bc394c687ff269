#pragma once

#include "kvMath/core/Export.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kv KV_API {

class TkvMathEvaluator;
class TStrings;

// Where the first line that did not build failed, 1-based; 0 and 0 when every line built.
struct TRebuildResult {
    int32_t ErrorLine = 0;   // 1-based; 0 when every line built
    int32_t ErrorColumn = 0; // 1-based; 0 when every line built
    // Whether every line built.
    bool Ok() const { return ErrorLine == 0; }
};

// The host's step, run after each line a rebuild builds (the editor watches
// how long the rebuild takes).
using TLineStep = std::function<void()>;

// Replaces the evaluator's equations with one per line, built in line order, and
// stops at the first line that fails, which stays in the list. A line's error
// is the result, not an exception; what the label hook or the step throws
// passes through, and std::bad_alloc. This is what the
// equation editor does after each pause in typing. The host's step, if any,
// runs after each line.
TRebuildResult RebuildEquations(TkvMathEvaluator& evaluator, const TStrings& lines, const TLineStep& afterLine = {});

// A line that did not build: 1-based line and column, and the engine's message.
struct TLineError {
    int32_t Line = 0;    // 1-based
    int32_t Column = 0;  // 1-based
    std::string Message; // the equation's message, as TEquation::Message() gives it
    // Equal when line, column and message are.
    bool operator==(const TLineError&) const = default;
};

// After a rebuild that stopped at a failing line, every line that fails, that
// one first (raising as RebuildEquations): each later line is built after the lines before it that built,
// as if the failing ones were not there. The evaluator's equations are left
// as the rebuild left them.
std::vector<TLineError> FailingLines(TkvMathEvaluator& evaluator, const TStrings& lines, const TRebuildResult& rebuilt,
                                    const TLineStep& afterLine = {});

} // namespace kv
