#pragma once

#include "app/explore/PlotView.h"
#include "app/plot/ImageCanvas.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QFrame;

namespace kv {

// The plot area: black, showing the last plot, whose pixels it keeps. An
// uncovered window shows the kept plot as it is; a resize is reported (the
// explorer shows the kept plot scaled to the new size, the window plots
// again at it). While a plot runs, the kept
// one shows dimmed, so that nobody takes it for the new one. Plots are drawn
// at the screen's device pixels; places on the canvas are in those pixels.
// The mouse over the area is reported, not acted on: hovering, a click, the
// wheel, a drag (which moves the kept plot meanwhile) and a box drawn with
// Ctrl or the right button held.
// The counter's play shows the curve drawn so far instead of the kept plot,
// and a ring marks the counter's point.
// The pixels painted belong to the area alone, and never change: a new plot
// or a new frame of the play replaces them whole, and every image made of
// them holds them for as long as it lives. A plot draws on a canvas of its own.
class TPlotArea : public QWidget {
    Q_OBJECT

public:
    // The area's client size in the window's design.
    static constexpr QSize DesignSize{421, 136};

    explicit TPlotArea(QWidget* parent = nullptr);

    // What the next plot draws on: the area's size, holding what the area
    // shows now, so that a plot that draws nothing leaves the area as it was.
    TImageCanvas CanvasForPlot() const;
    // Shows the plot, no longer dimmed nor moved.
    void SetPlot(TImageCanvas plot);
    void SetStale(bool stale);
    bool Stale() const { return FStale; }
    // The kept plot's pixels, or the black area before the first plot.
    QImage PlotImage() const;

    // Shows the kept plot moved and scaled by the change of canvas places,
    // until the next plot; none shows the black area without it.
    void SetPreview(const std::optional<TViewChange>& change);
    // Painted over the plot, in the widget's coordinates.
    void SetOverlay(std::function<void(QPainter&)> paint);
    // The canvas place of a point of the widget, and back.
    QPointF CanvasPlace(QPointF position) const { return position * devicePixelRatioF(); }
    QPointF WidgetPoint(QPointF place) const { return place / devicePixelRatioF(); }
    // The curve drawn so far by the counter's play, shown instead of the kept
    // plot; none shows the kept plot again.
    void SetCurveSoFar(std::optional<TImageCanvas> curve);
    // The size of the curve shown, the one its points' pixels belong to: the
    // play's, the kept plot's, or the area's before the first plot.
    QSize CurveSize() const;
    // The area's size in canvas pixels: what the next plot draws on.
    QSize CanvasSize() const;
    // A ring around the canvas pixel of the counter's marked point on each
    // curve; none hides them.
    void SetMarkers(std::vector<QPoint> pixels);
    const std::vector<QPoint>& Markers() const { return FMarkers; }

    QSize sizeHint() const override { return DesignSize; }

signals:
    void Resized();
    void Hovered(QPointF place);
    void Left();
    void Clicked(QPointF place);
    // Wheel turns in eighths of a degree, forward positive.
    void Wheeled(QPointF place, int turn);
    void Dragging(QPointF from, QPointF to);
    void Dragged(QPointF from, QPointF to);
    void Boxed(QPointF from, QPointF to);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    enum class TGesture { None, Press, Drag, Box };

    QImage ShownImage() const;
    const std::shared_ptr<const TImageCanvas>& ShownCurve() const;
    void PaintShownCurve(QPainter& painter) const;

    std::shared_ptr<const TImageCanvas> FPlot;
    std::shared_ptr<const TImageCanvas> FCurveSoFar;
    std::vector<QPoint> FMarkers;
    bool FStale = false;
    std::optional<TViewChange> FPreview = TViewChange();
    std::function<void(QPainter&)> FOverlay;
    TGesture FGesture = TGesture::None;
    QPointF FPressed; // where the gesture began, in the widget
    QPointF FPointer; // where it is now
};

// The area in its sunken black frame (Panel5 of the design), which it fills.
QFrame* FramePlotArea(TPlotArea& area);

} // namespace kv
