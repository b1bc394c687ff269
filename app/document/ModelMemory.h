#pragma once

#include <cstdint>
#include <string>

namespace kv {

// What building and evaluating a model takes at its peak, about: the bytes
// per byte of its text and per line that bench/ModelMemoryBenchmark measures
// (a long line of terms, many short lines), rounded up.
inline constexpr uint64_t BuildBytesPerTextByte = 110;
inline constexpr uint64_t BuildBytesPerLine = 1500;
uint64_t EstimatedBuildMemory(uint64_t textBytes, uint64_t lines);

// The share of the machine's memory a model may take: half of it.
uint64_t ModelMemoryLimit();

// Refuses a model of that much text in that many lines whose build would take
// more than limit, with an Exception saying how much it would need. Asked
// before the lines are kept, by the window and the tool alike.
void RefuseOversizedModel(uint64_t textBytes, uint64_t lines, uint64_t limit = ModelMemoryLimit());

// How many lines a text holds, as the tool and the file split it: a final
// line break makes no extra line.
uint64_t LineCount(const std::string& text);

} // namespace kv
