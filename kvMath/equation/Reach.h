#pragma once

#include "kvMath/core/Complex.h"

#include <cstdint>
#include <vector>

// Internal: installed because TEquation holds one, and left out of the API
// reference; not for hosts.
// \cond internal
namespace kv {

// What evaluating an equation may do besides computing, in its own list or in
// an equation it calls however deep: run a routine of the host's, or anything
// else that makes two evaluations in one run differ or show (Rand, the message
// of an equation that failed to build, the build of one never built).
struct TReach {
    bool Host = false; // may run a routine of the host's
    bool Pure = true;  // two evaluations in one run give the same value and show nothing

    // Adds what a callee reaches to what this reaches.
    void Add(TReach other)
    {
        Host = Host || other.Host;
        Pure = Pure && other.Pure;
    }
};

// What the linker last found of an equation's calls, kept on the equation so
// that each link looks only one level deep: valid while the evaluator's call
// graph revision is the one it was found at (a stamp of 0 is never valid).
struct TKnownReach {
    uint64_t Stamp = 0; // the call graph revision Reach was found at
    TReach Reach;       // what the equation reaches
    // The equations running at once at the deepest point of its evaluation,
    // itself included (at least: a cycle of calls counts once).
    int32_t Depth = 1;
    bool Calls = false; // its list calls an equation: its callers do not inline it
    // For a pure equation: the parameters its evaluation binds, its own and
    // those of every equation it reaches, where they are few enough to keep.
    uint64_t ParametersStamp = 0;      // the code revision Parameters were found at
    std::vector<TComplex*> Parameters; // the values of those parameters
    bool FewParameters = true;         // false: too many, Parameters empty
};

} // namespace kv
// \endcond
