#pragma once

class TkvMathEvaluator;
class TMathModel;

// The variable that reads the plot's counter (a fixed name: model texts use it).
constexpr const char* CounterVariable = "C";

// Binds the document's numbers as the evaluator's variables: the counter C,
// then each saved setting's variable in file order (C_start, C_end, C_resol,
// X_start, X_end, Y_start, Y_end): real storage only, read live at every evaluation.
void BindModelVariables(TkvMathEvaluator& evaluator, TMathModel& model);
