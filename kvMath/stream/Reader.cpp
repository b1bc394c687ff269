/*
 * Reads tagged, little-endian values from a stream. Every read passes through ReadBytes, which
 * keeps FRemaining, the count of bytes left, in step with the stream. Typed reads consume a tag
 * byte first and then the data it announces, so after an error the position may lie inside a
 * value.
 */
#include "kvMath/stream/Reader.h"

#include "kvMath/stream/Extended.h"
#include "kvMath/stream/StreamErrors.h"
#include "kvMath/stream/ValueTag.h"

namespace kv {

// Measures the stream by seeking to its end and back. If the positions cannot be had, FRemaining
// stays 0 and the first read of any byte fails.
TReader::TReader(std::istream& in) : FIn(in), FRemaining(0)
{
    const std::istream::pos_type here = in.tellg();
    in.seekg(0, std::ios::end);
    const std::istream::pos_type end = in.tellg();
    in.seekg(here);
    if (here >= 0 && end >= here)
        FRemaining = static_cast<uint64_t>(end - here);
}

void TReader::ReadBytes(void* data, std::size_t count)
{
    if (count > FRemaining || !FIn.read(static_cast<char*>(data), static_cast<std::streamsize>(count)))
        StreamReadError();
    FRemaining -= count;
}

uint8_t TReader::ReadByte()
{
    uint8_t b;
    ReadBytes(&b, 1);
    return b;
}

uint8_t TReader::PeekByte()
{
    if (FRemaining == 0)
        StreamReadError();
    const int c = FIn.peek();
    if (c == std::char_traits<char>::eof())
        StreamReadError();
    return static_cast<uint8_t>(c);
}

uint16_t TReader::ReadUInt16()
{
    uint8_t b[2];
    ReadBytes(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t TReader::ReadUInt32()
{
    // The low half is read in a statement of its own, since C++ does not fix the order in which
    // the operands of | are evaluated.
    const uint32_t low = ReadUInt16();
    return low | (static_cast<uint32_t>(ReadUInt16()) << 16);
}

std::string TReader::ReadCharacters(uint64_t count)
{
    // The count may come straight from the data, up to 4294967295 for a long string, so it is
    // checked before memory is allocated for it.
    if (count > FRemaining)
        StreamReadError();
    std::string s(static_cast<std::size_t>(count), '\0');
    ReadBytes(s.data(), s.size());
    return s;
}

std::string TReader::ReadShortString() { return ReadCharacters(ReadByte()); }

// Takes a tag the caller has already consumed. The signed casts extend the sign, so an 8-bit 0xFF
// gives -1.
int32_t TReader::ReadIntegerData(uint8_t tag)
{
    switch (tag) {
    case vaInt8:
        return static_cast<int8_t>(ReadByte());
    case vaInt16:
        return static_cast<int16_t>(ReadUInt16());
    case vaInt32:
        return static_cast<int32_t>(ReadUInt32());
    default:
        InvalidPropertyValue();
    }
}

int32_t TReader::ReadInteger() { return ReadIntegerData(ReadByte()); }

long double TReader::ReadFloat()
{
    const uint8_t tag = ReadByte();
    // A float may also be stored as an integer, so any other tag is tried as one.
    if (tag != vaExtended)
        return ReadIntegerData(tag);
    uint8_t bytes[ExtendedSize];
    ReadBytes(bytes, ExtendedSize);
    return DecodeExtended(bytes);
}

std::string TReader::ReadString()
{
    switch (ReadByte()) {
    case vaString:
        return ReadShortString();
    case vaLString:
        return ReadCharacters(ReadUInt32());
    default:
        InvalidPropertyValue();
    }
}

void TReader::ReadListBegin()
{
    if (ReadByte() != vaList)
        InvalidPropertyValue();
}

bool TReader::EndOfList()
{
    // Only peeks, so that when the list goes on, the next value's tag is still there to be read.
    if (PeekByte() != vaNull)
        return false;
    ReadByte();
    return true;
}

} // namespace kv
