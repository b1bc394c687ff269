#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kv {

// Items grouped by the cell of a grid they lie in, each cell's in the order
// of the items: a counting sort, 4 bytes an item and 4 a cell (none without items).
class TCellIndex {
public:
    // Items 0 to count - 1, item i in cell cellOf(i), known as idOf(i).
    template <class TCellOf, class TIdOf>
    void Build(std::size_t cells, std::size_t count, TCellOf cellOf, TIdOf idOf)
    {
        FStart.clear();
        FIds.clear();
        if (count == 0)
            return;
        FStart.assign(cells + 1, 0);
        for (std::size_t i = 0; i < count; ++i)
            ++FStart[cellOf(i) + 1];
        for (std::size_t cell = 1; cell <= cells; ++cell)
            FStart[cell] += FStart[cell - 1];
        FIds.resize(count);
        std::vector<uint32_t> next(FStart.begin(), FStart.end() - 1);
        for (std::size_t i = 0; i < count; ++i)
            FIds[next[cellOf(i)]++] = idOf(i);
    }

    std::span<const uint32_t> At(std::size_t cell) const
    {
        if (FStart.empty())
            return {};
        return {FIds.data() + FStart[cell], FIds.data() + FStart[cell + 1]};
    }
    std::size_t MemoryBytes() const { return (FStart.capacity() + FIds.capacity()) * sizeof(uint32_t); }

private:
    std::vector<uint32_t> FStart; // cell i's items are FIds[FStart[i]] to FIds[FStart[i + 1]] (excluded)
    std::vector<uint32_t> FIds;
};

} // namespace kv
