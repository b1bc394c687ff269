#pragma once

#include "kvMath/component/Component.h"

#include <istream>
#include <ostream>
#include <string>

namespace kv {

// A component stored as the one entry of a 16-bit resource file (type RCDATA,
// entry name: the class name in upper case). Writing a file is the
// application's (its careful writer takes the bytes of WriteComponentRes).
//
// Errors: EFOpenError "Cannot open file <path>"; EReadError "Invalid stream
// format", "Stream read error" or "Error reading <component>.<record>: <why>".
void ReadComponentResFile(const std::string& path, TComponent& component);
// The same from a stream positioned at the start of the resource file.
void ReadComponentRes(std::istream& in, TComponent& component);
// The bytes of the resource file, to a stream.
void WriteComponentRes(std::ostream& out, const TComponent& component);

} // namespace kv
