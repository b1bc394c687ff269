#include "app/document/RecentFiles.h"

#include <algorithm>

namespace kv {

TRecentFiles::TRecentFiles(const std::vector<std::string>& paths)
{
    // The oldest first, so that each use puts the newer ones ahead of it.
    for (auto path = paths.rbegin(); path != paths.rend(); ++path)
        Use(*path);
}

void TRecentFiles::Use(const std::string& path)
{
    if (path.empty())
        return;
    Remove(path);
    FPaths.insert(FPaths.begin(), path);
    if (FPaths.size() > Capacity)
        FPaths.resize(Capacity);
}

void TRecentFiles::Remove(const std::string& path) { std::erase(FPaths, path); }

} // namespace kv
