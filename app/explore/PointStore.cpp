/*
 * Records which points of a plot run passed over each pixel, so that the ones nearest to a canvas
 * place can be looked up. A run goes through BeginRun, then BeginCurve and its Point calls for
 * each curve, then Finish, which builds the index that Nearest searches. Point hands each dot or
 * line to Reach pixel by pixel, and Reach decides whether the curve is still on the same pass over
 * that pixel or has come back for a new one. FPasses and FPoints grow together, so one position
 * serves both.
 */
#include "app/explore/PointStore.h"

#include "app/plot/SegmentPixels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kv {


void TPointStore::BeginRun(int64_t, int32_t width, int32_t height)
{
    FCurveNames.clear();
    FNumberBase = 0;
    FNextBase = 0;
    // The grid has a border of Margin pixels on every side, so that points just off the canvas can
    // be found too.
    FGridWidth = std::max(width, 0) + 2 * Margin;
    FGridHeight = std::max(height, 0) + 2 * Margin;
    FBounds.reset();
    FPrevious.reset();
    FPoints.clear();
    FPasses.clear();
    FPassBudget = Cells() * PassesPerPixel;
    // In these two arrays 0 stands for no point yet and no listed pass.
    FLastNumber.assign(Cells(), 0);
    FLastPass.assign(Cells(), 0);
    FPassCount.assign(Cells(), 0);
    // With an empty index Nearest finds nothing until Finish builds the new one.
    FIndex = TCellIndex();
}

void TPointStore::BeginCurve(int32_t number, const std::string& name)
{
    // Grows only, so curves may begin in any order; numbers skipped have an empty name. The number
    // must not be negative.
    FCurveNames.resize(std::max(FCurveNames.size(), static_cast<std::size_t>(number) + 1));
    FCurveNames[static_cast<std::size_t>(number)] = name;
    FNumberBase = FNextBase;
    // Forgotten so that no line is drawn from the last curve's end to this one's start.
    FPrevious.reset();
}

std::size_t TPointStore::Cells() const
{
    return static_cast<std::size_t>(FGridWidth) * static_cast<std::size_t>(FGridHeight);
}

std::optional<std::size_t> TPointStore::Cell(int64_t x, int64_t y) const
{
    // Canvas pixel (-Margin, -Margin) is cell 0, and cells run row by row.
    const int64_t gx = x + Margin;
    const int64_t gy = y + Margin;
    if (gx < 0 || gy < 0 || gx >= FGridWidth || gy >= FGridHeight)
        return std::nullopt;
    return static_cast<std::size_t>(gy * FGridWidth + gx);
}

void TPointStore::Point(const TDrawnPoint& point)
{
    // The bounds take in every point, also those far outside the grid, and before the values are
    // narrowed to double.
    if (!FBounds)
        FBounds = TModelBounds{point.X, point.X, point.Y, point.Y};
    FBounds->XMin = std::min(FBounds->XMin, point.X);
    FBounds->XMax = std::max(FBounds->XMax, point.X);
    FBounds->YMin = std::min(FBounds->YMin, point.Y);
    FBounds->YMax = std::max(FBounds->YMax, point.Y);
    const uint32_t number = FNumberBase + static_cast<uint32_t>(point.Number);
    // A step of 2 leaves a number unused between curves: after a last number of 9 the next base is
    // 11, so Reach cannot take the new curve's start for a continuation of the old one.
    FNextBase = number + 2;
    const TStoredPoint stored{static_cast<double>(point.Counter),
                              static_cast<double>(point.X),
                              static_cast<double>(point.Y),
                              point.PixelX,
                              point.PixelY,
                              static_cast<uint32_t>(point.Colour),
                              number,
                              static_cast<uint32_t>(point.Curve)};
    if (point.PenDown && FPrevious)
        ReachAlong(*FPrevious, stored);
    else
        Reach(stored.PixelX, stored.PixelY, stored, nullptr);
    // Set last, as Reach compares with the point before this one.
    FPrevious = stored;
}

// The pixels the plot draws the line through, by the plot's own pixel rule,
// then its end's (which the next line draws): a line from far off costs what
// its part near the canvas does.
void TPointStore::ReachAlong(const TStoredPoint& from, const TStoredPoint& to)
{
    // The walk runs in grid coordinates, with the border inside them, and each cell is turned back
    // into a canvas pixel for Reach.
    ForEachSegmentPixel(FGridWidth, FGridHeight, from.PixelX + Margin, from.PixelY + Margin, to.PixelX + Margin,
                        to.PixelY + Margin, [&](std::size_t cell) {
                            const auto x = static_cast<int64_t>(cell % std::size_t(FGridWidth)) - Margin;
                            const auto y = static_cast<int64_t>(cell / std::size_t(FGridWidth)) - Margin;
                            Reach(x, y, from, &to);
                        });
    Reach(to.PixelX, to.PixelY, from, &to);
}

