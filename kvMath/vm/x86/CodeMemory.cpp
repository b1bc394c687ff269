#include "kvMath/vm/x86/CodeMemory.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace kv::x86 {

namespace {

constexpr std::size_t UnitBytes = 64;
constexpr std::size_t BlockBytes = 64 * 1024; // at least: larger code has a block of its own size
constexpr uint8_t Trap = 0xCC;                // int3: where no code is, or no longer

// Pages mapped twice, and which of their units hold code: Used, and Last
// marks each piece's last unit.
struct TBlock {
    uint8_t* Writable = nullptr;
    uint8_t* Executable = nullptr;
    std::size_t Units = 0;
    std::size_t UsedUnits = 0;
    std::vector<bool> Used, Last;

    bool Holds(const uint8_t* p) const { return p >= Executable && p < Executable + Units * UnitBytes; }
};

// Memory of its own, bytes long, to be mapped; -1 where the system gives none.
int NewFile(std::size_t bytes)
{
    const int file = memfd_create("kvmath-code", MFD_CLOEXEC);
    if (file >= 0 && ftruncate(file, static_cast<off_t>(bytes)) != 0) {
        close(file);
        return -1;
    }
    return file;
}

bool Map(TBlock& block, std::size_t bytes)
{
    const int file = NewFile(bytes);
    if (file < 0)
        return false;
    void* writable = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    void* executable = mmap(nullptr, bytes, PROT_READ | PROT_EXEC, MAP_SHARED, file, 0);
    close(file); // the mappings keep the memory
    if (writable == MAP_FAILED || executable == MAP_FAILED) {
        if (writable != MAP_FAILED)
            munmap(writable, bytes);
        if (executable != MAP_FAILED)
            munmap(executable, bytes);
        return false;
    }
    block.Writable = static_cast<uint8_t*>(writable);
    block.Executable = static_cast<uint8_t*>(executable);
    block.Units = bytes / UnitBytes;
    block.Used.assign(block.Units, false);
    block.Last.assign(block.Units, false);
    std::memset(block.Writable, Trap, bytes);
    return true;
}

void Unmap(const TBlock& block)
{
    munmap(block.Writable, block.Units * UnitBytes);
    munmap(block.Executable, block.Units * UnitBytes);
}

// In a child after fork, the block's views still show the parent's memory
// (they are shared mappings): its content is copied into memory of the
// child's own, mapped at the same two addresses, so that neither process
// writes into the other's code.
bool Privatize(const TBlock& block)
{
    const std::size_t bytes = block.Units * UnitBytes;
    const int file = NewFile(bytes);
    if (file < 0)
        return false;
    void* copy = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    bool done = copy != MAP_FAILED;
    if (done) {
        std::memcpy(copy, block.Writable, bytes);
        munmap(copy, bytes);
        done = mmap(block.Writable, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, file, 0) != MAP_FAILED &&
               mmap(block.Executable, bytes, PROT_READ | PROT_EXEC, MAP_SHARED | MAP_FIXED, file, 0) != MAP_FAILED;
    }
    close(file);
    return done;
}

// The first run of units free units long in the block, or Units where none.
std::size_t FindFree(const TBlock& block, std::size_t units)
{
    std::size_t run = 0;
    for (std::size_t i = 0; i < block.Units; ++i) {
        run = block.Used[i] ? 0 : run + 1;
        if (run == units)
            return i + 1 - units;
    }
    return block.Units;
}

class TPool {
public:
    void* Place(std::span<const uint8_t> code)
    {
        const std::size_t units = std::max<std::size_t>(1, (code.size() + UnitBytes - 1) / UnitBytes);
        const std::lock_guard lock(FLock);
        if (FShared)
            return nullptr;
        for (TBlock& block : FBlocks) {
            if (block.Units - block.UsedUnits < units)
                continue;
            const std::size_t at = FindFree(block, units);
            if (at < block.Units)
                return Take(block, at, units, code);
        }
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t bytes = std::max(BlockBytes, (units * UnitBytes + page - 1) / page * page);
        TBlock block;
        if (!Map(block, bytes))
            return nullptr;
        FBlocks.push_back(std::move(block));
        return Take(FBlocks.back(), 0, units, code);
    }

    void Release(const void* code)
    {
        if (!code)
            return;
        const auto* p = static_cast<const uint8_t*>(code);
        const std::lock_guard lock(FLock);
        if (FShared)
            return;
        const auto block = std::find_if(FBlocks.begin(), FBlocks.end(), [&](const TBlock& b) { return b.Holds(p); });
        if (block == FBlocks.end())
            return;
        for (auto i = static_cast<std::size_t>(p - block->Executable) / UnitBytes; i < block->Units && block->Used[i];
             ++i) {
            const bool last = block->Last[i];
            block->Used[i] = block->Last[i] = false;
            std::memset(block->Writable + i * UnitBytes, Trap, UnitBytes);
            --block->UsedUnits;
            if (last)
                break;
        }
        if (block->UsedUnits == 0 && FBlocks.size() > 1) {
            Unmap(*block);
            FBlocks.erase(block);
        }
    }

    // Around fork: no thread holds the pool as the process is copied, and the
    // child's blocks become its own. Where one cannot, the child shares its
    // parent's and writes into none: it places no more code.
    void BeforeFork() { FLock.lock(); }
    void AfterForkInParent() { FLock.unlock(); }
    void AfterForkInChild()
    {
        for (const TBlock& block : FBlocks)
            FShared = FShared || !Privatize(block);
        FLock.unlock();
    }

private:
    static void* Take(TBlock& block, std::size_t at, std::size_t units, std::span<const uint8_t> code)
    {
        for (std::size_t i = at; i < at + units; ++i)
            block.Used[i] = true;
        block.Last[at + units - 1] = true;
        block.UsedUnits += units;
        std::memcpy(block.Writable + at * UnitBytes, code.data(), code.size());
        return block.Executable + at * UnitBytes;
    }

    std::mutex FLock;
    std::vector<TBlock> FBlocks;
    bool FShared = false; // with the parent's process, after a fork that could not copy a block
};

// Never destroyed: programs of evaluators that outlive static destruction
// still release into it.
TPool& Pool()
{
    static TPool* pool = [] {
        auto* p = new TPool;
        pthread_atfork([] { Pool().BeforeFork(); }, [] { Pool().AfterForkInParent(); },
                       [] { Pool().AfterForkInChild(); });
        return p;
    }();
    return *pool;
}

} // namespace

void* PlaceCode(std::span<const uint8_t> code) { return Pool().Place(code); }

void ReleaseCode(const void* code) { Pool().Release(code); }

} // namespace kv::x86
