#pragma once

#include "kvMath/equation/Equation.h"

#include <cstddef>

namespace kv {

struct TProgram;

// Turns an equation's instruction list into its executable program: each
// registry position becomes the address it designates, the built-in arithmetic
// becomes inline opcodes, calls of equations that call no other one are
// inlined, and the value stack is sized to the deepest point of the list. Runs
// after each build and whenever the model changed since. Never raises: code
// that names what is gone does not link, and its evaluation reports it.
class TLinker {
public:
    // Links the equation at the evaluator's present code revision; false, and
    // no program, when its list names an item that is gone.
    static bool Link(TEquation& equation);

    // The equation's program at the present revision, linked again when the
    // model changed; nullptr when it does not link.
    static TProgram* Current(TEquation& equation);

    // The equation's program as last linked, at the present revision or not;
    // nullptr when it has none. Links nothing.
    static const TProgram* Program(const TEquation& equation) { return equation.FProgram.get(); }

    // Steps between two questions to the host's cancellation hook in a long program.
    static constexpr std::size_t PollInterval = 4096;
};

} // namespace kv
