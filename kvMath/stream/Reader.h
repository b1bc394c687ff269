#pragma once

#include <cstdint>
#include <istream>
#include <string>

namespace kv {

// Reads the values of a binary component stream. Every read is checked against
// what remains of the input: a stream that ends early is "Stream read error",
// and no length read from the stream allocates more than what remains.
class TReader {
public:
    // Reads from the current position of the stream up to its end.
    explicit TReader(std::istream& in);

    uint8_t ReadByte();
    uint8_t PeekByte();
    void ReadBytes(void* data, std::size_t count);
    uint16_t ReadUInt16();
    uint32_t ReadUInt32();
    std::string ReadShortString();

    // Tagged values; a tag that does not fit is "Invalid property value".
    int32_t ReadInteger();
    long double ReadFloat();     // tag 5, or an integer converted to a float
    std::string ReadString();    // tag 6 or 12
    void ReadListBegin();        // tag 1
    bool EndOfList();            // consumes the closing tag 0 when it comes next

private:
    std::string ReadCharacters(uint64_t count);
    int32_t ReadIntegerData(uint8_t tag);

    std::istream& FIn;
    uint64_t FRemaining;
};

} // namespace kv
