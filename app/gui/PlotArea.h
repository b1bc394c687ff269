#pragma once

#include "app/plot/ImageCanvas.h"

#include <QImage>
#include <QWidget>

#include <optional>

class QFrame;

// The plot area: black, showing the last plot, whose pixels it keeps. A resize
// or an uncovered window shows the kept plot as it is (on black where the area
// grew); only the next plot draws at the new size. While a plot runs, the kept
// one shows dimmed, so that nobody takes it for the new one. The counter's
// play shows the curve drawn so far instead of the kept plot, and a ring
// marks the counter's point.
class TPlotArea : public QWidget {
    Q_OBJECT

public:
    // The area's client size in the window's design.
    static constexpr QSize DesignSize{421, 136};

    explicit TPlotArea(QWidget* parent = nullptr);

    // What the next plot draws on: the area's size, holding what the area
    // shows now, so that a plot that draws nothing leaves the area as it was.
    TImageCanvas CanvasForPlot() const;
    // Shows the plot, no longer dimmed.
    void SetPlot(TImageCanvas plot);
    void SetStale(bool stale);
    bool Stale() const { return FStale; }
    // The kept plot's pixels, or the black area before the first plot.
    QImage PlotImage() const;

    // The curve drawn so far by the counter's play, shown instead of the kept
    // plot; none shows the kept plot again.
    void SetCurveSoFar(std::optional<TImageCanvas> curve);
    // The size of the curve shown, the one its points' pixels belong to: the
    // play's, the kept plot's, or the area's before the first plot.
    QSize CurveSize() const;
    // A ring around the pixel of the counter's marked point; none hides it.
    void SetMarker(std::optional<QPoint> pixel);
    std::optional<QPoint> Marker() const { return FMarker; }

    QSize sizeHint() const override { return DesignSize; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const TImageCanvas* ShownCurve() const;

    std::optional<TImageCanvas> FPlot;
    std::optional<TImageCanvas> FCurveSoFar;
    std::optional<QPoint> FMarker;
    bool FStale = false;
};

// The area in its sunken black frame (Panel5 of the design), which it fills.
QFrame* FramePlotArea(TPlotArea& area);
