#include "app/gui/PlotRunner.h"

#include "app/document/BoundModel.h"
#include "app/gui/FormDialogs.h"
#include "app/plot/PlotError.h"
#include "app/plot/Plotter.h"
#include "app/plot/ThreadedPlot.h"
#include "kvMath/editor/Windows1252.h"
#include "kvMath/evaluator/Evaluator.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace kv {

namespace {

constexpr int ProgressPollMs = 100;
constexpr qlonglong ProgressSteps = 1000;
const QString ProgressText = QStringLiteral("Plotting: %1 of %2 points");
// How often a plot thread waiting for the window looks whether the run was cancelled.
constexpr auto CancelPollInterval = std::chrono::milliseconds(50);

} // namespace

TPlotRunner::TPlotRunner(TBoundModel& model, TFormDialogs& dialogs, QWidget& window)
    : QObject(&window), FEvaluator(model.Evaluator), FModel(model.Document), FDialogs(dialogs), FWindow(window)
{
    setObjectName(QStringLiteral("PlotRunner"));
    FProgressDelay = new QTimer(this);
    FProgressDelay->setSingleShot(true);
    FProgressDelay->setInterval(ProgressDelayMs);
    connect(FProgressDelay, &QTimer::timeout, this, &TPlotRunner::ShowProgress);
    FProgressPoll = new QTimer(this);
    FProgressPoll->setInterval(ProgressPollMs);
    connect(FProgressPoll, &QTimer::timeout, this, &TPlotRunner::UpdateProgress);
    // The engine asks inside a point too (one point can be a long evaluation):
    // the same flag that the plotter reads between points.
    FEvaluator.OnCancelQuery = [this] { return FProgress.CancelRequested(); };
    connect(this, &TPlotRunner::CancelAsked, this, &TPlotRunner::Cancel);
}

TPlotRunner::~TPlotRunner()
{
    if (Running()) {
        Cancel();
        FThread.join();
    }
    FEvaluator.OnCancelQuery = nullptr;
}

void TPlotRunner::Start(TImageCanvas canvas, TPointObserver* observer, TPlotOptions options)
{
    if (Running())
        throw std::logic_error("A plot is already running");
    FCanvas = std::move(canvas);
    FObserver = observer;
    FOptions = options;
    FFaults = {};
    FError.clear();
    FErrorPlace.clear();
    FProgress.Points = 0;
    FProgress.Done = 0;
    FThread = std::thread(&TPlotRunner::Run, this);
    FProgressDelay->start();
}

// Only a run is cancelled: the flag is clear whenever none runs, so that
// evaluations outside a plot are never taken for cancelled ones.
void TPlotRunner::Cancel()
{
    if (Running())
        FProgress.Cancelled = true;
}

void TPlotRunner::WhenIdle(std::function<void()> command)
{
    if (Running())
        FWhenIdle.push_back(std::move(command));
    else
        command();
}

TPlotOutcome TPlotRunner::TakeOutcome()
{
    TPlotOutcome outcome = std::move(*FOutcome);
    FOutcome.reset();
    return outcome;
}

// Whatever the run raises ends here and travels to the window with the pixels.
void TPlotRunner::Run()
{
    try {
        FFaults = DrawPicture(FEvaluator, FModel, *FCanvas, FOptions, &FProgress, FObserver, MachineCores());
    } catch (const EPlotError& e) {
        FError = e.what();
        FErrorPlace = e.Place();
    } catch (const std::exception& e) {
        FError = e.what();
    }
    QMetaObject::invokeMethod(this, &TPlotRunner::Finish, Qt::QueuedConnection);
}

void TPlotRunner::Finish()
{
    FThread.join();
    const bool cancelled = FProgress.Cancelled.exchange(false);
    FFaults.Place = FromWindows1252(FFaults.Place).toStdString();
    FOutcome = cancelled ? TPlotOutcome{std::move(*FCanvas), {}, {}, {}, true}
                         : TPlotOutcome{std::move(*FCanvas), FError, FromWindows1252(FErrorPlace).toStdString(),
                                        std::move(FFaults)};
    FCanvas.reset();
    FProgressDelay->stop();
    FProgressPoll->stop();
    if (FProgressDialog) {
        FProgressDialog->hide();
        FProgressDialog->deleteLater();
    }
    emit Finished();
    // A command may start another run: those after it wait for that one.
    for (std::function<void()>& command : std::exchange(FWhenIdle, {}))
        WhenIdle(std::move(command));
}

void TPlotRunner::ShowProgress()
{
    auto* dialog = new QDialog(&FWindow);
    dialog->setObjectName(QStringLiteral("PlotProgress"));
    dialog->setWindowTitle(QStringLiteral("Plot"));
    // Not modal: the main window keeps taking Esc and its close button, which
    // cancel the run whatever has the focus; its commands are disabled meanwhile.
    dialog->setWindowModality(Qt::NonModal);
    auto* points = new QLabel(dialog);
    points->setObjectName(QStringLiteral("Points"));
    auto* bar = new QProgressBar(dialog);
    bar->setObjectName(QStringLiteral("Bar"));
    bar->setTextVisible(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, dialog);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(points);
    layout->addWidget(bar);
    layout->addWidget(buttons);
    // The button, Esc and the close button all reject the dialog.
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(dialog, &QDialog::rejected, this, &TPlotRunner::CancelAsked);
    FProgressDialog = dialog;
    UpdateProgress();
    dialog->setMinimumWidth(280);
    dialog->show();
    FProgressPoll->start();
}

void TPlotRunner::UpdateProgress()
{
    if (!FProgressDialog)
        return;
    const qlonglong points = FProgress.Points.load(std::memory_order_relaxed);
    const qlonglong done = FProgress.Done.load(std::memory_order_relaxed);
    const QLocale locale;
    auto* label = FProgressDialog->findChild<QLabel*>(QStringLiteral("Points"));
    const QString all = locale.toString(points);
    // As wide as the text will grow, so that no count is ever cut.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(ProgressText.arg(all, all)));
    label->setText(ProgressText.arg(locale.toString(done), all));
    auto* bar = FProgressDialog->findChild<QProgressBar*>(QStringLiteral("Bar"));
    // In thousandths: the curves' points together may pass the bar's range.
    bar->setRange(0, ProgressSteps);
    bar->setValue(int(done * ProgressSteps / std::max(points, qlonglong{1})));
}

void TPlotRunner::RunOnGuiThread(std::function<void()> function)
{
    if (QThread::currentThread() == thread()) {
        function();
        return;
    }
    struct TCall {
        std::mutex Mutex;
        std::condition_variable Done;
        bool Finished = false;
        bool Abandoned = false;
    };
    const auto call = std::make_shared<TCall>();
    QMetaObject::invokeMethod(
        this,
        [this, call, function = std::move(function)] {
            {
                const std::lock_guard lock(call->Mutex);
                if (call->Abandoned)
                    return;
            }
            RunCommand(FDialogs, function);
            const std::lock_guard lock(call->Mutex);
            call->Finished = true;
            call->Done.notify_one();
        },
        Qt::QueuedConnection);
    // The window may be waiting for this run to end (closing, say): a cancel
    // releases the plot thread rather than letting both wait for each other.
    std::unique_lock lock(call->Mutex);
    while (!call->Finished) {
        if (FProgress.CancelRequested()) {
            call->Abandoned = true;
            return;
        }
        call->Done.wait_for(lock, CancelPollInterval);
    }
}

} // namespace kv
