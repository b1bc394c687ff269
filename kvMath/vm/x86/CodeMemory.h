#pragma once

// The pages machine code runs from, one pool for the process's threads. Each
// block of pages is mapped twice: writable where code is placed, executable
// where the machine runs it, never both through one address, so nothing is
// made executable while it can be written and no page's protection changes
// under a thread running code in it. Code takes whole units of 64 bytes; a
// block goes back to the system once nothing in it is in use (one is kept).
// A child process after fork has the code at the same addresses, in memory
// of its own.
#include <cstdint>
#include <span>

namespace kv::x86 {

// Copies code into the pool: the address it runs from, or null where the
// system gives no memory for it (then there is no code).
void* PlaceCode(std::span<const uint8_t> code);

// Gives back what PlaceCode returned (null: nothing). Safe at any time,
// static destruction included: the pool is never destroyed.
void ReleaseCode(const void* code);

} // namespace kv::x86
