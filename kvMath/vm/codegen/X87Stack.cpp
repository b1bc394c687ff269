/*
 * Keeps a model of the x87 registers and of the general registers holding truth values in step
 * with the instructions it emits. An entry's x87 register is not stored but counted from the
 * numbers above it, so each emitted push, pop or exchange needs its matching change here. When
 * registers run short, Evict picks a hidden entry and Remove emits its removal, then Erase closes
 * the gap in the model. Room can therefore move entries, and an index or reference taken before it
 * may no longer fit.
 */
#include "kvMath/vm/codegen/X87Stack.h"

#include <iterator>

namespace kv {

namespace {

// Bit i of FTaken stands for the register at index i here, and the lowest free one is handed out
// first.
const TGp TruthRegisters[frame::TruthRegisterCount] = {x86::R10d, x86::R11d, x86::Esi, x86::Edi};

} // namespace

// The parameter must not be null: visible entries hold null there, so the lowest of them would
// match. The pointer names a slot, which another entry fills once a lower one is erased.
TEntry* TX87Stack::HiddenEntry(const long double* parameter)
{
    for (std::size_t i = 0; i < FSize; ++i) {
        if (FItems[i].Parameter == parameter)
            return &FItems[i];
    }
    return nullptr;
}

std::size_t TX87Stack::Hidden() const
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < FSize; ++i)
        n += FItems[i].Hidden();
    return n;
}

std::size_t TX87Stack::TopVisible() const
{
    std::size_t i = FSize;
    while (i > 0 && FItems[i - 1].Hidden())
        --i;
    return i - 1;
}

// The register is taken before anything is emitted, so a failure leaves both code and model as
// they were.
bool TX87Stack::PushTruth()
{
    TGp reg;
    if (!Allocate(reg))
        return false;
    FEmit.Movzx(reg, x86::Al);
    Push(TEntry{true, reg, 0});
    return true;
}

void TX87Stack::Truncate(std::size_t size)
{
    while (FSize > size)
        Pop();
}

// Going from the top down keeps the number to be dropped in st0. A truth value has no x87
// register, so it costs no instruction.
void TX87Stack::Drop(std::size_t n)
{
    for (; n > 0; --n) {
        const TEntry top = Top();
        Pop();
        if (top.Truth)
            Free(top.Reg);
        else
            FEmit.Fstp(St(0));
    }
}

// Entries given up stay given up even where the result is false.
bool TX87Stack::Room(int values)
{
    while (FNumbers + values > frame::Registers && Evict()) {
    }
    return FNumbers + values <= frame::Registers;
}

bool TX87Stack::RoomForEntry()
{
    while ((FSize >= frame::MaxEntries || FNumbers >= frame::Registers) && Evict()) {
    }
    return FSize < frame::MaxEntries && FNumbers < frame::Registers;
}

// The highest hidden entry whose value nothing reads again (the fewest
// exchanges), or else the lowest, its value stored first.
bool TX87Stack::Evict()
{
    for (std::size_t i = FSize; i > 0; --i) {
        const TEntry& e = FItems[i - 1];
        if (e.Hidden() && e.Callee() && !e.Reused) {
            Remove(i - 1, false);
            return true;
        }
    }
    for (std::size_t i = 0; i < FSize; ++i) {
        const TEntry& e = FItems[i];
        if (e.Hidden()) {
            // The first pass took each callee's value that no later call reads, so here only a
            // copy already in memory spares the store.
            Remove(i, !e.Stored && (!e.Callee() || e.Reused));
            return true;
        }
    }
    return false;
}

// Those above the lowest of the n go.
bool TX87Stack::Expose(std::size_t n)
{
    // With visible A, hidden H and visible B from the bottom, n = 2 brings lowest to A's index and
    // H is removed; n = 1 stops at B and H stays. Too few visible entries fail before any code is
    // emitted.
    std::size_t visible = 0, lowest = FSize;
    while (visible < n && lowest > 0)
        visible += !FItems[--lowest].Hidden();
    if (visible < n)
        return false;
    // Downwards, since a removal shifts only the entries above it.
    for (std::size_t i = FSize; i > lowest; --i) {
        const TEntry& e = FItems[i - 1];
        if (e.Hidden())
            Remove(i - 1, e.Reused && !e.Stored);
    }
    return true;
}

void TX87Stack::DropStored()
{
    for (std::size_t i = FSize; i > 0; --i) {
        if (FItems[i - 1].Hidden() && FItems[i - 1].Stored)
            Remove(i - 1, false);
    }
}

