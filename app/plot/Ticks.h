#pragma once

#include <vector>

namespace kv {

// The step of an axis's ticks: 1, 2 or 5 times a power of ten, the smallest
// that gives at most maxTicks steps over the span (its sign is ignored).
long double NiceStep(long double span, int maxTicks);

// The multiples of step between the two limits, in either order, ascending.
std::vector<long double> TickValues(long double start, long double end, long double step);

} // namespace kv
