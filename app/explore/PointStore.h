#pragma once

#include "app/plot/PointObserver.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

// A drawn point as the store keeps it: 40 bytes. Doubles hold the 15
// significant digits that the readout shows.
struct TStoredPoint {
    double Counter;
    double X;
    double Y;
    int32_t PixelX;
    int32_t PixelY;
    uint32_t Colour;
    uint32_t Number; // the point's number in its run, 1 for the first
};

// The model's extent of every point a run drew, on the canvas or not.
struct TModelBounds {
    long double XMin, XMax, YMin, YMax;
};

// What lies nearest to a place on the canvas: the nearest point and, where
// several passes of the curve reach its pixel, the first point of each pass
// in drawing order (the nearest point is the first of them).
struct TNearestPoints {
    std::vector<TStoredPoint> Passes;
    double Distance; // in pixels, from the place asked about
};

// What a plot drew, kept for asking afterwards where the curve lies. Filled as
// the plot's observer on the plot's thread; Finish, after the run, builds the
// index that Nearest reads. Only points within Margin pixels of the canvas
// are kept (no place on the canvas is nearer to the others than that).
// Memory: 44 bytes a kept point (the point and its place in the index) plus
// 4 bytes a pixel (12 while a decimated run lasts). A run of more than FullLimit points is decimated per
// pixel, keeping the lowest and the highest counter that reach it: then at
// most two points a pixel, whatever the run's length.
class TPointStore : public TPointObserver {
public:
    static constexpr int32_t Margin = 8;
    static constexpr int32_t DefaultFullLimit = 5000000;

    explicit TPointStore(int32_t fullLimit = DefaultFullLimit) : FFullLimit(fullLimit) {}

    void BeginRun(int32_t points, int32_t width, int32_t height) override;
    void Point(const TDrawnPoint& point) override;
    void Finish();

    bool Decimated() const { return FDecimated; }
    std::size_t Size() const { return FPoints.size(); }
    const std::deque<TStoredPoint>& Points() const { return FPoints; }
    std::optional<TModelBounds> Bounds() const { return FBounds; }
    std::size_t MemoryBytes() const;

    // The points nearest to the canvas place (x, y) within reach pixels (at
    // most Margin), none when no point is that near. Ties go to the point drawn first.
    std::optional<TNearestPoints> Nearest(double x, double y, double reach) const;

private:
    std::optional<std::size_t> Cell(int32_t x, int32_t y) const;
    void Decimate(std::size_t cell, const TStoredPoint& point);
    std::vector<TStoredPoint> PassesAt(std::size_t cell) const;

    int32_t FFullLimit;
    int32_t FGridWidth = 0;
    int32_t FGridHeight = 0;
    bool FDecimated = false;
    // In blocks: growing never copies the points, nor holds twice their memory.
    std::deque<TStoredPoint> FPoints;
    std::optional<TModelBounds> FBounds;
    // While a decimated run lasts: per cell the lowest and highest counter's
    // point, as positions in FPoints (0 for none, else position + 1).
    std::vector<uint32_t> FFirstInCell;
    std::vector<uint32_t> FLastInCell;
    // After Finish: the positions of the points of cell i, in drawing order,
    // are FOrder[FCellStart[i]] to FOrder[FCellStart[i + 1]] (excluded).
    std::vector<uint32_t> FCellStart;
    std::vector<uint32_t> FOrder;
};
