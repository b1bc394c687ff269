#pragma once

#include <cstddef>
#include <vector>

namespace kv {

struct TProgram;

// An equation whose value a program's machine code computes in place: called
// without arguments and cached (pure), binding no parameter, with a real
// program (for the code of a real program). The code computes it at its first
// call, as the interpreter does once per run, and keeps the value for the
// others (Uses: the calls of it in the program and in the other callees, each
// computed once).
struct TInlinedCallee {
    const TProgram* Program;
    int Uses;
};

enum class TCallees {
    Inlinable,  // every call can be computed in place
    NotCurrent, // a callee is not linked at the present revision yet
    Refused,    // a call the code leaves to the interpreter
};

// Every equation the program's real program calls, however deep, in callees;
// and the host's values they read beside the program's own. Calls nested more
// than MaxInlinedDepth deep, cycles, and more steps in all than the linker
// runs between two questions to the cancellation hook are refused: the code
// asks it once, as it starts.
TCallees FindInlinedCallees(const TProgram& program, std::vector<TInlinedCallee>& callees,
                            std::vector<const long double*>& realInputs,
                            std::vector<const long double*>& imaginaryInputs);

// The same for a complex program's machine code: the equations its complex
// program calls without arguments, pure and binding no parameter, computed in
// place with their complex programs.
TCallees FindComputedCallees(const TProgram& program, std::vector<TInlinedCallee>& callees);

inline constexpr std::size_t MaxInlinedDepth = 64;

} // namespace kv
