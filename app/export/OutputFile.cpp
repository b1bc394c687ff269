/*
 * Writes an output so that an existing regular file keeps its old content until the new one is
 * complete. The constructor opens a temporary beside the target, Commit closes it and renames it
 * over the target, and the destructor removes it when Commit was not reached. Standard output and
 * targets such as devices are written directly.
 */
#include "app/export/OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

// A regular file or none yet: what is safely replaced by a rename.
bool Replaceable(const std::string& path)
{
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return errno == ENOENT;
    return S_ISREG(status.st_mode);
}

// mkstemp's file is private; the finished file gets what a plain open would
// give it: read and write for all, less the user's mask.
void GrantUsualMode(int fd)
{
    // umask can only be read by setting it, so it is put back at once. A mask of 022 gives the
    // file mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
}

std::string MakeTemporary(const std::string& path)
{
    // In the target's own directory, because a rename cannot cross file systems.
    std::string name = path + ".XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        throw EOutputFileError(path, errno);
    GrantUsualMode(fd);
    ::close(fd);
    return name;
}

} // namespace

EOutputFileError::EOutputFileError(const std::string& name, int error)
    : std::runtime_error(name + ": " + (error ? std::strerror(error) : "input/output error"))
{
}

TOutputFile::TOutputFile(std::string path) : FPath(std::move(path)), FName(FPath), FStream(&std::cout)
{
    if (FPath == "-") {
        FName = StandardOutputName;
        return;
    }
    if (Replaceable(FPath))
        FTemporary = MakeTemporary(FPath);
    // Cleared so that a failure that sets no errno is reported as an input/output error, not with
    // a stale cause.
    errno = 0;
    FFile.open(FTemporary.empty() ? FPath : FTemporary, std::ios::binary | std::ios::trunc);
    if (!FFile) {
        const int error = errno;
        if (!FTemporary.empty())
            std::remove(FTemporary.c_str());
        throw EOutputFileError(FPath, error);
    }
    FStream = &FFile;
}

TOutputFile::~TOutputFile()
{
    if (!FTemporary.empty())
        std::remove(FTemporary.c_str());
}

void TOutputFile::Check() const
{
    if (!*FStream)
        throw EOutputFileError(FName, errno);
}

void TOutputFile::Commit()
{
    FStream->flush();
    Check();
    if (FStream == &std::cout) {
        if (std::fflush(stdout) != 0)
            throw EOutputFileError(FName, errno);
        return;
    }
    errno = 0;
    // Closing writes what is still buffered and can fail, so it comes before the rename.
    FFile.close();
    if (FFile.fail())
        throw EOutputFileError(FName, errno);
    if (FTemporary.empty())
        return;
    if (std::rename(FTemporary.c_str(), FPath.c_str()) != 0)
        throw EOutputFileError(FPath, errno);
    FTemporary.clear();
}

} // namespace kv
