#pragma once

#include <atomic>
#include <cstdint>

namespace kv {

// The state of Rand's sequence: one for the process, shared by every
// evaluator and thread, 0 at start unless a host seeds it (SeedRandom,
// kvMath/core/RandomSeed.h). Each draw advances it atomically, so draws on
// several threads are distinct states of the one sequence.
std::atomic<uint32_t>& RandomState();

// The draws of the evaluation in progress on this thread. The machine records
// them and, when it runs the evaluation again to locate a fault, replays them,
// so that the second run computes what the first did without moving the
// sequence (which other threads may have moved meanwhile) back or on.
class TRandomDraws {
public:
    // An evaluation starts: forget the last one's draws.
    void Record() { FCount = 0; }
    // The fault-locating run starts: the recorded draws come again, in order.
    void Replay()
    {
        FReplaying = true;
        FNext = 0;
        FLeft = 0;
    }
    void StopReplay() { FReplaying = false; }
    // An evaluation nested in this one (asked for by a host hook) draws from
    // the sequence and neither records nor replays; returns the former setting.
    bool SetAside(bool aside)
    {
        const bool was = FAside;
        FAside = aside;
        return was;
    }
    // False when the first run drew too often between other threads' draws to
    // be replayed whole: the second run then continues with fresh draws.
    bool Complete() const { return FCount <= Capacity; }

    // Rand's next state: a recorded one while replaying, else the sequence's next.
    uint32_t Draw();

private:
    // Consecutive states of the sequence drawn by this thread, after First.
    struct TRun {
        uint32_t First;
        uint32_t Last;
        uint32_t Count;
    };
    static constexpr int Capacity = 32;

    void Note(uint32_t before, uint32_t after);

    TRun FRuns[Capacity] = {};
    int FCount = 0; // Capacity + 1 once a draw could not be recorded
    bool FReplaying = false;
    bool FAside = false;
    int FNext = 0;
    uint32_t FLeft = 0;
    uint32_t FState = 0;
};

// Defined here so that the machine reaches it without a call.
inline thread_local TRandomDraws RandomDraws;

} // namespace kv
