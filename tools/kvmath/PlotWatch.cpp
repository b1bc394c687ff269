/*
 * Watches over a long run by catching Ctrl+C and drawing a progress bar. The signal handler and
 * the evaluator's cancellation hook meet in the atomic flag of FProgress: one sets it, the other
 * reads it. The bar has a thread of its own, which sleeps on FWake between drawings and ends when
 * FStopping is set. One watch at a time can be active, since the handler finds its run through a
 * single global pointer.
 */
#include "tools/kvmath/PlotWatch.h"

#include "kvMath/evaluator/Evaluator.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace kv {

namespace {

// The run a Ctrl+C stops; the handler only sets its lock-free flag.
std::atomic<TPlotProgress*> Watched{nullptr};

void RequestStop(int)
{
    if (TPlotProgress* progress = Watched.load())
        progress->Cancelled.store(true, std::memory_order_relaxed);
}

void CatchInterrupt(bool catching)
{
    struct sigaction current;
    sigaction(SIGINT, nullptr, &current);
    if (current.sa_handler == SIG_IGN)
        return;
    struct sigaction action {};
    action.sa_handler = catching ? RequestStop : SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

constexpr auto QuietTime = std::chrono::seconds(1);
constexpr auto Refresh = std::chrono::milliseconds(200);
constexpr int BarWidth = 30;

// "\rkvmath: plotting [#######.......] 42% 420/1000"
std::string BarLine(const std::string& doing, int32_t done, int32_t points)
{
    const double part = points > 0 ? double(done) / points : 0;
    // 420 of 1000 points give 12.6, cut to 12 marks and 18 dots. done must not exceed points, or
    // the number of dots would turn negative.
    const int filled = static_cast<int>(part * BarWidth);
    return "\rkvmath: " + doing + " [" + std::string(filled, '#') + std::string(BarWidth - filled, '.') + "] " +
           std::to_string(static_cast<int>(part * 100)) + "% " + std::to_string(done) + '/' + std::to_string(points) +
           " ";
}

void WriteError(const std::string& text) { [[maybe_unused]] auto n = ::write(STDERR_FILENO, text.data(), text.size()); }

} // namespace

TPlotWatch::TPlotWatch(TkvMathEvaluator& evaluator, std::string doing)
    : FEvaluator(evaluator), FDoing(std::move(doing))
{
    Watched.store(&FProgress);
    CatchInterrupt(true);
    FEvaluator.OnCancelQuery = [this] { return FProgress.CancelRequested(); };
    if (::isatty(STDERR_FILENO))
        FBar = std::thread([this] { ShowProgress(); });
}

TPlotWatch::~TPlotWatch()
{
    // The bar's thread reads the members, so it is joined before they go; Watched is cleared only
    // after the handler is uninstalled.
    EndProgress();
    FEvaluator.OnCancelQuery = nullptr;
    CatchInterrupt(false);
    Watched.store(nullptr);
}

void TPlotWatch::EndProgress()
{
    {
        // Set under the mutex, so the thread cannot miss it between testing the flag and falling
        // asleep.
        std::lock_guard<std::mutex> lock(FMutex);
        FStopping = true;
    }
    FWake.notify_all();
    // Not joinable when no bar was started or an earlier call has joined it, so calling this again
    // from the destructor does nothing.
    if (FBar.joinable())
        FBar.join();
}

void TPlotWatch::ShowProgress()
{
    std::unique_lock<std::mutex> lock(FMutex);
    // True means the work ended within the quiet time: nothing was drawn, so nothing needs
    // erasing.
    if (FWake.wait_for(lock, QuietTime, [this] { return FStopping; }))
        return;
    std::size_t shown = 0;
    do {
        const std::string line = BarLine(FDoing, FProgress.Done.load(std::memory_order_relaxed),
                                         FProgress.Points.load(std::memory_order_relaxed));
        WriteError(line);
        shown = line.size();
    } while (!FWake.wait_for(lock, Refresh, [this] { return FStopping; }));
    WriteError('\r' + std::string(shown, ' ') + '\r');
}

} // namespace kv
