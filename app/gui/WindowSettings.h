#pragma once

#include <QList>

class QAbstractButton;
class QAction;
class QMainWindow;
class QSplitter;

namespace kv {

// The main window's size, the place of its splitter and its options (checked
// actions and check boxes, by object name), kept in the user's settings from
// one run to the next. Restoring an option clicks it, so that its command
// does what the user's click did; the window's own design stands for what
// was never kept.
class TWindowSettings {
public:
    TWindowSettings(QMainWindow& window, QSplitter& splitter, QList<QAction*> actions,
                    QList<QAbstractButton*> buttons);

    void RestoreOptions();
    // False when no size was kept: the window keeps the one it has.
    bool RestoreGeometry();
    void Save() const;

private:
    QMainWindow& FWindow;
    QSplitter& FSplitter;
    QList<QAction*> FActions;
    QList<QAbstractButton*> FButtons;
};

} // namespace kv
