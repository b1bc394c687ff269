#pragma once

// Below an evaluator's public face: its context, for the front of the
// pipeline (EquationFront.cpp), and for what compares the machine's
// evaluation paths (the tests, the fuzzers, the benchmarks, and the twins a
// threaded plot evaluates on). Internal: not installed.
#include "kvMath/context/Context.h"
#include "kvMath/evaluator/Evaluator.h"

#include <cstdint>

namespace kv {

// The syntax characters of a new evaluator, and those an equation outside
// one is compiled with.
inline constexpr TSyntax DefaultSyntax{
    TkvMathEvaluator::DefaultDecimalPoint,   TkvMathEvaluator::DefaultImaginary,
    TkvMathEvaluator::DefaultOpenParentesis, TkvMathEvaluator::DefaultCloseParentesis,
    TkvMathEvaluator::DefaultSeparator,      TkvMathEvaluator::DefaultOpenComment,
    TkvMathEvaluator::DefaultCloseComment,
};

inline TContext& ContextOf(TkvMathEvaluator& evaluator) { return *evaluator.Equations().Context(); }
inline const TContext& ContextOf(const TkvMathEvaluator& evaluator) { return *evaluator.Equations().Context(); }

// The evaluation paths (TEvaluationPath flags) the evaluator allows; setting
// them relinks the model at its next evaluation (not from inside one).
//@{
inline uint8_t EvaluationPaths(const TkvMathEvaluator& evaluator) { return ContextOf(evaluator).EvaluationPaths(); }
inline void SetEvaluationPaths(TkvMathEvaluator& evaluator, uint8_t paths)
{
    ContextOf(evaluator).SetEvaluationPaths(paths);
}
//@}

} // namespace kv
