#pragma once

#include "kvMath/core/Export.h"

#include <string_view>

namespace kv KV_API {

// Name comparison of every registry: equal without regard to letter case. Names
// are 8-bit Windows-1252 text, so its accented letters fold too (É and é, Š
// and š, Œ and œ, Ÿ and ÿ), whatever the process locale.
bool SameText(std::string_view a, std::string_view b);

} // namespace kv
