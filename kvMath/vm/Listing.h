#pragma once

#include "kvMath/equation/Equation.h"

#include <string>

namespace kv {

// The equation's program as the machine runs it, one step a line: the opcode,
// then what it names. Routines and called equations appear by name (with the
// number of values passed to an equation after a slash), operands as literal
// values, #constant, $variable, @parameter, or @equation.parameter for a
// parameter of another (inlined) equation. What a disassembler is to a virtual
// machine: for tests and for looking at what the linker made. Links the
// equation first when the model changed; empty when it has no program.
std::string StepListing(TEquation& equation);

// The equation's real program (see TProgram) in the same form, empty when it
// has none; a product or quotient whose zero result, or a call whose callee's
// complex program, would leave the real program ends with "guarded"; a
// parameter bound with the imaginary part -0 is marked "-0"; a program that
// follows the signs of imaginary zeros as it runs ends with a line "signs".
std::string RealStepListing(TEquation& equation);

// Whether the equation's real program runs as machine code (see
// GenerateRealCode), following signs or not; made here where it waits for
// the equation's first evaluation.
bool HasGeneratedCode(TEquation& equation);
// Whether its complex program runs as machine code (GenerateComplexCode).
bool HasComplexCode(TEquation& equation);

} // namespace kv
