#pragma once

#include "kvMath/core/Complex.h"

#include <cstddef>
#include <span>

class TEquation;
struct TProgram;

// Runs equations' programs on their value stacks. Floating-point faults are read
// from the FPU's sticky flags once per evaluation; only when one was flagged is
// the evaluation run again, testing the flags after every step, to report the
// first fault exactly; that run stops where the fault is flagged and the error
// is raised once, by Evaluate. The hot loop does no lookups, no string work and
// no heap allocation.
class TMachine {
public:
    static TComplex Evaluate(TEquation& equation, std::span<const TComplex> args);

    // Nesting limit of calls between equations; beyond it an evaluation fails.
    static constexpr int MaxCallDepth = 2000;

private:
    template <bool Checked>
    static TComplex Run(TEquation& equation, const TComplex* args, std::size_t count);
    template <bool Checked>
    static TComplex Execute(TProgram& program);
    template <bool Checked>
    static TComplex Unbuilt(TEquation& equation);
};
