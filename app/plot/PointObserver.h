#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kv {

// One point of a plot as the plotter drew it: the counter, the model's values
// of X and Y, where they fell on the canvas and the pen's colour there.
struct TDrawnPoint {
    int32_t Number; // 1 for the first point of its curve
    long double Counter;
    long double X;
    long double Y;
    int32_t PixelX;
    int32_t PixelY;
    int32_t Colour;
    bool PenDown; // a segment ends here; false at a curve's first point, after a point left out and where the colour is 0
    int32_t Curve = 0; // 0 for the main curve, then the further ones in their order
};

// Told of every point a plot draws, on the thread that draws it.
class TPointObserver {
public:
    virtual ~TPointObserver() = default;
    // Once per run, before its first point: how many points it will draw, all
    // its curves' (each curve's points follow the curve before's), and the canvas's size.
    virtual void BeginRun(int64_t points, int32_t width, int32_t height) = 0;
    // Before each curve's points: its number and name (empty for the main curve, number 0).
    virtual void BeginCurve(int32_t /*number*/, const std::string& /*name*/) {}
    virtual void Point(const TDrawnPoint& point) = 0;
};

// Tells each of its observers, in their order, what it is told.
class TPointObservers : public TPointObserver {
public:
    explicit TPointObservers(std::vector<TPointObserver*> observers = {}) : FObservers(std::move(observers)) {}

    void BeginRun(int64_t points, int32_t width, int32_t height) override
    {
        for (TPointObserver* observer : FObservers)
            observer->BeginRun(points, width, height);
    }
    void BeginCurve(int32_t number, const std::string& name) override
    {
        for (TPointObserver* observer : FObservers)
            observer->BeginCurve(number, name);
    }
    void Point(const TDrawnPoint& point) override
    {
        for (TPointObserver* observer : FObservers)
            observer->Point(point);
    }

private:
    std::vector<TPointObserver*> FObservers;
};

} // namespace kv
