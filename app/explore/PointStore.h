#pragma once

#include "app/explore/CellIndex.h"
#include "app/plot/PointObserver.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace kv {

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

// What lies nearest to a place on the canvas: the nearest drawn point and,
// where several passes of the curve reach its pixel, the first point of each
// pass in drawing order (the nearest point is the first of them).
struct TNearestPoints {
    std::vector<TStoredPoint> Passes;
    double Distance; // in pixels, from the place asked about to the curve
};

// What a plot drew, kept for asking afterwards where the curve lies. Filled as
// the plot's observer on the plot's thread; Finish, after the run, builds the
// indexes that Nearest reads. Only points within Margin pixels of the canvas
// are kept (no place on the canvas is nearer to the others than that).
// Memory: 44 bytes a kept point (the point and its place in the index) plus
// 4 bytes a pixel (12 while a decimated run lasts). A run of more than
// FullLimit points is decimated per pixel, keeping the lowest and the highest
// counter that reach it: then at most two points a pixel, whatever the run's
// length. Segments longer than Margin between kept points are indexed by the
// pixels they cross too, so that the middle of a long line finds its points:
// at most half an entry a pixel, 8 bytes each, beyond which long segments go
// unindexed; a decimated run indexes none (its points are dense).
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
    // A point nearer than the line through it wins; from a line, its nearer end.
    std::optional<TNearestPoints> Nearest(double x, double y, double reach) const;

private:
    // A candidate of a query: a cell's points or a line's end, and how far.
    struct TCandidate {
        std::size_t Cell;
        double Distance;
        uint32_t Number;
        bool Better(const TCandidate& other) const
        {
            return Distance < other.Distance || (Distance == other.Distance && Number < other.Number);
        }
    };

    std::optional<std::size_t> Cell(int32_t x, int32_t y) const;
    std::size_t Cells() const;
    void Decimate(std::size_t cell, const TStoredPoint& point);
    void AddSegment();
    std::vector<TStoredPoint> PassesAt(std::size_t cell) const;
    std::optional<TCandidate> NearestPoint(double x, double y, double reach) const;
    std::optional<TCandidate> NearestSegment(double x, double y, double reach) const;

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
    // Long segments while the run lasts: a pixel each crosses, and the
    // position of the point that ends it (the point before starts it).
    struct TSegmentCell {
        uint32_t Cell;
        uint32_t End;
    };
    std::vector<TSegmentCell> FSegmentCells;
    // After Finish: by cell, the positions of the points, in drawing order,
    // and of the ends of the long segments crossing it.
    TCellIndex FPointIndex;
    TCellIndex FSegmentIndex;
};

} // namespace kv
