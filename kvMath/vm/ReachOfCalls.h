#pragma once

#include "kvMath/core/Complex.h"
#include "kvMath/equation/Reach.h"

#include <cstdint>
#include <vector>

namespace kv {

class TEquation;
class TFunction;
class TContext;

// Whether a function is the built-in Rand, whose calls make an equation impure.
bool IsRand(const TFunction& f);

// What the equations of an evaluator reach through their calls, for the
// linker. Each callee's reach is its own, found in full (two callees reaching
// one impure helper are both impure), and kept on the equation (TKnownReach)
// until the call graph revision moves, so that linking a line that calls a
// long chain looks at the first link alone. One search finds the reach of
// every equation it looks at, each once, cycles of calls included. A reach
// found through a missing item or an equation never built is not kept: adding
// an item or building the equation changes it without moving the revision.
//
// The search's lists belong to the thread and keep their capacity from one
// link to the next, so that linking again after a change of the model (in the
// middle of a plot) allocates nothing new.
class TReachOfCalls {
public:
    explicit TReachOfCalls(const TContext& context);

    // The reach of the equation at that place in the list.
    TReach Of(int32_t place, TEquation& equation);
    // After Of: the equations running at once at the deepest point of its
    // evaluation, itself included; at least that many where a cycle of calls
    // or an equation not built yet is on the way.
    int32_t Depth(int32_t place, const TEquation& equation) const;

    // Adds to parameters those that evaluating the equation at that place
    // binds: its own and those of every equation it reaches. For a pure one,
    // whose reach is known. Those of each equation on the way are kept on it
    // (TKnownReach) for the next callers. False where they are more than
    // Linker::MaxBoundParameters, and parameters then holds only some of them.
    bool AddParameters(int32_t place, std::vector<TComplex*>& parameters);

    // Keeps the parameters found for a pure equation, which callers linked
    // later add whole; few: whether they are all.
    void KeepParameters(TEquation& equation, const std::vector<TComplex*>& parameters, bool few) const;

private:
    void Search(int32_t place);
    void Open(int32_t place);
    bool Advance();
    void Close();
    void Follow(int32_t place);
    void Keep(int32_t place) const;
    bool ParametersKnown(const TEquation& equation) const;
    template <class TLook>
    int32_t Walk(int32_t place, TLook look);
    bool Collect(int32_t place, std::vector<TComplex*>& parameters);
    void KnowParameters(int32_t place);

    const TContext& FContext;
    uint64_t FStamp; // the call graph revision, + 1
};

} // namespace kv
