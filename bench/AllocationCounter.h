#pragma once

#include <cstddef>

namespace kv {

// Heap allocations made by this program so far, counted by its replacement of
// the global operator new.
std::size_t AllocationCount();

// Blocks taken from the C library's heap so far (malloc, calloc, realloc),
// whoever asks: operator new's and the C++ runtime's own, such as the block of
// each thrown exception object.
std::size_t HeapBlockCount();

} // namespace kv
