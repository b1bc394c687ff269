/*
 * Runs a table of cases through the list of recently used files. Each case builds the list from
 * stored paths, then uses some and removes others, and compares the whole order at the end.
 */
#include "app/document/RecentFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {

namespace {

using TPaths = std::vector<std::string>;

struct TRecentCase {
    const char* What;
    TPaths Stored;       // as read back from the settings
    TPaths Used;         // then used, in this order
    TPaths Removed;      // then removed
    TPaths Expected;     // newest first
};

// Both ends are included: Numbered(1, 8) gives eight paths, exactly a full list.
TPaths Numbered(int from, int to)
{
    TPaths paths;
    for (int i = from; i <= to; ++i)
        paths.push_back("/m/" + std::to_string(i) + ".mat");
    return paths;
}

// In the case of nine, /m/8.mat is last and drops out. The stored list of eleven loses one empty
// path and one repeat, which leaves nine, and then /i.mat as the excess.
const TRecentCase RecentCases[] = {
    {"a use goes to the front", {}, {"/a.mat", "/b.mat"}, {}, {"/b.mat", "/a.mat"}},
    {"a path used again moves to the front, once", {"/a.mat", "/b.mat", "/c.mat"}, {"/c.mat"}, {},
     {"/c.mat", "/a.mat", "/b.mat"}},
    {"the oldest falls off at nine", Numbered(1, 8), {"/new.mat"}, {},
     {"/new.mat", "/m/1.mat", "/m/2.mat", "/m/3.mat", "/m/4.mat", "/m/5.mat", "/m/6.mat", "/m/7.mat"}},
    {"a stored list keeps its order, loses repeats, empties and the excess",
     {"/a.mat", "", "/b.mat", "/a.mat", "/c.mat", "/d.mat", "/e.mat", "/f.mat", "/g.mat", "/h.mat", "/i.mat"},
     {}, {}, {"/a.mat", "/b.mat", "/c.mat", "/d.mat", "/e.mat", "/f.mat", "/g.mat", "/h.mat"}},
    {"an empty path is never used", {"/a.mat"}, {""}, {}, {"/a.mat"}},
    {"a removed path is gone, the rest keep their order", {"/a.mat", "/b.mat", "/c.mat"}, {}, {"/b.mat"},
     {"/a.mat", "/c.mat"}},
    {"removing a path not there changes nothing", {"/a.mat"}, {}, {"/x.mat"}, {"/a.mat"}},
    {"paths differing in case are two files", {}, {"/A.mat", "/a.mat"}, {}, {"/a.mat", "/A.mat"}},
};

TEST(RecentFiles, KeepsTheNewestFirstEachOnceAtMostEight)
{
    for (const TRecentCase& c : RecentCases) {
        SCOPED_TRACE(c.What);
        // A new list for each case, so none depends on another. The constructor already tidies the
        // stored paths, before any use.
        TRecentFiles recent(c.Stored);
        for (const std::string& path : c.Used)
            recent.Use(path);
        for (const std::string& path : c.Removed)
            recent.Remove(path);
        EXPECT_EQ(recent.Paths(), c.Expected);
    }
}

} // namespace

} // namespace kv
