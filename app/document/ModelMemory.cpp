/*
 * Estimates from a text's size and line count what building a model takes, and throws when that
 * exceeds a limit, by default half of the physical memory.
 */
#include "app/document/ModelMemory.h"

#include "kvMath/core/Exception.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace kv {

namespace {

std::string Gigabytes(uint64_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1e9);
    return text;
}

uint64_t MachineMemory()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long size = ::sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 for what it cannot tell; the 0 returned then also makes the limit 0, which
    // refuses nothing.
    return pages > 0 && size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(size) : 0;
}

} // namespace

uint64_t EstimatedBuildMemory(uint64_t textBytes, uint64_t lines)
{
    // 1000 bytes in 10 lines come to 110000 + 15000 = 125000 bytes.
    return textBytes * BuildBytesPerTextByte + lines * BuildBytesPerLine;
}

uint64_t ModelMemoryLimit() { return MachineMemory() / 2; }

void RefuseOversizedModel(uint64_t textBytes, uint64_t lines, uint64_t limit)
{
    const uint64_t needed = EstimatedBuildMemory(textBytes, lines);
    if (limit == 0 || needed <= limit) // a machine that does not say is not refused anything
        return;
    throw Exception("The model is too large: building it would take about " + Gigabytes(needed) +
                    " of memory, more than half of this computer's " + Gigabytes(MachineMemory()));
}

uint64_t LineCount(const std::string& text)
{
    const auto breaks = static_cast<uint64_t>(std::count(text.begin(), text.end(), '\n'));
    // "a\nb" and "a\nb\n" both give 2; an empty text gives 0.
    return breaks + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

} // namespace kv
