#pragma once

#include <cstdint>
#include <string>

namespace kv {

class EPlotError;

// The points a plot left out when asked to carry on past faults: how many
// raised an error, and the first of them in drawing order, its message and
// place («in "Y" at C = 50»), as the error would have ended the run.
struct TPlotFaults {
    int64_t Count = 0;
    std::string Message;
    std::string Place;

    void Note(const EPlotError& error);
};

// "1 point faulted and was left out" or "3 points faulted and were left out".
std::string FaultCountText(int64_t count);

} // namespace kv
