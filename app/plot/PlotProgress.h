#pragma once

#include <atomic>
#include <cstdint>

namespace kv {

// What a plot running on one thread shares with another: how far it got, and
// whether to stop. Relaxed atomics: the watcher only shows the count and sets
// the flag; the run's results travel with the end of the run.
struct TPlotProgress {
    std::atomic<int64_t> Points{0}; // of the run, all its curves', once it starts drawing
    std::atomic<int64_t> Done{0};   // points drawn so far
    std::atomic<bool> Cancelled{false};

    bool CancelRequested() const { return Cancelled.load(std::memory_order_relaxed); }
};

} // namespace kv
