#pragma once

#include "app/document/BoundModel.h"
#include "kvMath/core/Strings.h"
#include "kvMath/model/Rebuild.h"

#include <QStringList>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace kv {

// The evaluator as the main window holds it: the eight document variables
// bound, the equations rebuilt from the editor's lines.
struct TViewerModel : TBoundModel {
    void Rebuild(std::vector<std::string> lines)
    {
        TStringList list(std::move(lines));
        RebuildEquations(Evaluator, list);
    }
};

inline QStringList Captions(const QTreeWidgetItem& parent)
{
    QStringList out;
    for (int i = 0; i < parent.childCount(); ++i)
        out << parent.child(i)->text(0);
    return out;
}

inline QStringList TopCaptions(const QTreeWidget& tree) { return Captions(*tree.invisibleRootItem()); }

inline QTreeWidgetItem* TopNode(const QTreeWidget& tree, const QString& caption)
{
    const QList<QTreeWidgetItem*> found = tree.findItems(caption, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.front();
}

// Items with children that are expanded, and those that are not.
inline void CountExpansion(const QTreeWidgetItem& item, int& expanded, int& collapsed)
{
    for (int i = 0; i < item.childCount(); ++i) {
        const QTreeWidgetItem& child = *item.child(i);
        if (child.childCount() > 0)
            ++(child.isExpanded() ? expanded : collapsed);
        CountExpansion(child, expanded, collapsed);
    }
}

} // namespace kv
