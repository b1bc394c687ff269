#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace kv {

namespace {
std::atomic<std::size_t> Count{0};
}

std::size_t AllocationCount() { return Count.load(std::memory_order_relaxed); }

} // namespace kv

// The replacements count every allocation of the program; they must be global.
void* operator new(std::size_t size)
{
    kv::Count.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
