#pragma once

#include "app/plot/PlotFaults.h"

#include <QElapsedTimer>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLayout;
class QPushButton;
class QSlider;
class QTimer;

namespace kv {
class TBoundModel;
class TPlotArea;

// The counter's bar under the plot area. A slider over the counter's steps
// from Start to End (Left and Right move one step, Home and End to the ends)
// marks each curve's point at its step with a ring on the plot area and shows
// C, X, Y and the colour there, the model evaluated once at that step. Play
// runs the slider from Start (or where it stands) to End in the time chosen
// beside it, drawing the curves from Start up to the current step a few
// points each frame, shown instead of the kept plot (each step draws every
// curve's point, in the plot's order of curves, so where curves cross, the
// later step's colour shows); Pause, or any move of the slider by the user,
// keeps the position and the curves drawn so far. The
// marked point's errors, and those that end a play, go out as a status
// message, never to a box.
// Everything runs on the window's thread with the window's evaluator: the
// window stops the bar (Stop, setEnabled(false)) before anything else
// evaluates or rebuilds the model, and refreshes it afterwards. Created under
// the window, so that it measures its texts in the window's font.
class TCounterScrubber : public QWidget {
    Q_OBJECT

public:
    TCounterScrubber(TBoundModel& model, TPlotArea& area, QWidget& parent);
    ~TCounterScrubber() override;

    bool Playing() const;
    // Ends a play and drops its curve: the area shows the kept plot again.
    void Stop();
    // The slider over the document's steps as they are now, and the point at
    // its step marked again; nothing is evaluated while the bar is hidden or
    // disabled.
    void Refresh();
    // Whether a play carries on past a point whose evaluation faults, as the
    // plot then does (off at first); a change ends the play.
    void SetCarryOnPastFaults(bool carryOn);

signals:
    // An error to show, or an empty text once the marked point is good again.
    void StatusMessage(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct TPlay;

    QLayout* CreateControls();
    QLayout* CreateReadout();
    void PlayClick();
    void Play();
    void Pause();
    void Frame();
    void Mark(int step);
    void ShowNoPoint();
    void ShowPlayButton();
    int TargetStep() const;
    bool CanEvaluate() const;

    TBoundModel& FModel;
    TPlotArea& FArea;
    QPushButton* FPlayButton = nullptr;
    QSlider* FSlider = nullptr;
    QComboBox* FSweep = nullptr;
    QLabel* FSwatch = nullptr;
    QLabel* FReadout = nullptr;
    QTimer* FFrames = nullptr;
    QElapsedTimer FClock; // since the play started or went on
    int FPlayFrom = 0;    // the step it started or went on from
    std::unique_ptr<TPlay> FPlay;
    bool FCarryOnPastFaults = false;
    TPlotFaults FFaults; // of the plays that carry on past faults, noted and not shown
};

} // namespace kv
