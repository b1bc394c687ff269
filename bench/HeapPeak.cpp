/*
 * Tracks the bytes held through plain operator new, and their highest total since the last reset,
 * by adding and subtracting each block's usable size.
 */
#include "HeapPeak.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace kv {

namespace {
std::atomic<std::size_t> InUse{0};
std::atomic<std::size_t> Peak{0};
} // namespace

std::size_t HeapInUse() { return InUse.load(std::memory_order_relaxed); }
std::size_t HeapPeak() { return Peak.load(std::memory_order_relaxed); }
void ResetHeapPeak() { Peak.store(HeapInUse(), std::memory_order_relaxed); }

} // namespace kv

// The replacements see every allocation of the program; they must be global.
void* operator new(std::size_t size)
{
    // malloc(0) may return null, which would pass for exhaustion here.
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    const std::size_t now = kv::InUse.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
    std::size_t peak = kv::Peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once another thread has stored a total at
    // least as high.
    while (now > peak && !kv::Peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
    return p;
}

void operator delete(void* p) noexcept
{
    if (!p)
        return;
    // The size can be read only before the block is freed.
    kv::InUse.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
