#pragma once

#include <QCursor>
#include <QTest>
#include <QWidget>

namespace kv {

// What a window manager does when the user clicks into a window. There is
// none under the virtual X server: the pointer moves over the window first, so
// that the X server sees an event newer than the last focus change, then the
// window asks for the focus itself.
inline void ClickInto(QWidget& window)
{
    QCursor::setPos(window.mapToGlobal(QPoint(5, 5)));
    QTest::qWait(200);
    window.activateWindow();
}

} // namespace kv
