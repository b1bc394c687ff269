#include "app/file/OutputFile.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The named temporary files in progress, for a signal handler to remove: a
// slot is filled before its file is created and emptied after it is gone.
constexpr std::size_t Slots = 8;
struct TSlot {
    std::atomic<bool> Used{false};
    char Path[PATH_MAX] = {};
};
std::array<TSlot, Slots> Temporaries;

// The signals that end a process by default, which a temporary file must not outlive.
constexpr std::array<int, 4> EndingSignals = {SIGTERM, SIGHUP, SIGINT, SIGPIPE};

void RemoveAndEnd(int signal)
{
    RemoveTemporaryFiles();
    // SA_RESETHAND put the default action back: the process ends by the signal,
    // as its parent expects, once the handler returns.
    ::raise(signal);
}

// The handlers are in place while a slot is used: installed for a signal only
// where its action is the default, so that an ignored signal stays ignored
// and a handler of the program's own stays.
std::atomic<int> HandlerUsers{0};

// Puts the handler where a signal's action is the default, or the default
// back where the action is still the handler.
void SetHandlers(bool install)
{
    for (const int signal : EndingSignals) {
        struct sigaction current {};
        ::sigaction(signal, nullptr, &current);
        const bool ours = current.sa_handler == RemoveAndEnd;
        const bool unset = current.sa_handler == SIG_DFL && !(current.sa_flags & SA_SIGINFO);
        if (install ? !unset : !ours)
            continue;
        struct sigaction action {};
        action.sa_handler = install ? RemoveAndEnd : SIG_DFL;
        action.sa_flags = install ? SA_RESETHAND : 0;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

void InstallHandlers()
{
    if (HandlerUsers.fetch_add(1) == 0)
        SetHandlers(true);
}

void RestoreHandlers()
{
    if (HandlerUsers.fetch_sub(1) == 1)
        SetHandlers(false);
}

// A name beside the target that no file has yet: target.XXXXXX.
std::string CandidateName(const std::string& target)
{
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6] = {};
    if (::getrandom(random, sizeof random, 0) != sizeof random) {
        const auto fallback = static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(std::clock());
        std::memcpy(random, &fallback, std::min(sizeof random, sizeof fallback));
    }
    std::string name = target + '.';
    for (const unsigned char r : random)
        name += Letters[r % (sizeof Letters - 1)];
    return name;
}

} // namespace

// A temporary name registered for the signal handlers while it lives; the
// file made under it is removed with it unless Keep() was called.
class TOutputFile::TTemporaryName {
public:
    explicit TTemporaryName(const std::string& target)
    {
        InstallHandlers();
        for (TSlot& slot : Temporaries) {
            bool expected = false;
            if (!slot.Used.load() && target.size() + 8 < PATH_MAX && slot.Used.compare_exchange_strong(expected, true)) {
                FSlot = &slot;
                break;
            }
        }
        Rename(target);
    }
    ~TTemporaryName()
    {
        if (!FKept)
            ::unlink(FName.c_str());
        Release();
        RestoreHandlers();
    }
    TTemporaryName(const TTemporaryName&) = delete;
    TTemporaryName& operator=(const TTemporaryName&) = delete;

    const std::string& Name() const { return FName; }
    // Another name, after the last one was taken by another file.
    void Rename(const std::string& target)
    {
        FName = CandidateName(target);
        if (!FSlot)
            return;
        // The handler reads a slot only while it is used: empty it first.
        FSlot->Used.store(false);
        std::memcpy(FSlot->Path, FName.c_str(), FName.size() + 1);
        FSlot->Used.store(true);
    }
    // The file under the name has been renamed into place: nothing to remove.
    void Keep()
    {
        FKept = true;
        Release();
    }

private:
    void Release()
    {
        if (FSlot)
            FSlot->Used.store(false);
        FSlot = nullptr;
    }

    TSlot* FSlot = nullptr;
    std::string FName;
    bool FKept = false;
};

