#pragma once

#include <cstdint>

namespace kv {

// Tags of the values in a binary component stream.
enum TValueTag : uint8_t {
    vaNull = 0,    // end of a list of properties, children or items
    vaList = 1,    // items, each a tagged value, ended by vaNull
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,  // length byte, then the characters
    vaLString = 12 // 32-bit length, then the characters
};

} // namespace kv