void TX87Stack::DropHidden()
{
    for (std::size_t i = FSize; i > 0; --i) {
        if (FItems[i - 1].Hidden())
            Remove(i - 1, false);
    }
}

// The number comes to the top and is popped, and the values that were above
// it are turned back.
void TX87Stack::Remove(std::size_t i, bool store)
{
    const uint32_t above = Register(i);
    if (store) {
        if (above > 0)
            FEmit.Fxch(St(above));
        FEmit.MovAddress(x86::Rax, FItems[i].Parameter);
        FEmit.Fstp(Tword(x86::Rax));
    } else {
        // Fstp copies st0 over the unwanted number and then pops, which leaves the same order as
        // the exchange and store above.
        FEmit.Fstp(St(above));
    }
    // With a, b, c above the number, a on top, the pop leaves b, c, a. Fxch st(1) gives c, b, a
    // and fxch st(2) gives a, b, c again.
    for (uint32_t k = 1; k < above; ++k)
        FEmit.Fxch(St(k));
    if (store && FItems[i].Callee())
        *FItems[i].CalleeStored = true;
    // Upwards, so that each slot has been copied down before the next sign overwrites it. Eax is
    // lost on the way.
    for (std::size_t k = i + 1; k < FSize; ++k) { // the signs in the frame move down with their values
        if (FItems[k].Sign == Dynamic) {
            FEmit.Mov(x86::Eax, frame::SignAt(k));
            FEmit.Mov(frame::SignAt(k - 1), x86::Eax);
        }
    }
    Erase(i);
}

// Changes the model only; the caller has already emitted the code that takes the number out.
void TX87Stack::Erase(std::size_t i)
{
    FNumbers -= !FItems[i].Truth;
    for (std::size_t k = i + 1; k < FSize; ++k)
        FItems[k - 1] = FItems[k];
    --FSize;
}

// A truth value becomes 1 or +0 (as TruthValue gives it) on top, and moves
// under the numbers above it by exchanges; a hidden entry below them may go
// to make room.
bool TX87Stack::AsNumbersFrom(std::size_t from)
{
    // Counted from the top, because a hidden entry removed below changes the indices but not this
    // distance. The index is worked out again after Room for the same reason.
    for (std::size_t fromTop = FSize - from; fromTop > 0; --fromTop) {
        if (!FItems[FSize - fromTop].Truth)
            continue;
        if (!Room(1))
            return false;
        const std::size_t i = FSize - fromTop;
        TEntry& e = FItems[i];
        const uint32_t above = Register(i);
        // Fild reads only memory, so the register goes through the frame.
        FEmit.Mov(frame::Scratch(), e.Reg);
        FEmit.Fild(frame::Scratch());
        // With a, b above the place, the push gives t, a, b; fxch st(2) gives b, a, t and fxch
        // st(1) gives a, b, t.
        for (uint32_t k = above; k > 0; --k)
            FEmit.Fxch(St(k));
        Free(e.Reg);
        e.Truth = false;
        ++FNumbers;
    }
    return true;
}

void TX87Stack::Reloaded()
{
    for (std::size_t i = 0; i < FSize; ++i)
        FItems[i].Truth = false;
    FNumbers = static_cast<int>(FSize);
}

bool TX87Stack::Allocate(TGp& reg)
{
    for (std::size_t i = 0; i < std::size(TruthRegisters); ++i) {
        if (FTaken & (1u << i))
            continue;
        FTaken |= 1u << i;
        reg = TruthRegisters[i];
        return true;
    }
    return false;
}

void TX87Stack::Free(TGp reg)
{
    for (std::size_t i = 0; i < std::size(TruthRegisters); ++i) {
        if (TruthRegisters[i] == reg)
            FTaken &= ~(1u << i);
    }
}

// From here on the frame slot holds the sign, and Remove has to move it whenever the entry's index
// changes.
void TX87Stack::SetSign(std::size_t i, TGp reg)
{
    FEmit.Mov(frame::SignAt(i), reg);
    FItems[i].Sign = Dynamic;
}

void TX87Stack::GetSign(std::size_t i, TGp reg)
{
    if (FItems[i].Sign == Dynamic)
        FEmit.Mov(reg, frame::SignAt(i));
    else
        FEmit.Mov(reg, FItems[i].Sign);
}

} // namespace kv
