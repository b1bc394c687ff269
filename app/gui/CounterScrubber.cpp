#include "app/gui/CounterScrubber.h"

#include "app/document/BoundModel.h"
#include "app/document/ErrorText.h"
#include "app/explore/CounterPoint.h"
#include "app/gui/FormDefaults.h"
#include "app/gui/PlotArea.h"
#include "app/plot/CurveDrawing.h"
#include "app/plot/ImageCanvas.h"
#include "app/plot/PlotError.h"
#include "app/plot/PlotFaults.h"
#include "kvMath/editor/Windows1252.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <deque>

namespace kv {

namespace {

constexpr int FrameMs = 40; // 25 frames a second
// Drawing time of one frame at most: a slow model plays slower than asked
// rather than freezing the window.
constexpr qint64 FrameBudgetMs = 25;

// The time a play takes from Start to End, as offered.
struct TSweep {
    const char* Text;
    int Ms;
};
constexpr TSweep Sweeps[] = {{"1 s", 1000}, {"2 s", 2000}, {"5 s", 5000}, {"10 s", 10000}, {"30 s", 30000}};
constexpr int DefaultSweep = 2;

const QString PlayText = QStringLiteral("Play");
const QString PauseText = QStringLiteral("Pause");
constexpr int SwatchSide = 12;

// The status line of an error, with its place when it arose at a point.
QString StatusText(const std::exception& e)
{
    const auto* atPoint = dynamic_cast<const EPlotError*>(&e);
    return FromWindows1252(StatusLineText(e.what(), atPoint ? atPoint->Place() : std::string()));
}

QPixmap Swatch(const QColor& colour)
{
    QPixmap swatch(SwatchSide, SwatchSide);
    swatch.fill(colour);
    return swatch;
}

// The colour as the plot area shows it: red in the lowest byte.
QColor ColourOf(uint32_t colour) { return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }

} // namespace

// The curves drawn by a play, on a canvas of its own, step by step: at each
// step the point of every curve, in the plot's order of curves.
struct TCounterScrubber::TPlay {
    TPlay(TBoundModel& model, QSize size, TPlotFaults* faults)
        : Canvas(size.width(), size.height()), Curve(model.Evaluator, model.Document, size.width(), size.height())
    {
        for (int32_t number = 0; number < Curve.Curves(); ++number)
            Drawings.emplace_back(Curve, number, Canvas, nullptr, faults);
    }

    int32_t Drawn() const { return Drawings.front().Drawn(); }
    bool Finished() const { return Drawings.front().Finished(); }
    void DrawNext()
    {
        for (TCurveDrawing& drawing : Drawings) {
            if (Drawings.size() > 1)
                drawing.TakePen();
            drawing.DrawNext();
        }
    }

    TImageCanvas Canvas;
    const TCurve Curve;
    std::deque<TCurveDrawing> Drawings;
};

TCounterScrubber::TCounterScrubber(TBoundModel& model, TPlotArea& area, QWidget& parent)
    : QWidget(&parent), FModel(model), FArea(area)
{
    setObjectName(QStringLiteral("CounterScrubber"));
    FFrames = new QTimer(this);
    FFrames->setInterval(FrameMs);
    connect(FFrames, &QTimer::timeout, this, &TCounterScrubber::Frame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0); // apart from the plot area's frame
    layout->setSpacing(2);
    layout->addLayout(CreateControls());
    layout->addLayout(CreateReadout());
    ShowNoPoint();
}

// Play, the slider and the sweep's time, in a row.
QLayout* TCounterScrubber::CreateControls()
{
    FPlayButton = new QPushButton(PlayText, this);
    FPlayButton->setObjectName(QStringLiteral("CounterPlay"));
    FPlayButton->setToolTip(QStringLiteral("Run the counter from Start to End, drawing the curve as it goes"));
    connect(FPlayButton, &QPushButton::clicked, this, &TCounterScrubber::PlayClick);

    FSlider = new QSlider(Qt::Horizontal, this);
    FSlider->setObjectName(QStringLiteral("CounterSlider"));
    FSlider->setToolTip(QStringLiteral("The counter C: mark the curve's point at this value"));
    connect(FSlider, &QSlider::valueChanged, this, &TCounterScrubber::Mark);
    // The user takes the slider over from a play.
    connect(FSlider, &QSlider::actionTriggered, this, &TCounterScrubber::Pause);

    FSweep = new QComboBox(this);
    FSweep->setObjectName(QStringLiteral("CounterSweep"));
    FSweep->setToolTip(QStringLiteral("How long a play takes from Start to End"));
    for (const TSweep& sweep : Sweeps)
        FSweep->addItem(QString::fromLatin1(sweep.Text), sweep.Ms);
    FSweep->setCurrentIndex(DefaultSweep);
    // A new pace goes on from where the play stands.
    connect(FSweep, &QComboBox::currentIndexChanged, this, [this] {
        FPlayFrom = FSlider->value();
        FClock.restart();
    });

    auto* row = new QHBoxLayout;
    row->addWidget(FPlayButton);
    row->addWidget(FSlider, 1);
    row->addWidget(FSweep);
    return row;
}

// The marked point's colour as a swatch beside its two lines of values.
QLayout* TCounterScrubber::CreateReadout()
{
    FSwatch = new QLabel(this);
    FSwatch->setObjectName(QStringLiteral("CounterColour"));
    FSwatch->setFixedSize(SwatchSide, SwatchSide);
    FReadout = new QLabel(this);
    FReadout->setObjectName(QStringLiteral("CounterReadout"));
    FReadout->setMinimumHeight(2 * fontMetrics().lineSpacing()); // its two lines, even while empty
    FReadout->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // a long readout is cut, the window stays

    auto* row = new QHBoxLayout;
    row->addWidget(FSwatch, 0, Qt::AlignTop);
    row->addWidget(FReadout, 1);
    return row;
}

TCounterScrubber::~TCounterScrubber() = default;

bool TCounterScrubber::Playing() const { return FFrames->isActive(); }

void TCounterScrubber::Stop()
{
    Pause();
    if (!FPlay)
        return;
    FPlay.reset();
    FArea.SetCurveSoFar(std::nullopt);
}

void TCounterScrubber::Refresh()
{
    const int steps = FModel.Document.CounterResolution();
    {
        const QSignalBlocker quiet(FSlider);
        FSlider->setRange(0, std::max(steps - 1, 0));
        FSlider->setPageStep(std::max(steps / 10, 1));
    }
    FSlider->setEnabled(steps >= 1);
    FPlayButton->setEnabled(steps >= 1);
    Mark(FSlider->value());
}

void TCounterScrubber::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        Refresh();
}

