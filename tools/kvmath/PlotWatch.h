#pragma once

#include "app/plot/PlotProgress.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace kv {

class TkvMathEvaluator;

// What watches a plot and the writing of its file, on this thread. Ctrl+C
// asks the plot to stop at the next point, or within a long equation through
// the evaluator's cancellation hook, and is remembered until the watch ends;
// a Ctrl+C that the shell had kept from the program (a background job) stays
// ignored. After a second of plotting, a progress bar of the plot's points,
// then of the picture's rows, is drawn on standard error when that is a
// terminal (nothing when it is a pipe or file), erased when the file is written.
class TPlotWatch {
public:
    // doing names the work on the bar: "plotting", "tabulating".
    explicit TPlotWatch(TkvMathEvaluator& evaluator, std::string doing = "plotting");
    ~TPlotWatch();
    TPlotWatch(const TPlotWatch&) = delete;
    TPlotWatch& operator=(const TPlotWatch&) = delete;

    TPlotProgress& Progress() { return FProgress; }
    // The work is done: the bar goes; Ctrl+C is still caught.
    void EndProgress();
    bool Interrupted() const { return FProgress.CancelRequested(); }

private:
    void ShowProgress();

    TkvMathEvaluator& FEvaluator;
    std::string FDoing;
    TPlotProgress FProgress;
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FStopping = false;
    std::thread FBar;
};

} // namespace kv
