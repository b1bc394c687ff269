#pragma once

#include <QAction>
#include <QKeySequence>
#include <QString>

namespace kv {

// An action owned by a window part, named as the tests find it, with its
// shortcut, calling handler (a member or a functor) on the owner's thread.
template <class TOwner, class THandler>
QAction* NamedAction(TOwner* owner, const char* name, const char* text, const QKeySequence& shortcut, THandler handler)
{
    auto* action = new QAction(QString::fromLatin1(text), owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    QObject::connect(action, &QAction::triggered, owner, handler);
    return action;
}

} // namespace kv
