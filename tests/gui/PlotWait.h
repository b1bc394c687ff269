#pragma once

#include "app/gui/MainWindow.h"

#include <QCoreApplication>

namespace kv {

// Runs the event loop until the window's running plot, if any, has ended and
// been shown, with the commands that waited for it.
inline void WaitForPlot(TForm1& form)
{
    while (form.PlotRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
}

} // namespace kv
