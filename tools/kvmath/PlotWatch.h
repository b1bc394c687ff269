#pragma once

#include "app/plot/PlotProgress.h"

#include <condition_variable>
#include <mutex>
#include <thread>

class TkvMathEvaluator;

// What watches a plot while it runs on this thread. Ctrl+C asks it to stop at
// the next point, or within a long equation through the evaluator's
// cancellation hook; after a second of work, a progress bar is drawn on
// standard error when that is a terminal (nothing when it is a pipe or file),
// and erased at the end. A Ctrl+C that the shell had kept from the program (a
// background job) stays ignored.
class TPlotWatch {
public:
    explicit TPlotWatch(TkvMathEvaluator& evaluator);
    ~TPlotWatch();
    TPlotWatch(const TPlotWatch&) = delete;
    TPlotWatch& operator=(const TPlotWatch&) = delete;

    TPlotProgress& Progress() { return FProgress; }
    bool Interrupted() const { return FProgress.CancelRequested(); }

private:
    void ShowProgress();

    TkvMathEvaluator& FEvaluator;
    TPlotProgress FProgress;
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FStopping = false;
    std::thread FBar;
};
