#pragma once

#include "app/plot/AxesLayout.h"
#include "app/explore/PlotView.h"
#include "app/explore/PointStore.h"
#include "app/explore/ViewHistory.h"

#include <QObject>
#include <QPointF>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QPainter;
class QStatusBar;

namespace kv {
class TkvMathEvaluator;
struct TPlotOptions;
class TMathModel;
class TElidedLabel;
class TPlotArea;

// Asks the plot what it drew and changes what it shows, through the mouse
// over the plot area and the View menu's actions: the readout under the
// mouse in the status bar, pinned readouts, zoom and pan, a box to zoom to,
// fit to the curve, back and forward through the views, the axes and grid,
// the 1:1 aspect. A new view is handed to the window, which writes it into
// the axis fields and plots it; meanwhile the kept plot is moved and scaled
// to it. The window tells of each plot's start and end.
class TPlotExplorer : public QObject {
    Q_OBJECT

public:
    // Within this many pixels of the mouse a drawn point is read out.
    static constexpr int Reach = 4;
    // What one notch of the wheel (120 eighths of a degree) scales the view by.
    static constexpr double WheelZoom = 0.8;

    TPlotExplorer(TPlotArea& area, QStatusBar& statusBar, std::function<void(const TPlotView&)> showView);
    ~TPlotExplorer() override;

    // A plot of the view on a canvas of that size begins: what it draws is
    // told to the observer returned, which lives until the next plot begins.
    // The key tells what the curve depends on besides the view (the model's
    // text, the counter): pins of another curve go.
    TPointObserver* PlotStarting(const TPlotView& view, TAreaSize canvas, const std::string& curveKey = {});
    // With the aspect locked, the view made 1:1 on the area's canvas, if it
    // can be shown so; none when unlocked.
    std::optional<TPlotView> Locked(const TPlotView& view) const;
    // The plot that began last has ended, and the area shows it; a view
    // asked for may wait for the next one.
    void PlotFinished(bool viewWaiting = false);

    // Whether a plot is shown (not before the first, nor after New).
    bool HasPlot() const { return FShown.has_value(); }
    // Another model was read, or a new one begun: its plot starts a new
    // history, without pins; until then nothing is read out.
    void ForgetModel();

    // The View menu's items, in their order; nullptr for a separator.
    std::vector<QAction*> ViewActions() const;
    bool AxesShown() const;
    // Whether anything is laid over the plot: the axes and grid, or pins.
    bool Overlaid() const;
    // The axes and grid, if shown, and the pins of the shown plot's view,
    // over a plot of that view on a painter's device of another size.
    void PaintOverlay(QPainter& painter, QSize device) const;
    // The axes and grid, if shown, over a file of the shown plot's view at
    // that size, as the vector formats draw them.
    std::optional<TAxesLayout> FileAxes(QSize device) const;
    // Pins a point of the model's plane with the label beside it, as a click
    // pins a drawn point.
    void AddPin(long double x, long double y, const QString& label);

    void Fittocurve1Click();
    void Back1Click();
    void Forward1Click();
    void Clearpins1Click();

private:
    struct TShownPlot {
        TPlotView View;
        TAreaSize Area;
    };
    struct TPin {
        long double X;
        long double Y;
        QString Label;
    };

    void CreateActions();
    void CreateReadout(QStatusBar& statusBar);
    void ConnectArea();

    // Where the overlay goes: the view, the canvas's size, and the painter's
    // units per canvas pixel.
    struct TOverlayPlace {
        TPlotView View;
        TAreaSize Canvas;
        qreal Scale;
        QSizeF Size;

        qreal Column(long double x) const;
        qreal Row(long double y) const;
        // None far off the canvas, where nothing painted would show.
        std::optional<QPointF> Near(long double x, long double y) const;
    };

    TPlotView DisplayedView() const;
    bool Explorable() const;
    TAreaSize NextCanvas() const;
    std::optional<TPlotView> Showable(const TPlotView& view, bool lockAspect) const;
    void Propose(const TPlotView& view);
    void Walk(std::optional<TPlotView> view, std::optional<TPlotView> (TViewHistory::*step)());
    void Show(const TPlotView& view);
    void ShowPreview();
    void LockaspectClick();
    void UpdateActions();

    void Hover(QPointF place);
    void Leave();
    void Pin(QPointF place);
    void Wheel(QPointF place, int turn);
    void Drag(QPointF from, QPointF to);
    void Drop(QPointF from, QPointF to);
    void Box(QPointF from, QPointF to);
    std::optional<TNearestPoints> NearestTo(QPointF place) const;

    void PaintArea(QPainter& painter) const;
    void PaintOverlay(QPainter& painter, const TOverlayPlace& place) const;
    void PaintAxes(QPainter& painter, const TOverlayPlace& place) const;
    void PaintPins(QPainter& painter, const TOverlayPlace& place) const;

    TPlotArea& FArea;
    std::function<void(const TPlotView&)> FShowView;
    TViewHistory FHistory;
    std::optional<TShownPlot> FShown;   // what the area shows
    std::optional<TShownPlot> FDrawing; // the plot running
    std::unique_ptr<TPointStore> FShownPoints;
    std::unique_ptr<TPointStore> FDrawingPoints;
    std::optional<TModelBounds> FShownBounds;
    std::optional<TPlotView> FTarget;   // asked for, previewed until its plot shows
    std::optional<TPlotView> FDragBase; // the view when a drag began
    std::optional<QPointF> FHovered;    // the drawn point under the mouse, in the widget
    std::vector<TPin> FPins;
    std::string FCurveKey; // of the plot shown or running

    TElidedLabel* FReadout = nullptr;
    QLabel* FSwatch = nullptr;
    QAction* Axesandgrid1 = nullptr;
    QAction* Lockaspect1 = nullptr;
    QAction* Fittocurve1 = nullptr;
    QAction* Back1 = nullptr;
    QAction* Forward1 = nullptr;
    QAction* Clearpins1 = nullptr;
};

// A PNG file of the plot at the given size, drawn as the options ask, with
// what the explorer lays over the area, as WritePlotFile writes the plot alone.
void WriteOverlaidPng(const TPlotExplorer& explorer, TkvMathEvaluator& evaluator, TMathModel& model, int32_t width,
                      int32_t height, const std::string& path, const TPlotOptions& options);

} // namespace kv
