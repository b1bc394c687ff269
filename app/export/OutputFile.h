#pragma once

#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>

namespace kv {

// A file that cannot be written: its name and the system's reason.
class EOutputFileError : public std::runtime_error {
public:
    EOutputFileError(const std::string& name, int error);
};

// How messages name standard output.
inline constexpr const char* StandardOutputName = "<stdout>";

// A file kvmath's commands or the window's export write. "-" is standard
// output. A regular file (or a new one) is written to a temporary file beside it and renamed over it only once
// written whole, so a failed or interrupted command leaves no half-written
// file; what is no regular file (a device, a pipe) is written in place.
class TOutputFile {
public:
    explicit TOutputFile(std::string path);
    // Removes the temporary file unless committed.
    ~TOutputFile();
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    std::ostream& Stream() { return *FStream; }
    // Throws EOutputFileError with the system's reason when a write has failed so far.
    void Check() const;
    // Flushes and closes, checking each, then puts the file in its place.
    void Commit();

    // The name messages use.
    const std::string& Name() const { return FName; }

private:
    std::string FPath;
    std::string FName;
    std::string FTemporary;
    std::ofstream FFile;
    std::ostream* FStream;
};

} // namespace kv
