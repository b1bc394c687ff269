#pragma once

#include <stdexcept>
#include <string>

namespace kv {

// kvmath's exit codes, as its help and manual page state them.
enum TExitCode : int {
    ExitSuccess = 0,
    ExitModelError = 1, // the model is broken, or an equation or the plot raised an error
    ExitUsageError = 2, // a mistake on the command line, or a file that cannot be read or written
    ExitTimeout = 124,  // --timeout ran out (the code timeout(1) gives)
};

// Each exit code and what it means, as the help and the manual page list them.
struct TExitCodeMeaning {
    int Code;
    const char* Meaning;
};
extern const TExitCodeMeaning ExitCodes[4];
// What becomes of a command that Ctrl+C interrupts.
inline constexpr const char* InterruptedMeaning =
    "Interrupted by Ctrl+C, kvmath keeps no partial output file and ends by the signal.";

// What ends a command: main prints "kvmath: " and the message on standard
// error and exits with the code.
class TToolError : public std::runtime_error {
public:
    TToolError(TExitCode code, const std::string& message) : std::runtime_error(message), Code(code) {}
    TExitCode Code;
};

class TUsageError : public TToolError {
public:
    explicit TUsageError(const std::string& message) : TToolError(ExitUsageError, message) {}
};

// A file that cannot be opened, read or written: its name and the system's reason.
class TFileError : public TToolError {
public:
    TFileError(const std::string& name, int error);
};

class TModelError : public TToolError {
public:
    explicit TModelError(const std::string& message) : TToolError(ExitModelError, message) {}
};

// Ctrl+C stopped the command; main ends the process by the signal itself, so
// the shell sees an interrupted program.
class TInterrupted : public std::exception {};

// "kvmath: " and the message on standard error: how every message is shown.
void PrintError(const std::string& message);

// How messages name standard input.
inline constexpr const char* StandardInputName = "<stdin>";

// Throws TFileError once standard output has failed, with the system's reason
// while it is fresh: a long output stops at a full disk or a closed pipe.
void RequireWritten();

// Flushes and closes standard output; a failure (a full disk, a closed pipe)
// throws TFileError. Every command's output is checked so at the end.
void CloseStandardOutput();

} // namespace kv
