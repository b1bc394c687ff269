#pragma once

#include <cstddef>

namespace kv {

// Heap allocations made by this program so far, counted by its replacement of
// the global operator new.
std::size_t AllocationCount();

} // namespace kv
