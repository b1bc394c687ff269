#pragma once

class TkvMathEvaluator;

// Registers the built-in functions, constants and operators, in the order whose
// positions compiled equations and the model viewer rely on.
void RegisterBuiltins(TkvMathEvaluator& evaluator);
