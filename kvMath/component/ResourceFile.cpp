/*
 * Stores a component as a single resource entry and reads it back. Writing builds the whole image
 * in memory, because the body's size stands before the body and is known only once WriteComponent
 * has run. Reading steps over the header, then hands the same reader, now at the body, to
 * ReadComponent.
 */
#include "kvMath/component/ResourceFile.h"

#include "kvMath/component/Component.h"
#include "kvMath/component/ComponentStream.h"
#include "kvMath/stream/Reader.h"
#include "kvMath/stream/StreamErrors.h"
#include "kvMath/stream/Writer.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace kv {

namespace {

constexpr uint8_t TypeIsNumber = 0xFF;
constexpr uint16_t RcData = 10;
constexpr uint16_t MemoryFlags = 0x1030;
constexpr std::size_t MaxEntryName = 63;

std::string EntryName(const TComponent& component)
{
    std::string name = component.ClassName();
    // Cut to the length ReadResourceHeader accepts, so a longer class name still gives an entry
    // that reads back.
    name.resize(std::min(name.size(), MaxEntryName));
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::string ResourceImage(const TComponent& component)
{
    std::string image;
    TWriter writer(image);
    writer.WriteByte(TypeIsNumber);
    writer.WriteUInt16(RcData);
    const std::string name = EntryName(component);
    writer.WriteBytes(name.c_str(), name.size() + 1);
    writer.WriteUInt16(MemoryFlags);
    const std::size_t sizeAt = image.size();
    writer.WriteUInt32(0);
    const std::size_t headerSize = image.size();
    WriteComponent(writer, component);
    const auto bodySize = static_cast<uint32_t>(image.size() - headerSize);
    // Fills in the size reserved at sizeAt, low byte first whatever the host's byte order: a body
    // of 300 bytes (0x12C) gives 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        image[sizeAt + static_cast<std::size_t>(i)] = static_cast<char>(bodySize >> (8 * i));
    return image;
}

// The header's entry name and sizes are not checked: reading goes on after them.
void ReadResourceHeader(TReader& reader)
{
    if (reader.ReadByte() != TypeIsNumber || reader.ReadUInt16() != RcData)
        InvalidStreamFormat();
    std::size_t length = 0;
    // Up to 63 characters may precede the terminating zero; a 64th is refused.
    while (reader.ReadByte() != 0) {
        if (++length > MaxEntryName)
            InvalidStreamFormat();
    }
    uint8_t flagsAndSize[6];
    reader.ReadBytes(flagsAndSize, sizeof flagsAndSize);
}

} // namespace

void ReadComponentResFile(const std::string& path, TComponent& component)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw EFOpenError("Cannot open file " + path);
    ReadComponentRes(in, component);
}

void WriteComponentRes(std::ostream& out, const TComponent& component)
{
    const std::string image = ResourceImage(component);
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
}

void ReadComponentRes(std::istream& in, TComponent& component)
{
    TReader reader(in);
    try {
        ReadResourceHeader(reader);
    } catch (const EReadError&) {
        // A header cut short counts as a bad format; errors from the body, read outside the try,
        // pass through unchanged.
        InvalidStreamFormat();
    }
    ReadComponent(reader, component);
}

} // namespace kv
