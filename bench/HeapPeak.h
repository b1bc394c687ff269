#pragma once

#include <cstddef>

namespace kv {

// The bytes this program holds on the heap through operator new, now and at
// most since the last ResetHeapPeak, counted by its replacement of the global
// operator new and delete (by the sizes the C library gives the blocks).
std::size_t HeapInUse();
std::size_t HeapPeak();
// Starts a new peak at what is in use now.
void ResetHeapPeak();

} // namespace kv
