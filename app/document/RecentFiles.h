#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kv {

// The model files used last, newest first, each once and at most Capacity of
// them. Paths are compared as they are written: the window hands over
// absolute ones.
class TRecentFiles {
public:
    static constexpr std::size_t Capacity = 8;

    TRecentFiles() = default;
    // A stored list, cleaned of empty paths and repeats and cut to the capacity.
    explicit TRecentFiles(const std::vector<std::string>& paths);

    // The path moves to the front; the oldest falls off a full list.
    void Use(const std::string& path);
    void Remove(const std::string& path);

    const std::vector<std::string>& Paths() const { return FPaths; }

private:
    std::vector<std::string> FPaths;
};

} // namespace kv
