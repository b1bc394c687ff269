/*
 * Records the points a plot left out.
 */
#include "app/plot/PlotFaults.h"

#include "app/plot/PlotError.h"

namespace kv {

void TPlotFaults::Note(const EPlotError& error)
{
    // Counted before returning, so later errors raise the count but keep the first one's text.
    if (Count++ > 0)
        return;
    Message = error.what();
    Place = error.Place();
}

std::string FaultCountText(int64_t count)
{
    return count == 1 ? "1 point faulted and was left out"
                      : std::to_string(count) + " points faulted and were left out";
}

} // namespace kv
