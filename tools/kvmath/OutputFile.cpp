/*
 * Writes an output file so that a regular file at the path is replaced whole or left as it was.
 * The constructor opens a temporary, the caller writes to the stream, and Commit renames it into
 * place; without Commit the destructor deletes it. Standard output, for the path "-", and devices
 * or pipes are written directly.
 */
#include "tools/kvmath/OutputFile.h"

#include "tools/kvmath/Errors.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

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
    // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives mode
    // 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
}

std::string MakeTemporary(const std::string& path)
{
    // Placed beside the target, because a rename works only within one file system.
    std::string name = path + ".XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        throw TFileError(path, errno);
    GrantUsualMode(fd);
    ::close(fd);
    return name;
}

} // namespace

TOutputFile::TOutputFile(std::string path) : FPath(std::move(path)), FName(FPath), FStream(&std::cout)
{
    if (FPath == "-") {
        FName = StandardOutputName;
        return;
    }
    if (Replaceable(FPath))
        FTemporary = MakeTemporary(FPath);
    errno = 0;
    FFile.open(FTemporary.empty() ? FPath : FTemporary, std::ios::binary | std::ios::trunc);
    if (!FFile) {
        // Saved before remove can change errno. The destructor does not run when a constructor
        // throws, so the temporary is deleted here.
        const int error = errno;
        if (!FTemporary.empty())
            std::remove(FTemporary.c_str());
        throw TFileError(FPath, error);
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
        throw TFileError(FName, errno);
}

void TOutputFile::Commit()
{
    FStream->flush();
    Check();
    if (FStream == &std::cout) {
        if (std::fflush(stdout) != 0)
            throw TFileError(FName, errno);
        return;
    }
    errno = 0;
    // Closing can be the first step to report a failed write, so it is checked before the rename
    // replaces the old file.
    FFile.close();
    if (FFile.fail())
        throw TFileError(FName, errno);
    if (FTemporary.empty())
        return;
    if (std::rename(FTemporary.c_str(), FPath.c_str()) != 0)
        throw TFileError(FPath, errno);
    // Tells the destructor that nothing is left to delete.
    FTemporary.clear();
}

void CloseStandardOutput()
{
    errno = 0;
    std::cout.flush();
    const bool failed = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout);
    const int error = errno;
    if (std::fclose(stdout) != 0 || failed)
        throw TFileError(StandardOutputName, failed ? error : errno);
}
