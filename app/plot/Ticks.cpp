#include "app/plot/Ticks.h"

#include <algorithm>
#include <cmath>

namespace kv {

long double NiceStep(long double span, int maxTicks)
{
    const long double raw = std::fabs(span) / std::max(maxTicks, 1);
    if (!(raw > 0) || !std::isfinite(raw))
        return 1;
    const long double decade = std::pow(10.0L, std::floor(std::log10(raw)));
    // A raw step that is a nice one but for rounding keeps it.
    for (const long double nice : {1.0L, 2.0L, 5.0L}) {
        if (nice * decade >= raw * (1 - 1e-12L))
            return nice * decade;
    }
    return 10 * decade;
}

// Each value is an integer times step, so that labels show no drift.
std::vector<long double> TickValues(long double start, long double end, long double step)
{
    const long double low = std::min(start, end);
    const long double high = std::max(start, end);
    std::vector<long double> ticks;
    const long double first = std::ceil(low / step);
    const long double last = std::floor(high / step);
    for (long double k = first; k <= last; ++k)
        ticks.push_back(k * step);
    return ticks;
}

} // namespace kv
