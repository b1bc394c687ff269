#pragma once

#include <QMenu>

#include <functional>
#include <string>

class QAction;

namespace kv {

// File > Examples: the example models by title, each opened as a new model
// without a name, so that saving asks for one. They are where the application
// is installed (share/kvmath/examples beside its bin folder) or, run from its
// build tree, where the build writes them. The menu is enabled as the window's
// New is, and disabled when there are no examples.
class TExamplesMenu : public QMenu {
public:
    using TOpen = std::function<void(const std::string& path)>;
    TExamplesMenu(QWidget* parent, const QAction& likeNew, TOpen open);

    // The examples' folder for an application in that folder; empty when there is none.
    static QString Folder(const QString& applicationFolder);
    // The title of an example's file: "damped-pendulum.mat" is "Damped pendulum".
    static QString Title(const QString& fileName);

private:
    void Fill(const QString& folder);

    TOpen FOpen;
};

} // namespace kv
