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

// The plots asked for and queued for the window's thread (after a change, a
// slider's move, an option), started and ended.
inline void WaitForQueuedPlot(TForm1& form)
{
    QCoreApplication::processEvents();
    WaitForPlot(form);
}

} // namespace kv
