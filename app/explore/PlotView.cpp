/*
 * Converts between canvas pixels and the model's plane, and derives new views from old ones for
 * zooming, panning, boxing and framing. The conversions all rest on Units, the model distance of
 * one pixel step, and the view changes are built on them. Showable is the gate that a wanted view
 * passes before it is plotted, and TViewChange::Between expresses the step from one view to
 * another as a scale and an offset per axis. The functions keep no state, and an axis may run
 * backwards, which gives it negative units.
 */
#include "app/explore/PlotView.h"

#include "app/document/MathModel.h"
#include "app/explore/PointStore.h"

#include <cmath>

namespace kv {

namespace {

// Model units per pixel step along an axis of the given pixel length.
long double Units(long double start, long double end, int32_t pixels)
{
    // The first and last pixels sit on the limits themselves, so 101 pixels over 0 to 10 make 100
    // steps of 0.1. A single pixel would divide by zero, hence the two that Mappable asks for.
    return (end - start) / (pixels - 1.0L);
}

// A span of length about its centre, keeping its direction.
void Widen(long double& start, long double& end, long double length)
{
    const long double centre = (start + end) / 2;
    // Equal limits give a difference of 0, which counts as positive: 3 to 3 widened to length 2
    // becomes 2 to 4.
    const long double half = std::copysign(length / 2, end - start);
    start = centre - half;
    end = centre + half;
}

// Two limits that the 15-digit fields still tell apart, with room to spare.
bool Distinct(long double start, long double end)
{
    const long double magnitude = std::fmax(std::fabs(start), std::fabs(end));
    // The bound is relative: limits near 1000 must differ by more than 1e-9. The difference is
    // tested for finiteness too, as two finite limits can be too far apart, and as fmax passes
    // over a single NaN.
    return std::isfinite(magnitude) && std::isfinite(end - start) && std::fabs(end - start) > magnitude * 1e-12L;
}

// One axis of a view change: the kept plot's pixel p goes to p * Scale + Offset.
struct TAxisChange {
    long double Scale;
    long double Offset;
};

// Finite, within the scale's bound, and the picture's pixels 0 to pixels
// still overlapping the canvas's.
bool Drawable(TAxisChange change, int32_t pixels)
{
    const long double scale = std::fabs(change.Scale);
    // Written as a negated range test so that a NaN scale is refused as well.
    if (!(scale >= 1 / TViewChange::MaxScale && scale <= TViewChange::MaxScale) || !std::isfinite(change.Offset))
        return false;
    // A negative scale mirrors the picture and puts its far edge first, so the edges are ordered
    // before the test. With 100 pixels and a scale of 2, an offset of -150 leaves -150 to 50 and
    // overlaps, while -200 ends at 0 and does not.
    const long double far = change.Offset + change.Scale * pixels;
    return std::fmin(change.Offset, far) < pixels && std::fmax(change.Offset, far) > 0;
}

} // namespace

bool Mappable(TAreaSize area) { return area.Width >= 2 && area.Height >= 2; }

TPlotView TPlotView::Of(const TMathModel& model)
{
    return {model.XAxisStart, model.XAxisEnd, model.YAxisStart, model.YAxisEnd};
}

long double ModelX(const TPlotView& view, TAreaSize area, long double column)
{
    return view.XStart + column * Units(view.XStart, view.XEnd, area.Width);
}

long double ModelY(const TPlotView& view, TAreaSize area, long double row)
{
    // Rows count downwards while Y grows upwards, so the row is taken off the upper limit.
    return view.YEnd - row * Units(view.YStart, view.YEnd, area.Height);
}

long double ColumnOf(const TPlotView& view, TAreaSize area, long double x)
{
    return (x - view.XStart) / Units(view.XStart, view.XEnd, area.Width);
}

long double RowOf(const TPlotView& view, TAreaSize area, long double y)
{
    return (view.YEnd - y) / Units(view.YStart, view.YEnd, area.Height);
}

TPlotView ZoomedAbout(const TPlotView& view, TAreaSize area, long double column, long double row, long double factor)
{
    const long double x = ModelX(view, area, column);
    const long double y = ModelY(view, area, row);
    // Each limit's distance from the fixed point is multiplied by the factor: 0 to 10 about 2 with
    // factor 0.5 becomes 1 to 6.
    return {x - (x - view.XStart) * factor, x + (view.XEnd - x) * factor, y - (y - view.YStart) * factor,
            y + (view.YEnd - y) * factor};
}

TPlotView Panned(const TPlotView& view, TAreaSize area, long double dx, long double dy)
{
    const long double moveX = dx * Units(view.XStart, view.XEnd, area.Width);
    const long double moveY = dy * Units(view.YStart, view.YEnd, area.Height);
    // The limits move against the picture in X but with it in Y, as rows count downwards. Over 0
    // to 10 on 101 columns, a drag of 10 pixels to the right gives -1 to 9.
    return {view.XStart - moveX, view.XEnd - moveX, view.YStart + moveY, view.YEnd + moveY};
}

TPlotView Boxed(const TPlotView& view, TAreaSize area, long double column0, long double row0, long double column1,
                long double row1)
{
    // Sorted so that the box may be dragged from any corner without mirroring the view; the bottom
    // row then supplies YStart.
    const long double left = std::fmin(column0, column1);
    const long double right = std::fmax(column0, column1);
    const long double top = std::fmin(row0, row1);
    const long double bottom = std::fmax(row0, row1);
    return {ModelX(view, area, left), ModelX(view, area, right), ModelY(view, area, bottom),
            ModelY(view, area, top)};
}

TPlotView Framing(const TModelBounds& bounds)
{
    TPlotView view{bounds.XMin, bounds.XMax, bounds.YMin, bounds.YMax};
    if (view.XStart == view.XEnd)
        Widen(view.XStart, view.XEnd, 2);
    if (view.YStart == view.YEnd)
        Widen(view.YStart, view.YEnd, 2);
    return view;
}

bool Plottable(const TPlotView& view)
{
    return Distinct(view.XStart, view.XEnd) && Distinct(view.YStart, view.YEnd);
}

bool PixelsFit(const TPlotView& view, TAreaSize area, const TModelBounds& bounds)
{
    // Below the 32-bit limit with room for the rounding.
    const long double limit = 2e9L;
    const long double places[] = {ColumnOf(view, area, bounds.XMin), ColumnOf(view, area, bounds.XMax),
                                  RowOf(view, area, bounds.YMin), RowOf(view, area, bounds.YMax)};
    for (const long double place : places) {
        // The negated comparison also refuses a NaN place.
        if (!(std::fabs(place) < limit))
            return false;
    }
    return true;
}

TPlotView AspectLocked(const TPlotView& view, TAreaSize area)
{
    TPlotView locked = view;
    const long double unitsX = std::fabs(Units(view.XStart, view.XEnd, area.Width));
    const long double unitsY = std::fabs(Units(view.YStart, view.YEnd, area.Height));
    // The axis with fewer units per pixel is widened, so nothing that was in view is lost. On 201
    // by 101 pixels with both axes 0 to 10, X has 0.05 and Y 0.1 units a pixel, so X grows to a
    // length of 20, from -5 to 15.
    if (unitsX < unitsY)
        Widen(locked.XStart, locked.XEnd, unitsY * (area.Width - 1.0L));
    else if (unitsY < unitsX)
        Widen(locked.YStart, locked.YEnd, unitsX * (area.Height - 1.0L));
    return locked;
}

std::optional<TPlotView> Showable(TPlotView view, TAreaSize canvas, const TModelBounds* bounds, bool lockAspect)
{
    if (!Mappable(canvas) || !Plottable(view))
        return std::nullopt;
    if (lockAspect)
        view = AspectLocked(view, canvas);
    // Asked again because widening may have pushed the limits out of range; the pixel test must
    // likewise see the final view, as the aspect lock moves the points' places.
    if (!Plottable(view) || (bounds && !PixelsFit(view, canvas, *bounds)))
        return std::nullopt;
    return view;
}

bool NearCanvas(TAreaSize canvas, long double column, long double row, long double margin)
{
    return column >= -margin && column <= canvas.Width + margin && row >= -margin && row <= canvas.Height + margin;
}

std::optional<TViewChange> TViewChange::Between(const TPlotView& from, const TPlotView& to, TAreaSize canvas)
{
    return Between(from, canvas, to, canvas);
}

std::optional<TViewChange> TViewChange::Between(const TPlotView& from, TAreaSize fromCanvas, const TPlotView& to,
                                                TAreaSize toCanvas)
{
    if (!Mappable(fromCanvas) || !Mappable(toCanvas) || !Plottable(from) || !Plottable(to))
        return std::nullopt;
    // Both mappings are linear, so pixels 0 and 1 are enough: where 0 lands is the offset, and the
    // distance from there to where 1 lands is the scale. From 0 to 10 to a view of 0 to 5, both on
    // 101 columns, column 1 is x = 0.1 and lands on column 2, a scale of 2.
    const long double x0 = ColumnOf(to, toCanvas, ModelX(from, fromCanvas, 0));
    const long double y0 = RowOf(to, toCanvas, ModelY(from, fromCanvas, 0));
    const TAxisChange x{ColumnOf(to, toCanvas, ModelX(from, fromCanvas, 1)) - x0, x0};
    const TAxisChange y{RowOf(to, toCanvas, ModelY(from, fromCanvas, 1)) - y0, y0};
    if (!Drawable(x, toCanvas.Width) || !Drawable(y, toCanvas.Height))
        return std::nullopt;
    return TViewChange(static_cast<double>(x.Scale), static_cast<double>(y.Scale), static_cast<double>(x.Offset),
                       static_cast<double>(y.Offset));
}

} // namespace kv
