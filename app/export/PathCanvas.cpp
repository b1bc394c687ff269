/*
 * Turns pen calls into the path parts that a format's class writes. ModelPoint leaves an exact
 * place that the next MoveTo or LineTo uses up; LineTo opens a path only when there is a line to
 * draw, and a lifted pen, a new colour, a background or Finish closes it.
 */
#include "app/export/PathCanvas.h"

#include <charconv>
#include <string>

namespace kv {

namespace {

double Centre(double pixel) { return pixel + 0.5; }

} // namespace

std::string CoordinateText(double value)
{
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

void TPathCanvas::Open() { Begin(); }

void TPathCanvas::FillBackground()
{
    if (!FDrawn)
        return;
    ClosePath();
    Background();
}

// Colour values carry beyond 24 bits into nothing: only the three colour bytes
// count, red in the lowest (as on the picture).
void TPathCanvas::SetPenColor(int32_t colour)
{
    const auto c = static_cast<uint32_t>(colour);
    // Swaps red and blue: 0x0000FF, red in the plotter's order, becomes 0xFF0000.
    const uint32_t rgb = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    // The pen's place is kept, so the next line starts a path in the new colour where this one
    // ended.
    if (rgb != FPen)
        ClosePath();
    FPen = rgb;
}

void TPathCanvas::ModelPoint(long double, long double, long double, long double column, long double row)
{
    FPlace = {Centre(static_cast<double>(column)), Centre(static_cast<double>(row))};
}

void TPathCanvas::PlaceOf(int32_t x, int32_t y, double& px, double& py)
{
    px = FPlace ? FPlace->first : Centre(x);
    py = FPlace ? FPlace->second : Centre(y);
    // Used once, so that a later call told no place falls back to its own pixel's centre.
    FPlace.reset();
}

void TPathCanvas::MoveTo(int32_t x, int32_t y)
{
    ClosePath();
    PlaceOf(x, y, FPenX, FPenY);
}

void TPathCanvas::LineTo(int32_t x, int32_t y)
{
    // Must come before PlaceOf overwrites the pen's place, which is still the line's start here.
    if (!FPathOpen)
        StartPath(FPen, FPenX, FPenY);
    FPathOpen = true;
    FDrawn = true;
    PlaceOf(x, y, FPenX, FPenY);
    ContinuePath(FPenX, FPenY);
}

void TPathCanvas::Finish(TPlotProgress*)
{
    // The curve's path has to end before the axes write lines and labels of their own.
    ClosePath();
    if (FAxes)
        DrawAxes();
    End();
}

// Lines through the middle of their pixel row or column, as the picture has them.
void TPathCanvas::DrawAxes()
{
    for (const TGridLine& line : FAxes->Lines) {
        const TOverlayColour colour = line.Axis ? AxisColour : GridColour;
        const double at = Centre(0) + line.At;
        if (line.Vertical)
            GridLine(at, 0, at, FAxes->Height, colour);
        else
            GridLine(0, at, FAxes->Width, at, colour);
    }
    for (const TAxisLabel& label : FAxes->Labels)
        Label(label.X, label.Baseline, label.Text, FAxes->Font, LabelColour);
}

void TPathCanvas::ClosePath()
{
    if (FPathOpen)
        EndPath();
    FPathOpen = false;
}

} // namespace kv
