#pragma once

#include "app/gui/PlotOptions.h"
#include "app/plot/ImageCanvas.h"
#include "app/plot/PlotProgress.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>


class QTimer;
class QWidget;

namespace kv {
class TBoundModel;
class TFormDialogs;
class TkvMathEvaluator;
class TMathModel;
class TPointObserver;

// How a plot run ended: the pixels it drew, and the message of the error that
// ended it (empty when it completed or was cancelled) with where it arose, in
// UTF-8 (empty when unknown); the points it left out, carrying on past faults,
// their place in UTF-8 (none when cancelled or ended by an error).
struct TPlotOutcome {
    TImageCanvas Plot;
    std::string Error;
    std::string ErrorPlace;
    TPlotFaults Faults;
    bool Cancelled = false;
};

// Runs the plotter on a thread of its own, so that the window stays alive.
// While a run lasts, the evaluator and the document belong to that thread:
// the window must neither build, evaluate nor change them. After about a
// second a progress dialog (points done of all) offers Cancel; a cancel, from
// there or from Cancel(), stops the run at the next point or, inside a point,
// at the engine's next cancellation query (the runner holds the evaluator's
// OnCancelQuery while it lives), and keeps what was drawn. What it runs on the
// window's thread for the plot thread shows its errors through the dialogs.
class TPlotRunner : public QObject {
    Q_OBJECT

public:
    static constexpr int ProgressDelayMs = 1000;

    TPlotRunner(TBoundModel& model, TFormDialogs& dialogs, QWidget& window);
    // Cancels a run and waits for its thread.
    ~TPlotRunner() override;

    // Draws the model on the canvas, telling the observer, if any, of each
    // point on the run's thread. Finished is emitted on this object's
    // thread when the run ends; TakeOutcome then gives its result.
    void Start(TImageCanvas canvas, TPointObserver* observer = nullptr, TPlotOptions options = {});
    bool Running() const { return FThread.joinable(); }
    void Cancel();
    // Runs the command at once when no run lasts, else as soon as the run has
    // ended and Finished has been handled, in the order given: a command that
    // needs the evaluator or the document waits without a nested event loop.
    void WhenIdle(std::function<void()> command);
    TPlotOutcome TakeOutcome();

    // For the plot thread: runs the function on this object's thread and waits
    // for it, unless the run is cancelled meanwhile. Called there, it just runs.
    void RunOnGuiThread(std::function<void()> function);

    const TPlotProgress& Progress() const { return FProgress; }
    QDialog* ProgressDialog() const { return FProgressDialog; }

signals:
    void Finished();
    // The user cancelled from the progress dialog (its button, Esc, its close button).
    void CancelAsked();

private:
    void Run();    // on the plot thread
    void Finish(); // back on this object's thread
    void ShowProgress();
    void UpdateProgress();

    TkvMathEvaluator& FEvaluator;
    TMathModel& FModel;
    TFormDialogs& FDialogs;
    QWidget& FWindow;
    TPlotProgress FProgress;
    std::optional<TImageCanvas> FCanvas; // drawn on by the run's thread
    TPointObserver* FObserver = nullptr; // told by the run's thread
    TPlotOptions FOptions;
    TPlotFaults FFaults;                 // written by the run's thread
    std::string FError;                  // written by the run's thread
    std::string FErrorPlace;             // likewise, in the engine's 8-bit text
    std::optional<TPlotOutcome> FOutcome;
    std::vector<std::function<void()>> FWhenIdle;
    std::thread FThread;
    QTimer* FProgressDelay = nullptr;
    QTimer* FProgressPoll = nullptr;
    QPointer<QDialog> FProgressDialog;
};

} // namespace kv
