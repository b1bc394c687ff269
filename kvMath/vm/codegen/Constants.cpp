/*
 * Collects the constants a routine's code refers to and writes them out as its data. Load and
 * AsOperand pick a form that keeps the value exactly, Data hands out a label for it, and Emit
 * binds those labels, so it must follow the last request.
 */
#include "kvMath/vm/codegen/Constants.h"

#include <cstring>

namespace kv {

TExtendedBits BitsOf(long double v)
{
    TExtendedBits bits;
    std::memcpy(&bits.Mantissa, &v, 8);
    std::memcpy(&bits.SignExponent, reinterpret_cast<const char*>(&v) + 8, 2);
    return bits;
}

bool SameBits(long double a, long double b)
{
    const TExtendedBits x = BitsOf(a), y = BitsOf(b);
    return x.Mantissa == y.Mantissa && x.SignExponent == y.SignExponent;
}

long double Negated(long double v)
{
    // Byte 9 holds the sign in its top bit, so zeros and NaNs flip too.
    char* sign = reinterpret_cast<char*>(&v) + 9;
    *sign = static_cast<char>(*sign ^ 0x80);
    return v;
}

namespace {

// The double whose value the constant has, where there is one: a zero, or a
// normal value whose significand fits in 53 bits.
bool AsDouble(long double v, uint64_t& bits)
{
    const TExtendedBits b = BitsOf(v);
    const uint64_t sign = static_cast<uint64_t>(b.SignExponent >> 15) << 63;
    const int exponent = (b.SignExponent & 0x7FFF) - 16383;
    if (b.Mantissa == 0 && (b.SignExponent & 0x7FFF) == 0) {
        bits = sign;
        return true;
    }
    // Infinities, NaNs and values below the double's normal range fail here and stay 10 bytes
    // wide.
    if (!(b.Mantissa >> 63) || exponent < -1022 || exponent > 1023 || (b.Mantissa & 0x7FF) != 0)
        return false;
    // The leading 1 becomes implicit: 1.5, mantissa 0xC000000000000000 and exponent 0, gives
    // 0x3FF8000000000000.
    bits = sign | static_cast<uint64_t>(exponent + 1023) << 52 | ((b.Mantissa >> 11) & ((uint64_t{1} << 52) - 1));
    return true;
}

} // namespace

void TConstantPool::Load(long double value)
{
    uint64_t bits;
    // -0 differs in its bits, so it is loaded from the data and keeps its sign.
    if (SameBits(value, 0.0L))
        FEmit.Fldz();
    else if (SameBits(value, 1.0L))
        FEmit.Fld1();
    else
        FEmit.Fld(Data(value, AsDouble(value, bits) ? 8 : 10));
}

bool TConstantPool::AsOperand(long double value, TMem& operand)
{
    uint64_t bits;
    if (!AsDouble(value, bits))
        return false;
    operand = Data(value, 8);
    return true;
}

TMem TConstantPool::Extended(long double value) { return Data(value, 10); }

TMem TConstantPool::Data(long double value, uint8_t bytes)
{
    for (const TConstant& c : FConstants) {
        // The width counts too: one value may be stored both ways.
        if (c.Bytes == bytes && SameBits(c.Value, value))
            return {{}, 0, bytes, c.At};
    }
    FConstants.push_back({value, bytes, FEmit.NewLabel()});
    return {{}, 0, bytes, FConstants.back().At};
}

// The extended values first, each 16-aligned, then the doubles, 8-aligned.
void TConstantPool::Emit()
{
    for (const TConstant& c : FConstants) {
        if (c.Bytes != 10)
            continue;
        FEmit.AlignData(16);
        FEmit.Bind(c.At);
        FEmit.Embed(&c.Value, 10);
    }
    FEmit.AlignData(8);
    for (const TConstant& c : FConstants) {
        if (c.Bytes != 8)
            continue;
        uint64_t bits = 0;
        // Cannot fail: 8 bytes are asked for only after AsDouble accepted the value.
        AsDouble(c.Value, bits);
        FEmit.Bind(c.At);
        FEmit.Embed(&bits, 8);
    }
}

} // namespace kv