namespace {

// The file a save writes: a symbolic link is followed to the end of its chain,
// which need not exist yet, so that the link stays a link.
std::string FinalTarget(const std::string& path)
{
    namespace fs = std::filesystem;
    fs::path target = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(target, error)))
            return target.string();
        const fs::path next = fs::read_symlink(target, error);
        if (error)
            throw EOutputFileError(path, error.value());
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    throw EOutputFileError(path, ELOOP);
}

std::string FolderOf(const std::string& target)
{
    const std::filesystem::path folder = std::filesystem::path(target).parent_path();
    return folder.empty() ? "." : folder.string();
}

// An unnamed file is linked into place through its descriptor's name in /proc.
bool UnnamedFilesCanBeLinked()
{
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

// What tells that a folder's file system has no unnamed files.
bool NoUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// What tells that a folder takes no new file.
bool FolderRefuses(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// The rename is on the disk once the folder is; a file system that cannot
// sync a folder loses nothing that the rename had not already risked.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

void RemoveTemporaryFiles()
{
    for (TSlot& slot : Temporaries) {
        if (slot.Used.load())
            ::unlink(slot.Path);
    }
}

EOutputFileError::EOutputFileError(const std::string& name, int error)
    : std::runtime_error(name + ": " + (error ? std::strerror(error) : "input/output error")), FError(error)
{
}

// A stream's bytes into a descriptor, or kept in memory when there is none;
// a failed write keeps the system's reason.
class TOutputFile::TBuffer : public std::streambuf {
public:
    explicit TBuffer(int fd) : FFd(fd) { Reset(); }

    int Error() const { return FError; }
    const std::string& Memory() const { return FMemory; }

protected:
    int_type overflow(int_type c) override
    {
        if (!Drain())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return Drain() ? 0 : -1; }

private:
    void Reset() { setp(FSpace.data(), FSpace.data() + FSpace.size()); }
    bool Drain()
    {
        const auto size = static_cast<std::size_t>(pptr() - pbase());
        if (FError)
            return false;
        if (FFd < 0)
            FMemory.append(pbase(), size);
        else if (!WriteAll(FFd, pbase(), size))
            FError = errno ? errno : EIO;
        Reset();
        return FError == 0;
    }

    int FFd;
    int FError = 0;
    std::string FMemory;
    std::array<char, 1 << 16> FSpace;
};

TOutputFile::TOutputFile(std::string path, TDash dash, TTemporary temporary) : FName(std::move(path)), FStream(nullptr)
{
    if (dash == TDash::StandardOutput && FName == "-") {
        FName = StandardOutputName;
        FWay = TWay::StandardOutput;
    } else {
        struct stat status {};
        const bool exists = ::stat(FName.c_str(), &status) == 0;
        if (!exists && errno != ENOENT)
            throw EOutputFileError(FName, errno);
        if (exists && S_ISDIR(status.st_mode))
            throw EOutputFileError(FName, EISDIR);
        if (exists && !S_ISREG(status.st_mode)) {
            FFd = ::open(FName.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
            if (FFd < 0)
                throw EOutputFileError(FName, errno);
        } else {
            FTarget = FinalTarget(FName);
            FFolder = FolderOf(FTarget);
            FExists = ::access(FTarget.c_str(), F_OK) == 0;
            if (FExists && ::faccessat(AT_FDCWD, FTarget.c_str(), W_OK, AT_EACCESS) != 0)
                throw EOutputFileError(FName, errno);
            OpenTemporary(temporary);
        }
    }
    FBuffer = std::make_unique<TBuffer>(FWay == TWay::StandardOutput || FWay == TWay::OverInPlace ? -1 : FFd);
    FStream.rdbuf(FBuffer.get());
}

void TOutputFile::OpenTemporary(TTemporary temporary)
{
    int error = 0;
    if (temporary == TTemporary::Unnamed && UnnamedFilesCanBeLinked()) {
        FFd = ::open(FFolder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (FFd >= 0) {
            FWay = TWay::Unnamed;
            KeepModeAndOwner(FFd);
            return;
        }
        error = errno;
    }
    if (temporary == TTemporary::Named || NoUnnamedFiles(error) || !UnnamedFilesCanBeLinked()) {
        auto name = std::make_unique<TTemporaryName>(FTarget);
        for (int tries = 0; tries < 100; ++tries) {
            FFd = ::open(name->Name().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (FFd >= 0 || errno != EEXIST)
                break;
            name->Rename(FTarget);
        }
        error = errno;
        if (FFd >= 0) {
            FWay = TWay::Named;
            FNamed = std::move(name);
            KeepModeAndOwner(FFd);
            return;
        }
        name->Keep(); // nothing was made under it
    }
    if (!(FolderRefuses(error) && FExists))
        throw EOutputFileError(FName, error);
    // The folder takes no new file, the file may be written: over it, once the
    // content is complete in memory.
    FFd = ::open(FTarget.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (FFd < 0)
        throw EOutputFileError(FName, errno);
    FWay = TWay::OverInPlace;
}

// The new file stands for the old one: its mode, and its owner and group where
// this user may give them (a group of the user's own, at least).
void TOutputFile::KeepModeAndOwner(int fd) const
{
    struct stat old {};
    if (!FExists || ::stat(FTarget.c_str(), &old) != 0)
        return;
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // neither is this user's to give: the file is the user's own
    }
    ::fchmod(fd, old.st_mode & 07777); // after the owner, whose change clears set-user-ID bits
}

TOutputFile::~TOutputFile()
{
    if (FFd >= 0)
        ::close(FFd);
}

void TOutputFile::Check() const
{
    if (!FStream)
        throw EOutputFileError(FName, FBuffer->Error() ? FBuffer->Error() : EIO);
}

void TOutputFile::Commit()
{
    FStream.flush();
    Check();
    const std::string& memory = FBuffer->Memory();
    switch (FWay) {
    case TWay::StandardOutput:
        std::cout.write(memory.data(), static_cast<std::streamsize>(memory.size()));
        std::cout.flush();
        if (!std::cout || std::fflush(stdout) != 0)
            throw EOutputFileError(FName, errno);
        return;
    case TWay::OverInPlace:
        OverwriteInPlace(memory);
        break;
    case TWay::Unnamed:
    case TWay::Named:
        if (::fsync(FFd) != 0)
            throw EOutputFileError(FName, errno);
        CommitTemporary();
        break;
    case TWay::AsItComes:
        break;
    }
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0)
        throw EOutputFileError(FName, errno);
}

// The disk space is reserved first, where the file system can, so that a full
// disk is told before the old content is touched.
void TOutputFile::OverwriteInPlace(const std::string& content)
{
    const auto size = static_cast<off_t>(content.size());
    if (size > 0 && ::fallocate(FFd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP)
        throw EOutputFileError(FName, errno);
    if (::lseek(FFd, 0, SEEK_SET) != 0 || !WriteAll(FFd, content.data(), content.size()) ||
        ::ftruncate(FFd, size) != 0 || ::fsync(FFd) != 0)
        throw EOutputFileError(FName, errno);
}

// The complete file takes the target's name: a new target at once, an old
// one by a rename, which replaces it whole.
void TOutputFile::CommitTemporary()
{
    if (FWay == TWay::Unnamed) {
        const std::string self = "/proc/self/fd/" + std::to_string(FFd);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, FTarget.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            SyncFolder(FFolder);
            return;
        }
        if (errno != EEXIST)
            throw EOutputFileError(FName, errno);
        FNamed = std::make_unique<TTemporaryName>(FTarget);
        while (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, FNamed->Name().c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno != EEXIST) {
                FNamed->Keep();
                throw EOutputFileError(FName, errno);
            }
            FNamed->Rename(FTarget);
        }
    }
    if (std::rename(FNamed->Name().c_str(), FTarget.c_str()) != 0)
        throw EOutputFileError(FName, errno);
    FNamed->Keep();
    SyncFolder(FFolder);
}

} // namespace kv
