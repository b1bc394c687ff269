#pragma once

#include "kvMath/component/Component.h"

#include <istream>
#include <ostream>
#include <string>

namespace kv {

// A component stored as the one entry of a 16-bit resource file (type RCDATA,
// entry name: the class name in upper case).
//
// Writing goes to a temporary file beside the target, which replaces the target
// only once it is complete: a failed save leaves the previous file intact. A
// symbolic link is followed: its final target is replaced, the link stays. In
// a folder that takes no new file, a writable file is overwritten in place once
// the whole content is ready. Errors: EFCreateError "Cannot create file <path>".
void WriteComponentResFile(const std::string& path, const TComponent& component);

// Errors: EFOpenError "Cannot open file <path>"; EReadError "Invalid stream
// format", "Stream read error" or "Error reading <component>.<record>: <why>".
void ReadComponentResFile(const std::string& path, TComponent& component);
// The same from a stream positioned at the start of the resource file.
void ReadComponentRes(std::istream& in, TComponent& component);
// The bytes of the resource file, to a stream.
void WriteComponentRes(std::ostream& out, const TComponent& component);

} // namespace kv
