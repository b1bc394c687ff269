#pragma once

#include "kvMath/core/Export.h"

#include <optional>

// Internal: not installed. The editor library and the command-line tool
// convert through it (the shared library exports it for the editor's).
namespace kv KV_API {

// Model text is 8-bit Windows-1252. All 256 bytes have a character (the five
// the code page leaves undefined stand for the C1 controls of the same value),
// so any line read from a file comes back byte for byte. Every host that shows
// or takes model text as Unicode (the editor, the command-line tool) converts
// through this one table.

// The character of a byte; always within the Basic Multilingual Plane.
char32_t Windows1252ToUnicode(unsigned char byte);

// The byte of a character, or none when the code page cannot hold it.
std::optional<char> UnicodeToWindows1252(char32_t c);

} // namespace kv
