#pragma once

#include <string_view>

// Name comparison of every registry: equal without regard to letter case, with the
// case rules of the C library's current locale (the user's locale in a GUI host).
bool SameText(std::string_view a, std::string_view b);