// Hidden by the user, the bar leaves the plot as it was: the kept plot, no ring.
void TCounterScrubber::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    Stop();
    FArea.SetMarkers({});
}

bool TCounterScrubber::CanEvaluate() const
{
    return !isHidden() && isEnabled() && FModel.Document.CounterResolution() >= 1;
}

void TCounterScrubber::PlayClick()
{
    if (Playing())
        Pause();
    else
        Play();
}

// From where the slider stands, going on with the curve drawn so far when the
// play was paused there; from Start when it stands at End.
void TCounterScrubber::Play()
{
    if (!CanEvaluate())
        return;
    if (FSlider->value() == FSlider->maximum())
        FSlider->setValue(0);
    if (!FPlay || FPlay->Drawn() != FSlider->value() + 1) {
        try {
            // The kept plot's pixels; faults left out as the plot leaves them out.
            FPlay = std::make_unique<TPlay>(FModel, FArea.CurveSize(), FCarryOnPastFaults ? &FFaults : nullptr);
        } catch (const std::exception& e) {
            Stop();
            emit StatusMessage(StatusText(e));
            return;
        }
    }
    FPlayFrom = FSlider->value();
    FClock.start();
    FFrames->start();
    ShowPlayButton();
}

void TCounterScrubber::Pause()
{
    FFrames->stop();
    ShowPlayButton();
}

// Draws up to the step the time has come to, as far as the frame's budget
// allows, and moves the slider to the last point drawn (not back behind where
// the play went on from, while the curve catches up with it). An error stops
// the play at the last point drawn.
void TCounterScrubber::Frame()
{
    const int target = TargetStep();
    TPlay& drawing = *FPlay;
    QString error;
    QElapsedTimer budget;
    budget.start();
    try {
        while (!drawing.Finished() && drawing.Drawn() <= target && budget.elapsed() < FrameBudgetMs)
            drawing.DrawNext();
    } catch (const std::exception& e) {
        error = StatusText(e);
    }
    FArea.SetCurveSoFar(FPlay->Canvas);
    FSlider->setValue(std::max(drawing.Drawn() - 1, FPlayFrom));
    if (!error.isEmpty() || drawing.Finished())
        Pause();
    if (!error.isEmpty())
        emit StatusMessage(error);
}

int TCounterScrubber::TargetStep() const
{
    const double sweepMs = FSweep->currentData().toInt();
    const double advance = double(FClock.elapsed()) * FSlider->maximum() / sweepMs;
    return int(std::min(FPlayFrom + advance, double(FSlider->maximum())));
}

void TCounterScrubber::Mark(int step)
{
    if (!CanEvaluate()) {
        ShowNoPoint();
        return;
    }
    const QSize size = FArea.CurveSize();
    const std::vector<TCounterPoint> points =
        EvaluateCounterPoints(FModel.Evaluator, FModel.Document, step, size.width(), size.height());
    std::vector<QPoint> markers;
    for (const TCounterPoint& point : points) {
        if (point.Error.empty())
            markers.emplace_back(point.PixelX, point.PixelY);
    }
    const TCounterPoint& last = points.back();
    if (markers.empty()) {
        ShowNoPoint();
    } else {
        FReadout->setText(FromWindows1252(CounterPointText(points, LocaleDecimalSeparator())));
        FSwatch->setPixmap(Swatch(ColourOf(points.front().Colour)));
        FSwatch->show();
        FArea.SetMarkers(markers);
    }
    emit StatusMessage(FromWindows1252(StatusLineText(last.Error, last.ErrorPlace)));
}

void TCounterScrubber::SetCarryOnPastFaults(bool carryOn)
{
    if (carryOn == FCarryOnPastFaults)
        return;
    FCarryOnPastFaults = carryOn;
    Stop();
}

void TCounterScrubber::ShowNoPoint()
{
    FReadout->clear();
    FSwatch->hide();
    FArea.SetMarkers({});
}

void TCounterScrubber::ShowPlayButton() { FPlayButton->setText(Playing() ? PauseText : PlayText); }

} // namespace kv
