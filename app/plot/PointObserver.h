#pragma once

#include <cstdint>

namespace kv {

// One point of a plot as the plotter drew it: the counter, the model's values
// of X and Y, where they fell on the canvas and the pen's colour there.
struct TDrawnPoint {
    int32_t Number; // 1 for the first point of the run
    long double Counter;
    long double X;
    long double Y;
    int32_t PixelX;
    int32_t PixelY;
    int32_t Colour;
    bool PenDown; // a segment ends here; false at the first point and where the colour is 0
};

// Told of every point a plot draws, on the thread that draws it.
class TPointObserver {
public:
    virtual ~TPointObserver() = default;
    // Once per run, before its first point: how many points it will draw and the canvas's size.
    virtual void BeginRun(int32_t points, int32_t width, int32_t height) = 0;
    virtual void Point(const TDrawnPoint& point) = 0;
};

} // namespace kv
