/*
 * Clips a segment by fractions of its length: each edge raises the entry fraction or lowers the
 * exit one, and what remains is rounded back to pixels.
 */
#include "app/plot/SegmentPixels.h"

#include <algorithm>
#include <cmath>

namespace kv {

bool ClipLine(double x0, double y0, double dx, double dy, double left, double top, double right, double bottom,
              double& t0, double& t1)
{
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    t0 = 0;
    t1 = 1;
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: wholly outside it, or not limited by it.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    return t0 <= t1;
}

bool ClipToImage(TPixelSegment& s, int64_t width, int64_t height)
{
    const double x0 = double(s.X0), y0 = double(s.Y0), dx = double(s.X1 - s.X0), dy = double(s.Y1 - s.Y0);
    double t0, t1;
    // On an image 10 wide, a level segment from X -101 to 99 gets t0 = 100/200, so it starts at
    // -1, and t1 = 111/200, so it ends at 10.
    if (!ClipLine(x0, y0, dx, dy, -1, -1, double(width), double(height), t0, t1))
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

} // namespace kv
