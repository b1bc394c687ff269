#pragma once

#include "kvMath/core/Complex.h"
#include "kvMath/equation/Equation.h"

#include <cstddef>
#include <span>

namespace kv {

class TGeneratedCode;
struct TProgram;
struct TStep;

// Runs equations' programs on their value stacks, on the caller's thread; what
// an evaluation in progress keeps is that thread's own.
//
// Floating-point faults are read from the FPU's sticky flags once per
// evaluation; only when one was flagged is the evaluation run again, testing
// the flags after every step and inside each built-in after each of its parts,
// to report the first fault exactly. That second run replays the first one's
// Rand draws and does not show a failed callee's message again. A program that
// may call a routine of the host's runs checked from the start instead, so that
// no such routine runs twice or after the step that faulted. The hot loop does
// no lookups, no string work and no heap allocation.
//
// The first run takes an equation's real program (TProgram) where it has one
// and its inputs are finite and real, and the complex program from the start
// where the real one stops; the checked run takes the complex programs only.
// Each run (first, checked, or nested in another) has a number of its own, by
// which a call of a pure equation without parameters takes the value an
// earlier call in the same run computed.
//
// Its parts, each in a file of its own: the evaluation protocol (guards, first
// run, checked run, nested runs) in Evaluation.cpp; calls of equations and the
// values a run caches in Calls.h and Calls.cpp; the complex and the real
// interpreter in Interpreter.cpp; what an evaluation keeps on its thread, and
// what a nested or a checked run saves, restores or starts afresh, in
// EvaluationState.h.
class TMachine {
    friend class TEquation; // its evaluation takes the straight way first
public:
    // How the straight way (TEquation::Evaluate's first try) ended: with the
    // result; before running anything; after its code ran and left the real
    // numbers, the cancellation hook asked; after it ran with a fault flagged.
    enum class TStraight { Done, Declined, LeftReal, Flagged };

    // realPartOnly: the caller reads the real part alone (the imaginary part
    // returned may then be either zero where the value is real). The
    // outermost evaluation on a thread gives a floating-point fault it found
    // in faults, for the caller to raise (0 where none); a nested one raises
    // it. straight: how the straight way ended, which the protocol goes on from.
    static TComplex Evaluate(TEquation& equation, std::span<const TComplex> args, bool realPartOnly,
                             TStraight straight, int& faults);

    // Nesting limit of calls between equations; beyond it an evaluation fails.
    static constexpr int MaxCallDepth = 2000;

private:
    enum class TOutcome { Done, Faulted, CallsHost };

    static TComplex FirstRun(TEquation& equation, std::span<const TComplex> args, bool realPartOnly, bool asked,
                             TOutcome& outcome);
    static TComplex Outermost(TEquation& equation, std::span<const TComplex> args, bool realPartOnly,
                              TStraight straight, int& faults);
    static void BeginFirstRun();
    static inline TStraight Straight(TEquation& equation, bool realPartOnly, TComplex& result);
    static TStraight Interpreted(TEquation& equation, TProgram& program, bool realPartOnly, TComplex& result);
    static void MakeCode(TProgram& program);
    static void AskFirst(const TkvMathEvaluator& evaluator);
    static TComplex Nested(TEquation& equation, std::span<const TComplex> args);
    static TComplex CheckedRun(TEquation& equation, std::span<const TComplex> args, bool again, int& faults);

    template <bool Checked>
    static TComplex Run(TEquation& equation, const TComplex* args, std::size_t count);
    static inline TProgram* Linked(TEquation& equation);
    template <bool Checked>
    static TProgram* Enter(TEquation& equation);
    static inline void BindParameters(TEquation& equation, const TComplex* args, std::size_t count);
    template <bool Checked>
    static TComplex Activate(TEquation& equation, TProgram& program, const TComplex* args, std::size_t count);
    template <bool Checked>
    static TComplex Execute(TProgram& program);
    template <bool Checked>
    static TComplex CallCached(TEquation& callee);

    // The unchecked run's real programs.
    static TComplex RunReal(TEquation& equation, const TComplex* args, std::size_t count, bool& exact);
    static inline TComplex ActivateReal(TEquation& equation, TProgram& program, const TComplex* args,
                                        std::size_t count, bool& exact, bool realPartOnly = false);
    template <bool Signs>
    static long double ExecuteReal(TProgram& program);
    static inline TComplex ActivateGenerated(TProgram& program, const TGeneratedCode& code);
    static TComplex CallFromReal(const TStep& step, const TComplex* args, std::size_t count, bool& exact);
    template <bool Checked>
    static void Unbuilt(TEquation& equation);
};

} // namespace kv
