#pragma once

#include "kvMath/equation/Equation.h"

#include <cstddef>

namespace kv {

struct TProgram;

// Turns an equation's instruction list into its executable program: each
// registry position becomes the address it designates, the built-in arithmetic
// becomes inline opcodes, calls of equations that call no other one are
// inlined, and the value stack is sized to the deepest point of the list. Runs
// after each build and whenever the model changed since, against the context
// of the evaluator whose list holds the equation. Never raises: code that
// names what is gone does not link, and its evaluation reports it.
namespace Linker {

// Links the equation at its context's present code revision; false, and no
// program, when its list names an item that is gone or it has no context.
bool Link(TEquation& equation);

// The equation's program at the present revision, linked again when the
// model changed; nullptr when it does not link.
TProgram* Current(TEquation& equation);

// Steps between two questions to the host's cancellation hook in a long program.
inline constexpr std::size_t PollInterval = 4096;

// The parameters an evaluation may bind for its value to be reused by a later
// call in the same run: each program that may be reused keeps their values.
inline constexpr std::size_t MaxBoundParameters = 64;

} // namespace Linker

} // namespace kv
