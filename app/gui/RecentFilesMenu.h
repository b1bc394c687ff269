#pragma once

#include "app/document/RecentFiles.h"

#include <QMenu>

#include <functional>
#include <string>

namespace kv {

// File > Recent files: one numbered item per file, newest first, disabled
// when there is none. The list is kept in the user's settings at every
// change, so that another window or the next run sees it.
class TRecentFilesMenu : public QMenu {
public:
    using TOpen = std::function<void(const std::string& path)>;
    TRecentFilesMenu(QWidget* parent, TOpen open);

    // The list as the settings keep it.
    static TRecentFiles Stored();
    // Shows the list and keeps it in the settings.
    void Show(const TRecentFiles& files);

private:
    TOpen FOpen;
};

} // namespace kv
