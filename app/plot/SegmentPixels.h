#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace kv {

// A line segment in pixels, from (X0, Y0) to (X1, Y1).
struct TPixelSegment {
    int64_t X0, Y0, X1, Y1;
    bool EndClipped = false; // the end was cut off: the pixel there is drawn too
};

// The part of the line from (x0, y0) to (x0 + dx, y0 + dy) inside the
// rectangle from (left, top) to (right, bottom), as the fractions t0 and t1
// of the way along it (Liang and Barsky); false when no part is inside.
bool ClipLine(double x0, double y0, double dx, double dy, double left, double top, double right, double bottom,
              double& t0, double& t1);

// Cuts a segment to the rectangle one pixel around an image of that size, so
// that points far outside cost nothing; false when nothing of it comes near.
bool ClipToImage(TPixelSegment& s, int64_t width, int64_t height);

// The pixel rule of the plot's segments, one source for every place that
// draws them: plot(offset) for each pixel of the segment from (x0, y0) to
// (x1, y1) that lies inside a width by height image (offset = y * width + x),
// in drawing order. Bresenham from the start up to, not including, the end,
// which is left for the next segment; a segment reaching far outside is
// clipped first, and then its cut end is drawn.
template <class TPlot>
void ForEachSegmentPixel(int32_t width, int32_t height, int32_t x0, int32_t y0, int32_t x1, int32_t y1, TPlot&& plot)
{
    const int64_t w = width, h = height;
    const auto near = [w, h](int64_t x, int64_t y) { return x >= -1 && x <= w && y >= -1 && y <= h; };
    TPixelSegment s{x0, y0, x1, y1};
    if (!(near(s.X0, s.Y0) && near(s.X1, s.Y1)) && !ClipToImage(s, w, h))
        return;
    const auto put = [&](int64_t x, int64_t y) {
        if (x >= 0 && y >= 0 && x < w && y < h)
            plot(static_cast<std::size_t>(y * w + x));
    };
    const int64_t dx = std::llabs(s.X1 - s.X0), dy = -std::llabs(s.Y1 - s.Y0);
    const int64_t sx = s.X0 < s.X1 ? 1 : -1, sy = s.Y0 < s.Y1 ? 1 : -1;
    int64_t error = dx + dy, px = s.X0, py = s.Y0;
    while (px != s.X1 || py != s.Y1) {
        put(px, py);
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
        put(px, py);
}

} // namespace kv
