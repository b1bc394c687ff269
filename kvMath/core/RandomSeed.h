#pragma once

#include "kvMath/core/Export.h"

#include <cstdint>

namespace kv KV_API {

// Starts the sequence of Rand anew at a state of the caller's choosing. The
// sequence is one for the process, shared by every evaluator and thread, and
// starts at 0: a host that says nothing gets the same draws in every run, as
// the window does. Seeding with 0 gives that start again; another seed gives
// another sequence, the same one in every run. Call it while nothing evaluates.
// It raises nothing.
void SeedRandom(uint32_t seed);

} // namespace kv
