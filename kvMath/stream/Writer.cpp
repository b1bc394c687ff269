/*
 * Appends values to the caller's string, low byte first; a tagged value is its tag byte, then data
 * laid down by the untagged writers.
 */
#include "kvMath/stream/Writer.h"

#include "kvMath/stream/Extended.h"
#include "kvMath/stream/ValueTag.h"

#include <algorithm>

namespace kv {

void TWriter::WriteBytes(const void* data, std::size_t count)
{
    FBuffer.append(static_cast<const char*>(data), count);
}

void TWriter::WriteUInt16(uint16_t v)
{
    WriteByte(static_cast<uint8_t>(v));
    WriteByte(static_cast<uint8_t>(v >> 8));
}

void TWriter::WriteUInt32(uint32_t v)
{
    // Low half first, so 0x12345678 is stored as 78 56 34 12.
    WriteUInt16(static_cast<uint16_t>(v));
    WriteUInt16(static_cast<uint16_t>(v >> 16));
}

void TWriter::WriteShortString(const std::string& s)
{
    // Capped before the cast to a byte, which would turn a length of 256 into 0.
    const std::size_t length = std::min<std::size_t>(s.size(), 255);
    WriteByte(static_cast<uint8_t>(length));
    WriteBytes(s.data(), length);
}

void TWriter::WriteInteger(int32_t v)
{
    // The ranges are signed: 200 does not fit vaInt8 and becomes tag 3, then C8 00, while -1 is
    // tag 2, then FF.
    if (v >= -128 && v <= 127) {
        WriteByte(vaInt8);
        WriteByte(static_cast<uint8_t>(v));
    } else if (v >= -32768 && v <= 32767) {
        WriteByte(vaInt16);
        WriteUInt16(static_cast<uint16_t>(v));
    } else {
        WriteByte(vaInt32);
        WriteUInt32(static_cast<uint32_t>(v));
    }
}

void TWriter::WriteFloat(long double v)
{
    uint8_t bytes[ExtendedSize];
    EncodeExtended(v, bytes);
    WriteByte(vaExtended);
    WriteBytes(bytes, ExtendedSize);
}

void TWriter::WriteString(const std::string& s)
{
    // Up to 255 the length fits its byte, so WriteShortString cuts nothing here.
    if (s.size() <= 255) {
        WriteByte(vaString);
        WriteShortString(s);
        return;
    }
    WriteByte(vaLString);
    WriteUInt32(static_cast<uint32_t>(s.size()));
    WriteBytes(s.data(), s.size());
}

void TWriter::WriteListBegin() { WriteByte(vaList); }
// The list stores no item count; this tag alone ends it, so each WriteListBegin needs one.
void TWriter::WriteListEnd() { WriteByte(vaNull); }

} // namespace kv
