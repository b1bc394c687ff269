#pragma once

#include <cstdint>
#include <string>

namespace kv {

// Writes the values of a binary component stream into a byte buffer.
class TWriter {
public:
    explicit TWriter(std::string& buffer) : FBuffer(buffer) {}

    void WriteByte(uint8_t b) { FBuffer += static_cast<char>(b); }
    void WriteBytes(const void* data, std::size_t count);
    void WriteUInt16(uint16_t v);
    void WriteUInt32(uint32_t v);
    // A length byte and at most 255 characters; longer text is cut.
    void WriteShortString(const std::string& s);

    // Tagged values
    void WriteInteger(int32_t v); // the smallest integer tag that holds v
    void WriteFloat(long double v);
    void WriteString(const std::string& s); // tag 6 up to 255 characters, tag 12 beyond
    void WriteListBegin();
    void WriteListEnd();

    // A property record: its name, then one tagged value written by the caller.
    void WritePropertyName(const std::string& name) { WriteShortString(name); }

private:
    std::string& FBuffer;
};

} // namespace kv
