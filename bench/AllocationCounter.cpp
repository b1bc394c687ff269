#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace kv {

namespace {
std::atomic<std::size_t> Count{0};
std::atomic<std::size_t> Blocks{0};
} // namespace

std::size_t AllocationCount() { return Count.load(std::memory_order_relaxed); }
std::size_t HeapBlockCount() { return Blocks.load(std::memory_order_relaxed); }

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

// The C library's allocator under its own names (glibc), so that this
// program's malloc, which the shared libraries call too, counts and passes on.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);

void* malloc(std::size_t size) noexcept
{
    kv::Blocks.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept
{
    kv::Blocks.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

void* realloc(void* p, std::size_t size) noexcept
{
    kv::Blocks.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
}
