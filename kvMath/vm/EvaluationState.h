#pragma once

#include "kvMath/builtins/Random.h"
#include "kvMath/fpu/FloatingPoint.h"

#include <atomic>
#include <cstdint>

namespace kv {

// What the evaluation in progress keeps on its thread, every piece of it:
// - the machine's own record below (TEvaluationState);
// - the FPU's sticky flags, the faults the first run left for the checked one;
// - Fpu::FirstFaults, the fault of the first part that flagged one in a checked
//   run (kept beside the checked arithmetic that writes it);
// - RandomDraws, the record of Rand's draws for the checked run to replay
//   (kept beside Rand, which draws through it).
// A nested evaluation sets all of them aside and puts them back
// (TNestedState); a checked run starts them afresh (TCheckedState). Nothing
// else of an evaluation outlives a step: the linker's scratch lists, which are
// per thread too, hold nothing from one link to the next but their capacity.
struct TEvaluationState {
    int Depth = 0;           // equations running, outermost included
    bool Abandoned = false;  // the model changed under it: its programs may be gone
    uint32_t Generation = 0; // marks the programs it runs
    int MessagesShown = 0;   // failed callees' messages its unchecked run showed
    int MessagesToSkip = 0;  // those its checked run must not show again
    uint64_t Run = 0;        // the run in progress (first, checked or nested), for cached values
    bool AskingToCancel = false; // the host's cancellation hook is running
};

// Defined here so that the machine reaches it without a call.
inline thread_local TEvaluationState EvaluationState;

// A new run number, never the same twice in the process.
uint64_t NextRun();

// The generation an evaluation marks its programs with. It moves on whenever
// an evaluation is abandoned because the model changed under it, so that the
// running marks it left on programs mean nothing.
inline std::atomic<uint32_t> Generations{1};

// The model changed under the evaluation: nothing of it may be touched while
// the error unwinds, and the programs it leaves marked running are not.
void Abandon();

// An evaluation ends with an error of its own or of the host's: the flags are
// left clear, and a model changed under it is behind it.
void Ended();

// A run of its own (a checked one, or one nested in another), and the run it
// interrupts afterwards.
class TRun {
public:
    TRun() : FOuter(EvaluationState.Run) { EvaluationState.Run = NextRun(); }
    ~TRun() { EvaluationState.Run = FOuter; }
    TRun(const TRun&) = delete;
    TRun& operator=(const TRun&) = delete;

private:
    uint64_t FOuter;
};

// A checked run starts from clear flags with the first run's draws to replay,
// and leaves the flags clear for the next evaluation, however it ends.
class TCheckedState {
public:
    TCheckedState()
    {
        EvaluationState.Run = NextRun();
        RandomDraws.Replay();
        Fpu::Clear();
        Fpu::FirstFaults = 0;
    }
    ~TCheckedState()
    {
        RandomDraws.StopReplay();
        Ended();
    }
    TCheckedState(const TCheckedState&) = delete;
    TCheckedState& operator=(const TCheckedState&) = delete;
};

// An evaluation nested in another on the same thread keeps the other's flags,
// first fault, messages to skip, Rand record and run aside meanwhile. It
// shares the other's depth and running marks, so that a cycle through the host
// is still seen.
class TNestedState {
public:
    TNestedState()
        : FFlags(Fpu::Pending()), FFirstFaults(Fpu::FirstFaults), FMessagesToSkip(EvaluationState.MessagesToSkip),
          FAside(RandomDraws.SetAside(true))
    {
        Fpu::ClearIfSet();
        Fpu::FirstFaults = 0;
        EvaluationState.MessagesToSkip = 0;
    }
    ~TNestedState()
    {
        Fpu::ClearIfSet();
        Fpu::Raise(FFlags);
        Fpu::FirstFaults = FFirstFaults;
        EvaluationState.MessagesToSkip = FMessagesToSkip;
        RandomDraws.SetAside(FAside);
    }
    TNestedState(const TNestedState&) = delete;
    TNestedState& operator=(const TNestedState&) = delete;

private:
    int FFlags;
    int FFirstFaults;
    int FMessagesToSkip;
    bool FAside;
    TRun FRun;
};

} // namespace kv
