#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// A fuzz input's text split into lines at '\n'.
inline std::vector<std::string> Lines(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

} // namespace kv
