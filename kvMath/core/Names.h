#pragma once

#include "kvMath/core/Export.h"

#include <cstddef>
#include <string_view>

namespace kv KV_API {

// Names. Nothing here raises.

// Name comparison of every registry: equal without regard to letter case. Names
// are 8-bit Windows-1252 text, so its accented letters fold too (É and é, Š
// and š, Œ and œ, Ÿ and ÿ), whatever the process locale.
bool SameText(std::string_view a, std::string_view b);

// A hash under which names that SameText finds equal hash alike.
std::size_t NameHash(std::string_view name);

// SameText and NameHash as the function objects of a hashed container keyed by
// name, looked up by any string_view without a copy.
struct TNameHash {
    using is_transparent = void; // looks up by string_view without a copy
    // The name's NameHash.
    std::size_t operator()(std::string_view name) const { return NameHash(name); }
};
// Whether two names are the same, by SameText.
struct TSameName {
    using is_transparent = void; // compares with string_view without a copy
    // SameText(a, b).
    bool operator()(std::string_view a, std::string_view b) const { return SameText(a, b); }
};

} // namespace kv
