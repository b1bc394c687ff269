#pragma once

#include "kvMath/vm/codegen/Emitter.h"
#include "kvMath/vm/codegen/Frame.h"

#include <cstddef>
#include <cstdint>

namespace kv {

// A value of the program's stack as the code is generated: in an x87
// register, or a truth value (of a comparison or logic) held as 0 or 1 in a
// general register until it is needed as a number; logic and If mostly take
// it as it is, where the interpreter loads and tests 0.0 or 1.0.
//
// Where the program follows the signs of imaginary zeros, each entry's is
// known as the code is generated (0 or 1, as for a literal or a comparison),
// or computed as it runs and kept in the frame (Dynamic).
//
// A value an inlined equation's parameter was bound to stays where it was, in
// its register, as a hidden entry (Parameter) that the program's own steps do
// not see: the callee's body reads it from there, and only the last binding of
// each parameter is stored (a binding costs a register instead of an 80-bit
// store and a load for each use). Hidden entries go once the steps after the
// body reach the values under them, or when the registers are wanted. The
// value of an equation computed in place is kept the same way (a callee's)
// until its last call has read it.
struct TEntry {
    bool Truth = false;
    TGp Reg;
    int Sign = 0;
    // hidden: where its value belongs (a parameter's real part, or a value no
    // step writes, a host's or the program's own parameter)
    const long double* Parameter = nullptr;
    bool Stored = false; // hidden: its value is there too
    bool* CalleeStored = nullptr; // hidden, the value of an equation computed in place: set once stored there
    bool Reused = false;          // hidden, a callee's: a later call reads it

    bool Hidden() const { return Parameter != nullptr; }
    bool Callee() const { return CalleeStored != nullptr; }
};

// The sign of an entry that the code computes as it runs, in the frame.
inline constexpr int Dynamic = -1;

// The stack of entries as the code is generated, bottom first, and the
// instructions that move its values: the model of the x87 register stack (the
// top entry that is a number in st0) and of the truth values' registers.
// Truth changes only through its own operations, so that it counts the
// numbers in the x87 registers. It lives in the generator's frame: a relink
// after a change of the model generates code again, and allocates no more
// than the linker.
class TX87Stack {
public:
    explicit TX87Stack(TEmitter& emit) : FEmit(emit) {}

    // The entries
    //@{
    std::size_t Size() const { return FSize; }
    bool Empty() const { return FSize == 0; }
    TEntry& operator[](std::size_t i) { return FItems[i]; }
    const TEntry& operator[](std::size_t i) const { return FItems[i]; }
    TEntry& Top() { return FItems[FSize - 1]; }
    std::size_t IndexOf(const TEntry& e) const { return static_cast<std::size_t>(&e - FItems); }
    int Numbers() const { return FNumbers; }
    // The x87 register of the entry at index i: st(number of numbers above it).
    uint32_t Register(std::size_t i) const
    {
        uint32_t above = 0;
        for (std::size_t k = i + 1; k < FSize; ++k)
            above += !FItems[k].Truth;
        return above;
    }
    // The hidden entry whose value belongs at parameter, or null.
    TEntry* HiddenEntry(const long double* parameter);
    std::size_t Hidden() const;
    // The index of the highest entry the program's steps see (there is one).
    std::size_t TopVisible() const;
    //@}

    // Pushing and popping
    //@{
    // A number that load puts on the x87 stack, room made first.
    template <class TLoad>
    bool PushNumber(TLoad load)
    {
        if (!RoomForEntry())
            return false;
        load();
        Push(TEntry{});
        return true;
    }
    // The truth value in al.
    bool PushTruth();
    void Push(const TEntry& e)
    {
        FItems[FSize++] = e;
        FNumbers += !e.Truth;
    }
    // The top entry is gone: the instruction just emitted popped it.
    void Pop() { FNumbers -= !FItems[--FSize].Truth; }
    // The entries from index size up are gone, as Pop each.
    void Truncate(std::size_t size);
    // Drops the top n entries, numbers popped off the x87 registers.
    void Drop(std::size_t n);
    //@}

    // Room in the registers, and the hidden entries
    //@{
    // Room for that many more values in the x87 registers, hidden entries
    // given up for it where needed.
    bool Room(int values);
    // Room for one more entry, a number.
    bool RoomForEntry();
    // The same, no hidden entry given up.
    bool HasRoom() const { return FSize < frame::MaxEntries && FNumbers < frame::Registers; }
    // Gives up a hidden entry; false where there is none.
    bool Evict();
    // The top n entries the program's steps see, with no hidden one among them.
    bool Expose(std::size_t n);
    // At the end of the program: every parameter's last value is stored.
    void DropHidden();
    // Gives up the hidden entries whose values are in memory too.
    void DropStored();
    // Takes the number at index i out of the x87 registers, the others in
    // their order, into its parameter's memory where store.
    void Remove(std::size_t i, bool store);
    //@}

    // Numbers
    //@{
    // The top n entries as numbers, in their order.
    bool AsNumbers(std::size_t n) { return FSize >= n && AsNumbersFrom(FSize - n); }
    // The entries from index from up as numbers.
    bool AsNumbersFrom(std::size_t from);
    // After a call: every entry a number in the registers again.
    void Reloaded();
    //@}

    // The truth values' registers: no step's scratch, not saved across a call.
    //@{
    bool Allocate(TGp& reg);
    void Free(TGp reg);
    //@}

    // Signs of the entries' imaginary zeros, where the code computes them
    //@{
    // The entry at index i takes the sign in a register (0 or 1).
    void SetSign(std::size_t i, TGp reg);
    // The sign of the entry at index i into a register.
    void GetSign(std::size_t i, TGp reg);
    //@}

private:
    void Erase(std::size_t i);

    TEmitter& FEmit;
    TEntry FItems[frame::MaxEntries];
    std::size_t FSize = 0;
    int FNumbers = 0;    // entries in x87 registers
    uint32_t FTaken = 0; // truth registers in use, one bit each
};

} // namespace kv
