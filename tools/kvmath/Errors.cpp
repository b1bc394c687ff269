/*
 * Turns failures into messages and exit codes, and checks standard output for them: RequireWritten
 * while a command is still printing, CloseStandardOutput at its end, after which nothing more can
 * be printed.
 */
#include "tools/kvmath/Errors.h"

#include "app/file/OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace kv {

const TExitCodeMeaning ExitCodes[4] = {
    {ExitSuccess, "success"},
    {ExitModelError, "the model is broken, or an equation, a table's cell or the plot raised an error"},
    {ExitUsageError, "a usage error, or a file that cannot be read or written (output is checked when it is closed)"},
    {ExitTimeout, "the time limit of --timeout ran out"},
};

TFileError::TFileError(const std::string& name, int error)
    : TToolError(ExitUsageError, name + ": " + (error ? std::strerror(error) : "input/output error"))
{
}

void PrintError(const std::string& message) { std::cerr << "kvmath: " << message << '\n'; }

void RequireWritten()
{
    if (!std::cout)
        throw TFileError(StandardOutputName, errno);
}

void CloseStandardOutput()
{
    // Cleared so that an error left by some earlier call is not given as the reason.
    errno = 0;
    std::cout.flush();
    const bool failed = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout);
    // Saved before fclose, which may change errno; fclose's own reason counts only if the flush
    // succeeded.
    const int error = errno;
    if (std::fclose(stdout) != 0 || failed)
        throw TFileError(StandardOutputName, failed ? error : errno);
}

} // namespace kv
