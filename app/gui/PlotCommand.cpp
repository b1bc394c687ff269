#include "app/gui/PlotCommand.h"

#include "app/document/BoundModel.h"
#include "app/document/ErrorText.h"
#include "app/gui/CounterScrubber.h"
#include "app/gui/FormDialogs.h"
#include "app/gui/PlotArea.h"
#include "app/gui/PlotExplorer.h"
#include "app/gui/PlotRunner.h"
#include "app/gui/SettingsPanel.h"
#include "app/plot/PlotFaults.h"
#include "app/plot/Plotter.h"
#include "kvMath/core/NumberText.h"
#include "kvMath/core/Strings.h"
#include "kvMath/editor/EquationMemo.h"
#include "kvMath/editor/Windows1252.h"

#include <QScopedValueRollback>
#include <QTimer>

#include <utility>

namespace kv {

namespace {

// A resize is taken as done when the area has kept its size this long.
constexpr int ResizeSettleMs = 250;

} // namespace

TPlotCommand::TPlotCommand(TBoundModel& model, TFormDialogs& dialogs, QWidget& window, TWindow parts)
    : QObject(&window), FModel(model), FDialogs(dialogs), FWindow(std::move(parts))
{
    setObjectName(QStringLiteral("PlotCommand"));
    FRunner = new TPlotRunner(model, dialogs, window);
    connect(FRunner, &TPlotRunner::Finished, this, &TPlotCommand::Finished);
    connect(FRunner, &TPlotRunner::CancelAsked, this, &TPlotCommand::CancelAll);
    FResizeSettle = new QTimer(this);
    FResizeSettle->setSingleShot(true);
    FResizeSettle->setInterval(ResizeSettleMs);
    connect(FResizeSettle, &QTimer::timeout, this, &TPlotCommand::ReplotAtNewSize);
    connect(&FWindow.Area, &TPlotArea::Resized, this, &TPlotCommand::PlotAfterResize);
}

// A run still going ends here, before the document and the evaluator go.
TPlotCommand::~TPlotCommand()
{
    delete FRunner;
    FHold.reset();
}

bool TPlotCommand::Running() const { return FRunner->Running(); }

void TPlotCommand::WhenIdle(std::function<void()> command)
{
    FRunner->WhenIdle([this, command = std::move(command)] { RunCommand(FDialogs, command); });
}

void TPlotCommand::Plot()
{
    if (Running()) {
        WhenIdle([this] { Plot(); });
        return;
    }
    const QScopedValueRollback inPlot(FInPlot, true);
    FWindow.ShowStatus(QString()); // the last plot's hint or fault count is no longer so
    FWindow.Editor.Rebuild();
    FWindow.Settings.FieldsToModel(FModel.Document);
    LockAspect();
    Start();
}

// With the lock on, a view typed or read is made 1:1 as the mouse's are:
// widened about its centre along the axis that would be the denser, into the
// fields (an edit of the user's) and the document.
void TPlotCommand::LockAspect()
{
    const std::optional<TPlotView> locked = FWindow.Explorer.Locked(TPlotView::Of(FModel.Document));
    if (!locked)
        return;
    FWindow.Settings.AxesToFields(*locked);
    FWindow.Settings.FieldsToModel(FModel.Document);
}

// What the curve of a plot depends on besides its view: the model's text and
// the counter's settings.
std::string TPlotCommand::CurveKey() const
{
    const TMathModel& document = FModel.Document;
    std::string key = FormatGeneral(document.CounterStart) + ' ' + FormatGeneral(document.CounterEnd) + ' ' +
                      std::to_string(document.CounterResolution());
    for (int i = 0; document.Model && i < document.Model->Count(); ++i)
        key += '\n' + document.Model->Strings(i);
    return key;
}

// Starts the plot on its thread; Finished shows the outcome.
void TPlotCommand::Start()
{
    FHold = std::make_unique<TTimedRebuildHold>(FWindow.Editor);
    FWindow.Scrubber.Stop();
    FWindow.Busy(true);
    FWindow.Area.SetStale(true);
    TImageCanvas canvas = FWindow.Area.CanvasForPlot();
    TPointObserver* points = FWindow.Explorer.PlotStarting(TPlotView::Of(FModel.Document),
                                                           {canvas.ClientWidth(), canvas.ClientHeight()}, CurveKey());
    FObservers = TPointObservers({points, &FWindow.Sampler});
    FRunner->Start(std::move(canvas), &FObservers, FWindow.Options());
}

// What was drawn is shown first, then the error that ended the run, if any,
// or why nothing was drawn; a cancelled run reports nothing. The plots asked
// for meanwhile follow (the runner's commands when idle).
void TPlotCommand::Finished()
{
    FHold.reset();
    FWindow.Busy(false);
    TPlotOutcome outcome = FRunner->TakeOutcome();
    FWindow.Area.SetPlot(std::move(outcome.Plot));
    FWindow.Explorer.PlotFinished(FViewPending);
    FWindow.Scrubber.Refresh();
    const bool automatic = std::exchange(FAutomatic, false);
    if (!outcome.Error.empty() && automatic)
        FWindow.ShowStatus(QString::fromStdString(StatusLineText(outcome.Error, outcome.ErrorPlace)));
    else if (!outcome.Error.empty())
        FDialogs.ShowError(outcome.Error, outcome.ErrorPlace);
    else if (outcome.Faults.Count > 0)
        FWindow.ShowStatus(QString::fromStdString(FaultCountText(outcome.Faults.Count) + "; the first: " +
                                                  StatusLineText(outcome.Faults.Message, outcome.Faults.Place)));
    else if (const std::string hint = NothingToPlot(FModel.Evaluator, FModel.Document); !hint.empty())
        FWindow.ShowStatus(QString::fromStdString(hint));
    emit Shown(!outcome.Cancelled && outcome.Error.empty());
}

// The plot command's own edits (a locked view into the fields) and a view's
// (whose plot follows anyway) need none.
void TPlotCommand::PlotAfterChange()
{
    if (FWindow.PlotAfterEachChange() && !FInPlot && !FViewPending)
        PlotChange();
}

// Plots once the window's thread is free (a change arrives inside a rebuild
// or while a field is typed in); changes meanwhile join the same plot.
void TPlotCommand::PlotChange()
{
    FRunner->Cancel();
    if (std::exchange(FReplotPending, true))
        return;
    QMetaObject::invokeMethod(
        this, [this] { WhenIdle([this] { Replot(); }); }, Qt::QueuedConnection);
}

// The plot command, its errors in the status line: a field half typed or a
// model half written is no reason for a box.
void TPlotCommand::Replot()
{
    if (!std::exchange(FReplotPending, false))
        return;
    FWindow.ShowStatus(QString());
    try {
        Plot();
        FAutomatic = true;
    } catch (const std::exception& e) {
        FWindow.ShowStatus(QString::fromStdString(StatusLineText(e.what(), ErrorPlace(e))));
    }
}

// The fields show the view at once, so that they agree with the preview;
// the plot follows the running one, which is cancelled.
void TPlotCommand::PlotAfterResize() { FResizeSettle->start(); }

// Only when a plot is shown at another size than the area's and the area has room.
void TPlotCommand::ReplotAtNewSize()
{
    const QSize canvas = FWindow.Area.CanvasSize();
    if (FWindow.Area.PlotImage().size() == canvas || canvas.width() < 2 || canvas.height() < 2 ||
        !FWindow.Explorer.HasPlot())
        return;
    FRunner->Cancel();
    if (std::exchange(FReplotPending, true))
        return;
    WhenIdle([this] { Replot(); });
}

void TPlotCommand::ShowView(const TPlotView& view)
{
    const bool waiting = std::exchange(FViewPending, true);
    FWindow.Settings.AxesToFields(view);
    if (waiting)
        return;
    FRunner->Cancel();
    WhenIdle([this] { PlotPendingView(); });
}

void TPlotCommand::PlotPendingView()
{
    if (std::exchange(FViewPending, false))
        Plot();
}

void TPlotCommand::CancelAll()
{
    FRunner->Cancel();
    FViewPending = false;
    FReplotPending = false;
}

} // namespace kv
