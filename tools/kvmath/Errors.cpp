#include "tools/kvmath/Errors.h"

#include <cstring>
#include <iostream>

TFileError::TFileError(const std::string& name, int error)
    : TToolError(ExitUsageError, name + ": " + (error ? std::strerror(error) : "input/output error"))
{
}

void PrintError(const std::string& message) { std::cerr << "kvmath: " << message << '\n'; }
