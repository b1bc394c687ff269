/*
 * Runs a timer thread beside a command. Watch sleeps until the time is up or the destructor sets
 * FEnded; on expiry it raises the flags that the command polls, waits out the grace time, and then
 * ends the process itself.
 */
#include "tools/kvmath/TimeLimit.h"

#include "app/file/OutputFile.h"
#include "kvMath/core/NumberText.h"
#include "tools/kvmath/Errors.h"

#include <chrono>
#include <cmath>
#include <unistd.h>

namespace kv {

namespace {

// How long a command may take to stop by itself once its time is up.
constexpr auto GraceTime = std::chrono::seconds(2);

std::string Message(double seconds)
{
    return "the time limit of " + FormatGeneral(static_cast<long double>(seconds)) +
           (seconds == 1 ? " second" : " seconds") + " ran out";
}

} // namespace

TTimeLimit::TTimeLimit(double seconds, std::atomic<bool>* alsoSet) : FSeconds(seconds), FAlsoSet(alsoSet)
{
    if (FSeconds > 0)
        FThread = std::thread([this] { Watch(); });
}

TTimeLimit::~TTimeLimit()
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FEnded = true;
    }
    FWake.notify_all();
    if (FThread.joinable())
        FThread.join();
}

void TTimeLimit::Check() const
{
    if (Expired())
        throw TToolError(ExitTimeout, Message(FSeconds));
}

void TTimeLimit::Watch()
{
    std::unique_lock<std::mutex> lock(FMutex);
    const auto limit = std::chrono::duration<double>(FSeconds);
    if (FWake.wait_for(lock, limit, [this] { return FEnded; }))
        return;
    FExpired.store(true);
    if (FAlsoSet)
        FAlsoSet->store(true);
    if (FWake.wait_for(lock, GraceTime, [this] { return FEnded; }))
        return;
    // The mutex is held again from here, so a destructor arriving now blocks until _exit ends the
    // process; write and _exit go past stream buffers and destructors.
    RemoveTemporaryFiles();
    const std::string line = "kvmath: " + Message(FSeconds) + '\n';
    [[maybe_unused]] const auto n = ::write(STDERR_FILENO, line.data(), line.size());
    ::_exit(ExitTimeout);
}

double TimeoutSeconds(const std::string& text)
{
    long double seconds = 0;
    // Written as !(seconds > 0) to turn away NaN as well, for which the comparison is false.
    if (!ParseNumber(text, seconds) || !(seconds > 0) || !std::isfinite(seconds) || seconds > 1e9)
        throw TUsageError("--timeout takes a number of seconds above 0, not '" + text + "'");
    return static_cast<double>(seconds);
}

} // namespace kv
