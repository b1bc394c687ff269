/*
 * Turns the plotter's pen calls into the path hooks of a derived format. A path starts only at the
 * first LineTo, so moves without lines write nothing. Lifting the pen, changing colour, filling
 * the background and finishing all go through ClosePath, which keeps StartPath and EndPath paired.
 */
#include "app/export/PathCanvas.h"

#include <charconv>
#include <string>

namespace kv {

namespace {

double Centre(int32_t pixel) { return pixel + 0.5; }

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
    // The open path must end first, or the rectangle would be written into the middle of it.
    ClosePath();
    Background();
}

// Colour values carry beyond 24 bits into nothing: only the three colour bytes
// count, red in the lowest (as on the picture).
void TPathCanvas::SetPenColor(int32_t colour)
{
    const auto c = static_cast<uint32_t>(colour);
    // Swaps the outer bytes: 0x0000FF, red here, becomes 0xFF0000.
    const uint32_t rgb = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    if (rgb != FPen)
        ClosePath();
    FPen = rgb;
}

void TPathCanvas::MoveTo(int32_t x, int32_t y)
{
    ClosePath();
    FPenX = x;
    FPenY = y;
}

void TPathCanvas::LineTo(int32_t x, int32_t y)
{
    if (!FPathOpen)
        StartPath(FPen, Centre(FPenX), Centre(FPenY));
    FPathOpen = true;
    FDrawn = true;
    ContinuePath(Centre(x), Centre(y));
    FPenX = x;
    FPenY = y;
}

void TPathCanvas::Finish(TPlotProgress*)
{
    ClosePath();
    End();
}

void TPathCanvas::ClosePath()
{
    if (FPathOpen)
        EndPath();
    FPathOpen = false;
}

} // namespace kv
