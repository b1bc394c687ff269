/*
 * Rasterises lines into a vector of 32-bit pixels held row by row. LineTo starts from the stored
 * pen position and uses the stored colour; a segment with an end beyond the one-pixel border is
 * first cut by Clip, and the rest is walked in integer steps. Plot then drops the pixels that
 * still fall outside, such as those on the border itself.
 */
#include "app/plot/ImageCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kv {

namespace {

struct TSegment {
    int64_t X0, Y0, X1, Y1;
    // The end was moved to the border, so the next segment does not start there and LineTo must
    // plot that pixel itself.
    bool EndClipped = false;
};

// Cuts a segment to the rectangle one pixel around the image, so that points
// far outside cost nothing; false when nothing of it comes near the image.
bool Clip(TSegment& s, int64_t width, int64_t height)
{
    const double x0 = double(s.X0), y0 = double(s.Y0), dx = double(s.X1 - s.X0), dy = double(s.Y1 - s.Y0);
    // Liang-Barsky clipping: a point of the segment is start + t * (dx, dy), and it is inside
    // border i (left, right, top, bottom) while p[i] * t <= q[i].
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 + 1, double(width) - x0, y0 + 1, double(height) - y0};
    double t0 = 0, t1 = 1;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            // Parallel to this border: either outside it for the whole length or not limited by
            // it, and dividing by p[i] must be avoided.
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p enters through the border, a positive one leaves. From x = -50 to 50, the
        // left border gives -49 / -100 = 0.49, so the start moves to x = -1.
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1)
        return false;
    if (t1 < 1) {
        s.X1 = std::llround(x0 + t1 * dx);
        s.Y1 = std::llround(y0 + t1 * dy);
        s.EndClipped = true;
    }
    s.X0 = std::llround(x0 + t0 * dx);
    s.Y0 = std::llround(y0 + t0 * dy);
    return true;
}

// The same rectangle Clip cuts to, so a segment already within it keeps its exact ends.
bool Near(int64_t x, int64_t y, int64_t width, int64_t height) { return x >= -1 && x <= width && y >= -1 && y <= height; }

} // namespace

TImageCanvas::TImageCanvas(int32_t width, int32_t height)
    : FWidth(width), FHeight(height), FPixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
{
    FillBackground();
}

TImageCanvas TImageCanvas::Resized(int32_t width, int32_t height) const
{
    // Carries over pixels only; the new canvas's pen colour and position start at their defaults.
    TImageCanvas resized(width, height);
    const int64_t columns = std::min(width, FWidth);
    for (int64_t y = 0; y < std::min(height, FHeight); ++y) {
        const auto row = FPixels.begin() + static_cast<std::ptrdiff_t>(Offset(0, y));
        std::copy(row, row + columns, resized.FPixels.begin() + static_cast<std::ptrdiff_t>(resized.Offset(0, y)));
    }
    return resized;
}

void TImageCanvas::FillBackground() { std::fill(FPixels.begin(), FPixels.end(), OpaquePixel(0, 0, 0)); }

// Colour values carry beyond 24 bits into nothing: only the three colour bytes count.
void TImageCanvas::SetPenColor(int32_t colour)
{
    const auto c = static_cast<uint32_t>(colour);
    FPen = OpaquePixel(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void TImageCanvas::MoveTo(int32_t x, int32_t y)
{
    FPenX = x;
    FPenY = y;
}

void TImageCanvas::Plot(int64_t x, int64_t y)
{
    if (x >= 0 && y >= 0 && x < FWidth && y < FHeight)
        FPixels[Offset(x, y)] = FPen;
}

void TImageCanvas::LineTo(int32_t x, int32_t y)
{
    TSegment s{FPenX, FPenY, x, y};
    // The pen takes the true end before any cut or early return, so the next segment starts from
    // the right place.
    MoveTo(x, y);
    const int64_t w = FWidth, h = FHeight;
    if (!(Near(s.X0, s.Y0, w, h) && Near(s.X1, s.Y1, w, h)) && !Clip(s, w, h))
        return;
    // Bresenham from the start up to, not including, the end.
    const int64_t dx = std::llabs(s.X1 - s.X0), dy = -std::llabs(s.Y1 - s.Y0);
    const int64_t sx = s.X0 < s.X1 ? 1 : -1, sy = s.Y0 < s.Y1 ? 1 : -1;
    // From (0,0) to (4,2) this plots (0,0), (1,1), (2,1) and (3,2). A segment of no length plots
    // nothing.
    int64_t error = dx + dy, px = s.X0, py = s.Y0;
    while (px != s.X1 || py != s.Y1) {
        Plot(px, py);
        const int64_t e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            px += sx;
        }
        if (e2 <= dx) {
            error += dx;
            py += sy;
        }
    }
    if (s.EndClipped)
        Plot(px, py);
}

} // namespace kv
