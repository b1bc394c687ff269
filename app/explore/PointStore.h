#pragma once

#include "app/explore/CellIndex.h"
#include "app/plot/PointObserver.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace kv {

// A drawn point as the store keeps it: 48 bytes. Doubles hold the 15
// significant digits that the readout shows.
struct TStoredPoint {
    double Counter;
    double X;
    double Y;
    int32_t PixelX;
    int32_t PixelY;
    uint32_t Colour;
    uint32_t Number;    // its place in the run's drawing order, every curve's points after the curve's before
    uint32_t Curve = 0; // 0 for the main curve
};

// The model's extent of every point a run drew, on the canvas or not.
struct TModelBounds {
    long double XMin, XMax, YMin, YMax;
};

// What lies nearest to a place on the canvas: the nearest pixel the curves
// reach and each pass of a curve through it, in drawing order, as the pass's
// drawn point nearest to that pixel (the first pass's stands for the curve
// there), with the name of each pass's curve (empty for the main curve).
// Passes beyond those listed are counted.
struct TNearestPoints {
    std::vector<TStoredPoint> Passes;
    std::vector<std::string> Curves;
    double Distance;     // in pixels, from the place asked about to the pixel
    uint32_t MorePasses; // through the pixel, not listed
};

// What a plot drew, kept for asking afterwards where the curve lies. Filled as
// the plot's observer on the plot's thread; Finish, after the run, builds the
// index that Nearest reads. The curve reaches a pixel where a point of it
// lies or a line of it is drawn through it; a pass is a run of the curve's
// points and lines, one after the other, that reach the pixel, so that each
// pass counts once whatever the resolution: a long line crossing a pixel is a
// pass there, and so is a run of many points within one; a line that comes
// back to a pixel it left begins another, and so does each curve. Only pixels within
// Margin of the canvas are kept (no place on the canvas is nearer to the
// others than that).
// Memory: 12 bytes a pixel while the run lasts, 4 after it, and 56 bytes a
// pass listed: at most MostPassesListed a pixel, and no more than
// PassesPerPixel a pixel over the whole canvas (a curve that fills the canvas
// with passes, noise say, is counted beyond that), whatever the run's length.
class TPointStore : public TPointObserver {
public:
    static constexpr int32_t Margin = 8;
    static constexpr uint32_t MostPassesListed = 16;
    static constexpr std::size_t PassesPerPixel = 2;

    void BeginRun(int64_t points, int32_t width, int32_t height) override;
    void BeginCurve(int32_t number, const std::string& name) override;
    void Point(const TDrawnPoint& point) override;
    void Finish();

    // The passes listed, each as its point, in drawing order by pixel.
    std::size_t Size() const { return FPoints.size(); }
    const std::deque<TStoredPoint>& Points() const { return FPoints; }
    std::optional<TModelBounds> Bounds() const { return FBounds; }
    std::size_t MemoryBytes() const;

    // The curve's pixel nearest to the canvas place (x, y) within reach
    // pixels (at most Margin) and its passes; none when the curve comes no
    // nearer. Ties go to the pixel the curve reached first.
    std::optional<TNearestPoints> Nearest(double x, double y, double reach) const;

private:
    // A pass listed: its pixel, and the square of how far its point lies from the pixel.
    struct TPass {
        uint32_t Cell;
        float Distance;
    };

    std::optional<std::size_t> Cell(int64_t x, int64_t y) const;
    std::size_t Cells() const;
    // A point (alone) or the line from one point to the next reaches the
    // pixel; the nearer end of a line stands for it.
    void Reach(int64_t x, int64_t y, const TStoredPoint& from, const TStoredPoint* to);
    void ReachAlong(const TStoredPoint& from, const TStoredPoint& to);

    std::vector<std::string> FCurveNames; // by number
    // Numbers in drawing order: a curve's point n is FNumberBase + n; the
    // next curve's numbers begin two after the last, so that no pass runs on
    // from one curve into the next. (They wrap round after 2^32 points.)
    uint32_t FNumberBase = 0;
    uint32_t FNextBase = 0;
    int32_t FGridWidth = 0;
    int32_t FGridHeight = 0;
    std::optional<TModelBounds> FBounds;
    std::optional<TStoredPoint> FPrevious; // the point before, for the line to the next
    // In blocks: growing never copies the points, nor holds twice their memory.
    std::deque<TStoredPoint> FPoints; // the point of each pass listed
    std::vector<TPass> FPasses;
    std::size_t FPassBudget = 0;
    // While the run lasts, by pixel: the number of the last point or line that
    // reached it, and its pass's place in FPasses + 1 (0 when not listed).
    std::vector<uint32_t> FLastNumber;
    std::vector<uint32_t> FLastPass;
    // By pixel, the passes through it.
    std::vector<uint32_t> FPassCount;
    // After Finish: by pixel, the places of its passes in FPasses, in drawing order.
    TCellIndex FIndex;
};

} // namespace kv
