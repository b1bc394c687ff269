#pragma once

#include <cstdint>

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

// Between the canvas's pixels and the model's plane, by the plotter's rule:
// XStart at column 0, XEnd at column Width - 1, YEnd at row 0, YStart at row
// Height - 1. Places between pixels are fractions.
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

} // namespace kv
