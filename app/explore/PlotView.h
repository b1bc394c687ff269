#pragma once

#include <cstdint>
#include <optional>

namespace kv {

class TMathModel;
struct TModelBounds;

// The part of the model's plane that a plot shows: the four axis limits.
struct TPlotView {
    long double XStart = 0;
    long double XEnd = 0;
    long double YStart = 0;
    long double YEnd = 0;

    static TPlotView Of(const TMathModel& model);
    bool operator==(const TPlotView&) const = default;
};

// A plot area's size in pixels, as the plotter's canvas has it.
struct TAreaSize {
    int32_t Width;
    int32_t Height;
};

// Whether places on an area of that size map to the model's plane and back:
// two pixels at least each way. A plot area squeezed flat has none to spare.
bool Mappable(TAreaSize area);

// Between the canvas's pixels and the model's plane, by the plotter's rule:
// XStart at column 0, XEnd at column Width - 1, YEnd at row 0, YStart at row
// Height - 1. Places between pixels are fractions. Only on a mappable area.
long double ModelX(const TPlotView& view, TAreaSize area, long double column);
long double ModelY(const TPlotView& view, TAreaSize area, long double row);
long double ColumnOf(const TPlotView& view, TAreaSize area, long double x);
long double RowOf(const TPlotView& view, TAreaSize area, long double y);

// The view scaled by factor (below 1 zooms in) about the canvas place
// (column, row), which keeps showing the same model point.
TPlotView ZoomedAbout(const TPlotView& view, TAreaSize area, long double column, long double row, long double factor);
// The view whose picture is the old one moved by (dx, dy) pixels, as a drag moves it.
TPlotView Panned(const TPlotView& view, TAreaSize area, long double dx, long double dy);
// The view that fills the area with the box between two canvas places.
TPlotView Boxed(const TPlotView& view, TAreaSize area, long double column0, long double row0, long double column1,
                long double row1);
// The view that frames the bounds; an extent of 0 becomes 2 about its value,
// so that a point or a straight line still shows.
TPlotView Framing(const TModelBounds& bounds);
// Whether the axis fields can hold the view: finite limits, each axis's two
// apart by more than the fields' 15 digits tell.
bool Plottable(const TPlotView& view);
// Whether points within the bounds fall on pixels of the 32-bit range, as the
// plotter needs them to, on an area of that size.
bool PixelsFit(const TPlotView& view, TAreaSize area, const TModelBounds& bounds);

// The view widened in X or in Y about its centre, so that a model unit spans
// as many pixels across as up.
TPlotView AspectLocked(const TPlotView& view, TAreaSize area);

// The view a command asks for as it may be plotted on a canvas of that size,
// the curve's points within the bounds, if given: widened to the 1:1 aspect
// if locked. None where it cannot be: the canvas does not map, the fields
// cannot hold the view, or the points would leave the plotter's pixel range.
std::optional<TPlotView> Showable(TPlotView view, TAreaSize canvas, const TModelBounds* bounds, bool lockAspect);

// Whether a canvas place lies on the canvas or within margin pixels of it.
bool NearCanvas(TAreaSize canvas, long double column, long double row, long double margin);

// How the kept plot of one view is moved and scaled to preview another, on
// its canvas: the place (column, row) shows at (column * ScaleX() + OffsetX(),
// row * ScaleY() + OffsetY()). Only what a painter can draw: finite, neither
// axis scaled by more than MaxScale either way, the picture still on the canvas.
class TViewChange {
public:
    // Beyond it the preview would be one pixel blown up, or the whole plot
    // shrunk to less than one.
    static constexpr long double MaxScale = 1e4L;

    // The plot unmoved.
    TViewChange() = default;
    // None where the kept plot cannot preview the view: on a canvas that does
    // not map, from or to a view the fields cannot hold, scaled beyond
    // MaxScale, or moved off the canvas.
    static std::optional<TViewChange> Between(const TPlotView& from, const TPlotView& to, TAreaSize canvas);
    // From a plot on one canvas to the view on another (the area resized).
    static std::optional<TViewChange> Between(const TPlotView& from, TAreaSize fromCanvas, const TPlotView& to,
                                              TAreaSize toCanvas);

    double ScaleX() const { return FScaleX; }
    double ScaleY() const { return FScaleY; }
    double OffsetX() const { return FOffsetX; }
    double OffsetY() const { return FOffsetY; }

private:
    TViewChange(double scaleX, double scaleY, double offsetX, double offsetY)
        : FScaleX(scaleX), FScaleY(scaleY), FOffsetX(offsetX), FOffsetY(offsetY)
    {
    }

    double FScaleX = 1;
    double FScaleY = 1;
    double FOffsetX = 0;
    double FOffsetY = 0;
};

} // namespace kv
