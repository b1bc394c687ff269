#pragma once

class TkvMathEvaluator;
class TMathModel;

// Binds the document's numbers as the evaluator's variables C, C_start, C_end,
// C_resol, X_start, X_end, Y_start and Y_end, in this order: real storage only,
// read live at every evaluation.
void BindModelVariables(TkvMathEvaluator& evaluator, TMathModel& model);
