#pragma once

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

namespace kv {

// A file that cannot be written: its name and the system's reason.
class EOutputFileError : public std::runtime_error {
public:
    EOutputFileError(const std::string& name, int error);
    int Error() const { return FError; }

private:
    int FError;
};

// How messages name standard output.
inline constexpr const char* StandardOutputName = "<stdout>";

// Whether a name of "-" is standard output (kvmath's convention) or a file.
enum class TDash { File, StandardOutput };

// How the new content waits for its place: in a file without a name (where the
// file system has them), or in a named one beside the target. The named one is
// what file systems without unnamed files get; tests ask for it to try it.
enum class TTemporary { Unnamed, Named };

// The one careful way a file is written: the window's Save and Export and
// kvmath's commands. The target is the file a symbolic link leads to (the
// link stays a link; a dangling link's target is created). The new content
// goes to a temporary file in the target's folder, which replaces the target
// only when complete and flushed to the disk (fsync of the file, and of the
// folder after the rename): a failure, a kill or a power cut leaves the old
// file or the whole new one. An existing file keeps its mode (and its owner
// and group where this user may give them). Refused as cp refuses it, with the
// system's reason, and nothing changed: a file the user may not write
// ("Permission denied"), a folder ("Is a directory"), a missing folder.
// Where the folder takes no new file but the file may be written, the content
// is kept in memory and written over the file when complete (no longer all or
// nothing against a kill during that write). A target that is no regular file
// (a device, a pipe) is written as it comes. Standard output gets the content
// only when complete, so a failed command writes nothing there.
// The unnamed temporary file vanishes with the process however it ends; a
// named one is removed by the destructor and by SIGTERM, SIGHUP, SIGINT and
// SIGPIPE where those would end the process (a handler the process set, such
// as kvmath's Ctrl+C, stays); only SIGKILL can leave it.
class TOutputFile {
public:
    explicit TOutputFile(std::string path, TDash dash = TDash::File, TTemporary temporary = TTemporary::Unnamed);
    // Leaves the target as it was unless committed.
    ~TOutputFile();
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    std::ostream& Stream() { return FStream; }
    // Throws EOutputFileError with the system's reason when a write has failed so far.
    void Check() const;
    // Flushes, checks and puts the content in its place.
    void Commit();

    // The name messages use.
    const std::string& Name() const { return FName; }

private:
    class TBuffer;
    class TTemporaryName;
    enum class TWay { StandardOutput, AsItComes, Unnamed, Named, OverInPlace };

    void OpenTemporary(TTemporary temporary);
    void CommitTemporary();
    void OverwriteInPlace(const std::string& content);
    void KeepModeAndOwner(int fd) const;

    std::string FName;
    std::string FTarget;
    std::string FFolder;
    std::unique_ptr<TTemporaryName> FNamed; // the name of a temporary file, while it has one
    bool FExists = false;
    TWay FWay = TWay::AsItComes;
    int FFd = -1;
    std::unique_ptr<TBuffer> FBuffer;
    std::ostream FStream;
};

// Removes the named temporary files of the output files in progress: for a
// handler or watchdog that ends the process at once (async-signal-safe).
void RemoveTemporaryFiles();

} // namespace kv
