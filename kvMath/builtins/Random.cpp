/*
 * Steps one process-wide 32-bit generator and lets a thread repeat its own draws. Draw regenerates
 * recorded states while replaying; otherwise it advances the shared state and, unless set aside,
 * passes the step to Note. Note packs adjacent steps into runs, which Next can rebuild from their
 * first state.
 */
#include "kvMath/builtins/Random.h"
#include "kvMath/core/RandomSeed.h"

#include <algorithm>

namespace kv {

namespace {

uint32_t Next(uint32_t state) { return state * 134775813u + 1u; }

} // namespace

std::atomic<uint32_t>& RandomState()
{
    static std::atomic<uint32_t> state{0};
    return state;
}

void SeedRandom(uint32_t seed) { RandomState().store(seed); }

uint32_t TRandomDraws::Draw()
{
    if (FReplaying && !FAside) {
        // FCount may be 33, the overflow mark, so it is capped before bounding an index.
        if (FLeft == 0 && FNext < std::min(FCount, Capacity)) {
            FState = FRuns[FNext].First;
            FLeft = FRuns[FNext].Count;
            ++FNext;
        }
        if (FLeft > 0) {
            --FLeft;
            FState = Next(FState);
            return FState;
        }
    }
    std::atomic<uint32_t>& state = RandomState();
    uint32_t before = state.load(std::memory_order_relaxed);
    uint32_t after = Next(before);
    // A failed exchange reloads before, so after must be recomputed from it.
    while (!state.compare_exchange_weak(before, after, std::memory_order_relaxed))
        after = Next(before);
    if (!FReplaying && !FAside)
        Note(before, after);
    return after;
}

void TRandomDraws::Note(uint32_t before, uint32_t after)
{
    if (FCount > Capacity)
        return; // a later draw recorded after a missing one would be replayed in its place
    // Another thread's draw in between makes before differ from Last and ends the run; two
    // adjacent draws from 0 give {0, 134775814, 2}.
    if (FCount > 0 && FRuns[FCount - 1].Last == before) {
        FRuns[FCount - 1].Last = after;
        ++FRuns[FCount - 1].Count;
    } else if (FCount < Capacity) {
        FRuns[FCount++] = TRun{before, after, 1};
    } else {
        FCount = Capacity + 1;
    }
}

} // namespace kv
