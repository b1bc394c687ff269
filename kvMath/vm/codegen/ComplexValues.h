#pragma once

// The values of a complex program's stack as its code is generated. Each of a
// value's two parts is where the code last put it: in an x87 register, a
// constant of the program (a literal's part, in the code's own data), memory
// the program reads (a host's value, a constant, a parameter) or the frame,
// where values wait across a call. The x87 register stack is modelled by ids,
// so that a part's register is found as st(i) however the others moved.
#include <cstdint>
#include <utility>

namespace kv {

struct TPart {
    enum class TKind : uint8_t { Register, Constant, Memory, Frame };
    TKind Kind = TKind::Constant;
    int Id = 0;                           // Register: its id in TX87Registers
    long double Value = 0.0L;             // Constant
    const long double* Address = nullptr; // Memory
    bool Stable = false;                  // Memory: a host's value or a constant, which no step writes
    int32_t Offset = 0;                   // Frame: from rsp

    bool In(TKind kind) const { return Kind == kind; }
};

inline TPart RegisterPart(int id)
{
    TPart p;
    p.Kind = TPart::TKind::Register;
    p.Id = id;
    return p;
}

inline TPart ConstantPart(long double value)
{
    TPart p;
    p.Kind = TPart::TKind::Constant;
    p.Value = value;
    return p;
}

inline TPart MemoryPart(const long double* address, bool stable)
{
    TPart p;
    p.Kind = TPart::TKind::Memory;
    p.Address = address;
    p.Stable = stable;
    return p;
}

inline TPart FramePart(int32_t offset)
{
    TPart p;
    p.Kind = TPart::TKind::Frame;
    p.Offset = offset;
    return p;
}

struct TComplexValue {
    TPart Re;
    TPart Im;
};

// The x87 register stack: the ids of the registers in use, bottom first,
// after each instruction the code emits.
class TX87Registers {
public:
    static constexpr int Count = 8;

    int Size() const { return FSize; }
    int Free() const { return Count - FSize; }
    bool Empty() const { return FSize == 0; }
    // st(i) of the register with that id, which is in use.
    uint32_t St(int id) const
    {
        for (int i = FSize - 1; i >= 0; --i) {
            if (FIds[i] == id)
                return static_cast<uint32_t>(FSize - 1 - i);
        }
        return Count; // not in use: an operand no instruction takes
    }
    int At(uint32_t st) const { return FIds[FSize - 1 - static_cast<int>(st)]; }

    // A value pushed: the new top's id. Past the eighth register the code
    // would be wrong: it is then refused (Overflowed).
    int Pushed()
    {
        if (FSize == Count) {
            FOverflowed = true;
            return 0;
        }
        FIds[FSize++] = ++FLastId;
        return FLastId;
    }
    bool Overflowed() const { return FOverflowed; }
    void Popped() { --FSize; }
    void Exchanged(uint32_t st) { std::swap(FIds[FSize - 1], FIds[FSize - 1 - static_cast<int>(st)]); }
    // fstp st(i): st(i) takes the top's value, which is popped.
    void StoredInto(uint32_t st)
    {
        FIds[FSize - 1 - static_cast<int>(st)] = FIds[FSize - 1];
        --FSize;
    }

private:
    int FIds[Count] = {};
    int FSize = 0;
    int FLastId = 0;
    bool FOverflowed = false;
};

} // namespace kv
