#include "kvMath/component/ResourceFile.h"

#include "kvMath/component/Component.h"
#include "kvMath/component/ComponentStream.h"
#include "kvMath/stream/Reader.h"
#include "kvMath/stream/StreamErrors.h"
#include "kvMath/stream/Writer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

constexpr uint8_t TypeIsNumber = 0xFF;
constexpr uint16_t RcData = 10;
constexpr uint16_t MemoryFlags = 0x1030;
constexpr std::size_t MaxEntryName = 63;

std::string EntryName(const TComponent& component)
{
    std::string name = component.ClassName();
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
    for (int i = 0; i < 4; ++i)
        image[sizeAt + static_cast<std::size_t>(i)] = static_cast<char>(bodySize >> (8 * i));
    return image;
}

// The mode a new file would get, or the mode of the file being replaced.
mode_t FileMode(const std::string& path)
{
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool WriteWhole(int fd, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return ::fsync(fd) == 0;
}

// The file a save replaces: a symbolic link is followed to its final target
// (which need not exist yet), so that the link stays a link and its target gets
// the new content. Empty for a chain of links that does not end.
std::string SaveTarget(const std::string& path)
{
    namespace fs = std::filesystem;
    fs::path target = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(target, error)))
            return target.string();
        const fs::path next = fs::read_symlink(target, error);
        if (error)
            return "";
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return "";
}

enum class TReplace { Done, FolderRefused, Failed };

// Writes the whole image beside the target, then renames it over the target,
// so a failure never leaves a half-written file, nor a temporary one.
TReplace ReplaceFile(const std::string& target, const std::string& image)
{
    std::string temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return errno == EACCES || errno == EPERM || errno == EROFS ? TReplace::FolderRefused : TReplace::Failed;
    const bool written = ::fchmod(fd, FileMode(target)) == 0 && WriteWhole(fd, image);
    const bool closed = ::close(fd) == 0;
    if (written && closed && std::rename(temporary.c_str(), target.c_str()) == 0)
        return TReplace::Done;
    std::remove(temporary.c_str());
    return TReplace::Failed;
}

// Whether this process (by its effective user) may write the file.
bool Writable(const std::string& target) { return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0; }

// A file that exists and may not be written: replacing it through its folder
// would go behind its mode's back.
bool ReadOnly(const std::string& target) { return ::access(target.c_str(), F_OK) == 0 && !Writable(target); }

// For a folder that takes no new file while the file itself may be written:
// the image is complete before the file is truncated.
bool OverwriteFile(const std::string& target, const std::string& image)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0)
        return false;
    const bool written = WriteWhole(fd, image);
    return ::close(fd) == 0 && written;
}

// The header's entry name and sizes are not checked: reading goes on after them.
void ReadResourceHeader(TReader& reader)
{
    if (reader.ReadByte() != TypeIsNumber || reader.ReadUInt16() != RcData)
        InvalidStreamFormat();
    std::size_t length = 0;
    while (reader.ReadByte() != 0) {
        if (++length > MaxEntryName)
            InvalidStreamFormat();
    }
    uint8_t flagsAndSize[6];
    reader.ReadBytes(flagsAndSize, sizeof flagsAndSize);
}

} // namespace

void WriteComponentResFile(const std::string& path, const TComponent& component)
{
    const std::string image = ResourceImage(component);
    const std::string target = SaveTarget(path);
    if (target.empty() || std::filesystem::is_directory(target) || ReadOnly(target))
        throw EFCreateError("Cannot create file " + path);
    const TReplace replaced = ReplaceFile(target, image);
    if (replaced == TReplace::Done)
        return;
    if (!(replaced == TReplace::FolderRefused && Writable(target) && OverwriteFile(target, image)))
        throw EFCreateError("Cannot create file " + path);
}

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
        InvalidStreamFormat();
    }
    ReadComponent(reader, component);
}

} // namespace kv
