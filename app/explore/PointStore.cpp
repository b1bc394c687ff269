#include "app/explore/PointStore.h"

#include <algorithm>
#include <cmath>

void TPointStore::BeginRun(int32_t points, int32_t width, int32_t height)
{
    FGridWidth = std::max(width, 0) + 2 * Margin;
    FGridHeight = std::max(height, 0) + 2 * Margin;
    FDecimated = points > FFullLimit;
    FPoints.clear();
    FBounds.reset();
    FCellStart.clear();
    FOrder.clear();
    if (FDecimated) {
        const auto cells = static_cast<std::size_t>(FGridWidth) * static_cast<std::size_t>(FGridHeight);
        FFirstInCell.assign(cells, 0);
        FLastInCell.assign(cells, 0);
    }
}

std::optional<std::size_t> TPointStore::Cell(int32_t x, int32_t y) const
{
    const int64_t gx = int64_t{x} + Margin;
    const int64_t gy = int64_t{y} + Margin;
    if (gx < 0 || gy < 0 || gx >= FGridWidth || gy >= FGridHeight)
        return std::nullopt;
    return static_cast<std::size_t>(gy * FGridWidth + gx);
}

void TPointStore::Point(const TDrawnPoint& point)
{
    if (!FBounds)
        FBounds = TModelBounds{point.X, point.X, point.Y, point.Y};
    FBounds->XMin = std::min(FBounds->XMin, point.X);
    FBounds->XMax = std::max(FBounds->XMax, point.X);
    FBounds->YMin = std::min(FBounds->YMin, point.Y);
    FBounds->YMax = std::max(FBounds->YMax, point.Y);
    const std::optional<std::size_t> cell = Cell(point.PixelX, point.PixelY);
    if (!cell)
        return;
    const TStoredPoint stored{static_cast<double>(point.Counter), static_cast<double>(point.X),
                              static_cast<double>(point.Y), point.PixelX, point.PixelY,
                              static_cast<uint32_t>(point.Colour), static_cast<uint32_t>(point.Number)};
    if (FDecimated)
        Decimate(*cell, stored);
    else
        FPoints.push_back(stored);
}

// The first point to reach a cell stays; the latest one replaces the second.
void TPointStore::Decimate(std::size_t cell, const TStoredPoint& point)
{
    uint32_t& first = FFirstInCell[cell];
    uint32_t& last = FLastInCell[cell];
    if (first != 0 && first != last) {
        FPoints[last - 1] = point;
        return;
    }
    FPoints.push_back(point);
    last = static_cast<uint32_t>(FPoints.size());
    if (first == 0)
        first = last;
}

// A counting sort of the points by cell: stable, so each cell lists its
// points in drawing order.
void TPointStore::Finish()
{
    FFirstInCell = std::vector<uint32_t>();
    FLastInCell = std::vector<uint32_t>();
    const auto cells = static_cast<std::size_t>(FGridWidth) * static_cast<std::size_t>(FGridHeight);
    FCellStart.assign(cells + 1, 0);
    for (const TStoredPoint& point : FPoints)
        ++FCellStart[*Cell(point.PixelX, point.PixelY) + 1];
    for (std::size_t i = 1; i <= cells; ++i)
        FCellStart[i] += FCellStart[i - 1];
    FOrder.resize(FPoints.size());
    std::vector<uint32_t> next(FCellStart.begin(), FCellStart.end() - 1);
    for (std::size_t i = 0; i < FPoints.size(); ++i)
        FOrder[next[*Cell(FPoints[i].PixelX, FPoints[i].PixelY)]++] = static_cast<uint32_t>(i);
}

std::size_t TPointStore::MemoryBytes() const
{
    return FPoints.size() * sizeof(TStoredPoint) +
           (FOrder.capacity() + FCellStart.capacity() + FFirstInCell.capacity() + FLastInCell.capacity()) *
               sizeof(uint32_t);
}

// A pass is a run of consecutive point numbers.
std::vector<TStoredPoint> TPointStore::PassesAt(std::size_t cell) const
{
    std::vector<TStoredPoint> passes;
    uint32_t previous = 0;
    for (uint32_t i = FCellStart[cell]; i < FCellStart[cell + 1]; ++i) {
        const TStoredPoint& point = FPoints[FOrder[i]];
        if (passes.empty() || point.Number != previous + 1)
            passes.push_back(point);
        previous = point.Number;
    }
    return passes;
}

std::optional<TNearestPoints> TPointStore::Nearest(double x, double y, double reach) const
{
    reach = std::min(reach, double{Margin});
    const bool nearGrid = x >= -2.0 * Margin && y >= -2.0 * Margin && x <= FGridWidth && y <= FGridHeight;
    if (FCellStart.empty() || !nearGrid)
        return std::nullopt;
    std::optional<std::size_t> best;
    double bestDistance = 0;
    uint32_t bestNumber = 0;
    const auto top = static_cast<int32_t>(std::ceil(y - reach));
    const auto bottom = static_cast<int32_t>(std::floor(y + reach));
    const auto left = static_cast<int32_t>(std::ceil(x - reach));
    const auto right = static_cast<int32_t>(std::floor(x + reach));
    for (int32_t py = top; py <= bottom; ++py) {
        for (int32_t px = left; px <= right; ++px) {
            const std::optional<std::size_t> cell = Cell(px, py);
            if (!cell || FCellStart[*cell] == FCellStart[*cell + 1])
                continue;
            const double distance = std::hypot(px - x, py - y);
            const uint32_t number = FPoints[FOrder[FCellStart[*cell]]].Number;
            if (distance > reach)
                continue;
            if (!best || distance < bestDistance || (distance == bestDistance && number < bestNumber)) {
                best = cell;
                bestDistance = distance;
                bestNumber = number;
            }
        }
    }
    if (!best)
        return std::nullopt;
    return TNearestPoints{PassesAt(*best), bestDistance};
}
