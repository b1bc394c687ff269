#pragma once

#include "app/explore/PlotView.h"
#include "app/gui/PlotOptions.h"
#include "app/plot/PointObserver.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QTimer;
class QWidget;

namespace kv {
class TBoundModel;
class TCounterScrubber;
class TFormDialogs;
class TkvEquationMemo;
class TPlotArea;
class TPlotExplorer;
class TPlotRunner;
class TSettingsPanel;
class TTimedRebuildHold;

// The plot command and the plots that follow it: the equations and the
// fields as they are, then the plot on its runner's thread while the window
// stays alive, its outcome shown when it ends (the pixels, the explorer's
// points, the scrubber, the error or a hint of why nothing was drawn). Plots
// the user did not ask for in so many words (after a change, a view asked for
// by the mouse or the View menu) cancel the one running and follow once it
// has ended; their errors go to the status line. Meanwhile the window's
// commands that would change the model are disabled (Busy) and the editor
// holds its timed rebuilds.
class TPlotCommand : public QObject {
    Q_OBJECT

public:
    struct TWindow {
        TkvEquationMemo& Editor;
        TSettingsPanel& Settings;
        TPlotArea& Area;
        TPlotExplorer& Explorer;
        TCounterScrubber& Scrubber;
        std::function<void(bool busy)> Busy;
        std::function<void(const QString&)> ShowStatus;
        std::function<bool()> PlotAfterEachChange;
        // The options of every plot; told of every plot's points besides the explorer.
        std::function<TPlotOptions()> Options;
        TPointObserver& Sampler;
    };

    TPlotCommand(TBoundModel& model, TFormDialogs& dialogs, QWidget& window, TWindow parts);
    ~TPlotCommand() override;

    TPlotRunner& Runner() const { return *FRunner; }
    bool Running() const;

    // The plot command: raises a field's or the model's error for the slot;
    // with a plot running, it follows that one.
    void Plot();
    // A change of the text or a field: plotted again when the window asks for it.
    void PlotAfterChange();
    // A change to be plotted at once, whatever the window asks for after a
    // change: the running plot cancelled; changes meanwhile join the same
    // plot, whose errors go to the status line.
    void PlotChange();
    // A view asked for: into the axis fields at once (an unsaved change),
    // then plotted, the running plot cancelled first; views asked for
    // meanwhile replace it, only the latest is plotted.
    void ShowView(const TPlotView& view);
    // The area resized: once it has settled, a plot at its new size (an
    // automatic one, as after a change).
    void PlotAfterResize();
    // Esc: the running plot and every plot waiting to follow it.
    void CancelAll();
    // Runs the command, at the slot's boundary, once no plot runs.
    void WhenIdle(std::function<void()> command);

signals:
    // A plot's outcome is shown: complete when it drew every point, neither
    // cancelled nor ended by an error.
    void Shown(bool complete);

private:
    void LockAspect();
    std::string CurveKey() const;
    void Start();
    void Finished();
    void Replot();
    void PlotPendingView();
    void ReplotAtNewSize();

    TBoundModel& FModel;
    TFormDialogs& FDialogs;
    TWindow FWindow;
    TPlotRunner* FRunner = nullptr;
    std::unique_ptr<TTimedRebuildHold> FHold;
    TPointObservers FObservers; // of the running plot
    QTimer* FResizeSettle = nullptr;
    bool FReplotPending = false;   // a change waits for its plot
    bool FAutomatic = false;       // the running plot follows a change: its error goes to the status line
    bool FViewPending = false;     // a view's plot waits for the running one
    bool FInPlot = false;          // the plot command is reading the fields
};

} // namespace kv