// The same pass goes on where this point or line reached the pixel before,
// or the one before it ended in the pixel: the curve has not left it.
void TPointStore::Reach(int64_t x, int64_t y, const TStoredPoint& from, const TStoredPoint* to)
{
    const TStoredPoint& near = from;
    const TStoredPoint* far = to;
    const uint32_t number = to ? to->Number : from.Number;
    const bool stayed = FPrevious && FPrevious->PixelX == x && FPrevious->PixelY == y;
    const std::optional<std::size_t> cell = Cell(x, y);
    if (!cell)
        return;
    // A line's nearer end stands for it; the earlier end on a tie. Squares of
    // distances compare as the distances do.
    const auto distance = [&](const TStoredPoint& p) {
        const double dx = p.PixelX - double(x), dy = p.PixelY - double(y);
        return dx * dx + dy * dy;
    };
    const TStoredPoint& candidate = far && distance(*far) < distance(near) ? *far : near;
    const auto away = static_cast<float>(distance(candidate));
    uint32_t& last = FLastNumber[*cell];
    const bool samePass = last != 0 && (last == number || (last + 1 == number && stayed));
    last = number;
    uint32_t& listed = FLastPass[*cell];
    if (samePass) {
        // A listed pass keeps the closest point it has had so far. The entry is one more than the
        // position in the lists, so that 0 can mean unlisted.
        if (listed != 0 && away < FPasses[listed - 1].Distance) {
            FPasses[listed - 1].Distance = away;
            FPoints[listed - 1] = candidate;
        }
        return;
    }
    // Cleared before the limits are tested, so that a pass that is not listed cannot overwrite the
    // entry of the one before it.
    listed = 0;
    // The count goes up even when the pass is not listed; Nearest reports the surplus from it.
    if (++FPassCount[*cell] > MostPassesListed || FPasses.size() >= FPassBudget)
        return;
    FPasses.push_back({static_cast<uint32_t>(*cell), away});
    FPoints.push_back(candidate);
    listed = static_cast<uint32_t>(FPasses.size());
}

void TPointStore::Finish()
{
    // Assigning new vectors gives the memory back, which clear would not. Point relies on both
    // arrays, so no point may follow until the next BeginRun. FPassCount stays, as Nearest needs
    // it.
    FLastNumber = std::vector<uint32_t>();
    FLastPass = std::vector<uint32_t>();
    FIndex.Build(
        Cells(), FPasses.size(), [this](std::size_t i) { return FPasses[i].Cell; },
        [](std::size_t i) { return static_cast<uint32_t>(i); });
}

std::size_t TPointStore::MemoryBytes() const
{
    return FPoints.size() * sizeof(TStoredPoint) + FPasses.capacity() * sizeof(TPass) +
           (FLastNumber.capacity() + FLastPass.capacity() + FPassCount.capacity()) * sizeof(uint32_t) +
           FIndex.MemoryBytes();
}

std::optional<TNearestPoints> TPointStore::Nearest(double x, double y, double reach) const
{
    reach = std::min(reach, double{Margin});
    // Places too far off to reach a grid cell are turned away here, NaN included, which also keeps
    // the conversions to integers below in range.
    const bool nearGrid = x >= -2.0 * Margin && y >= -2.0 * Margin && x <= FGridWidth && y <= FGridHeight;
    if (!nearGrid || FPassCount.empty())
        return std::nullopt;
    std::optional<std::size_t> best;
    double bestDistance = 0;
    uint32_t bestNumber = 0;
    // Only whole pixels within the reach are visited: y = 10.3 with a reach of 2 gives rows 9 to
    // 12.
    for (auto py = static_cast<int64_t>(std::ceil(y - reach)); py <= static_cast<int64_t>(std::floor(y + reach)); ++py) {
        for (auto px = static_cast<int64_t>(std::ceil(x - reach)); px <= static_cast<int64_t>(std::floor(x + reach));
             ++px) {
            const std::optional<std::size_t> cell = Cell(px, py);
            if (!cell || FIndex.At(*cell).empty())
                continue;
            const double distance = std::hypot(double(px) - x, double(py) - y);
            // The index keeps the passes in the order they were listed, so the front one is the
            // earliest; between pixels equally far away the lower number wins.
            const uint32_t number = FPoints[FIndex.At(*cell).front()].Number;
            const bool better = !best || distance < bestDistance || (distance == bestDistance && number < bestNumber);
            // The loops cover a square, so its corners still have to be refused by distance.
            if (distance <= reach && better) {
                best = cell;
                bestDistance = distance;
                bestNumber = number;
            }
        }
    }
    if (!best)
        return std::nullopt;
    TNearestPoints nearest{{}, {}, bestDistance, 0};
    for (const uint32_t pass : FIndex.At(*best)) {
        nearest.Passes.push_back(FPoints[pass]);
        const uint32_t curve = FPoints[pass].Curve;
        nearest.Curves.push_back(curve < FCurveNames.size() ? FCurveNames[curve] : std::string());
    }
    nearest.MorePasses = FPassCount[*best] - static_cast<uint32_t>(nearest.Passes.size());
    return nearest;
}

} // namespace kv
