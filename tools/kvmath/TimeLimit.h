#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace kv {

// The --timeout of a command: when the seconds have passed, Expired() turns
// true, which the command's cancellation hooks and loops ask, and a flag the
// command gave is set too; a command that has not ended a grace time later
// (deep in a build, which asks no hook) is ended from here, with the same
// message and exit code, its temporary files removed. No limit for 0 seconds.
class TTimeLimit {
public:
    TTimeLimit(double seconds, std::atomic<bool>* alsoSet = nullptr);
    ~TTimeLimit();
    TTimeLimit(const TTimeLimit&) = delete;
    TTimeLimit& operator=(const TTimeLimit&) = delete;

    bool Expired() const { return FExpired.load(std::memory_order_relaxed); }
    // Throws the time limit's TToolError once it has expired.
    void Check() const;

private:
    void Watch();

    double FSeconds;
    std::atomic<bool>* FAlsoSet;
    std::atomic<bool> FExpired{false};
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FEnded = false;
    std::thread FThread;
};

// The seconds of a --timeout value: a positive number; throws TUsageError.
double TimeoutSeconds(const std::string& text);

} // namespace kv
