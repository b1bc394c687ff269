/*
 * Keeps a run's drawn points on a grid of pixel cells and finds which of them, or which long line
 * between them, lies nearest to a place. BeginRun sizes the grid and clears the last run, Point
 * fills the store, and Finish turns what was gathered into the two cell indexes that Nearest
 * searches, so the calls must come in that order. Positions in FPoints tie the parts together: the
 * decimation tables, the segment entries and both indexes refer to points by them.
 */
#include "app/explore/PointStore.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kv {

namespace {

// The distance from (x, y) to the segment from (x0, y0) to (x1, y1).
double SegmentDistance(double x, double y, double x0, double y0, double x1, double y1)
{
    const double dx = x1 - x0, dy = y1 - y0;
    const double length2 = dx * dx + dy * dy;
    // The place's projection along the segment, 0 at its start and 1 at its end. For (12, 3) and a
    // segment from (0, 0) to (10, 0) it is 1.2, clamped to 1, so the distance is about 3.6. A
    // segment of no length counts as its start.
    const double t = length2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
}

} // namespace

void TPointStore::BeginRun(int32_t points, int32_t width, int32_t height)
{
    // The margin lies on both sides, so an 800 by 600 canvas gets 816 by 616 cells; a negative
    // size counts as 0.
    FGridWidth = std::max(width, 0) + 2 * Margin;
    FGridHeight = std::max(height, 0) + 2 * Margin;
    FDecimated = points > FFullLimit;
    FPoints.clear();
    FBounds.reset();
    FSegmentCells.clear();
    FPointIndex = TCellIndex();
    FSegmentIndex = TCellIndex();
    if (FDecimated) {
        FFirstInCell.assign(Cells(), 0);
        FLastInCell.assign(Cells(), 0);
    }
}

std::size_t TPointStore::Cells() const
{
    return static_cast<std::size_t>(FGridWidth) * static_cast<std::size_t>(FGridHeight);
}

std::optional<std::size_t> TPointStore::Cell(int32_t x, int32_t y) const
{
    const int64_t gx = int64_t{x} + Margin;
    const int64_t gy = int64_t{y} + Margin;
    if (gx < 0 || gy < 0 || gx >= FGridWidth || gy >= FGridHeight)
        return std::nullopt;
    // Row by row: on a grid 816 cells wide, pixel (0, 0) is cell 8 * 816 + 8 = 6536.
    return static_cast<std::size_t>(gy * FGridWidth + gx);
}

void TPointStore::Point(const TDrawnPoint& point)
{
    // The bounds are taken before the cell test because they cover points off the grid too.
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
    if (FDecimated) {
        Decimate(*cell, stored);
        return;
    }
    FPoints.push_back(stored);
    if (point.PenDown)
        AddSegment();
}

// The first point to reach a cell stays; the latest one replaces the second.
void TPointStore::Decimate(std::size_t cell, const TStoredPoint& point)
{
    uint32_t& first = FFirstInCell[cell];
    uint32_t& last = FLastInCell[cell];
    // Equal entries mean one point so far, differing ones two. A cell's first point, kept at
    // position 0, sets both entries to 1; a second at position 5 sets last to 6; a third
    // overwrites position 5, so the store stops growing for that cell.
    if (first != 0 && first != last) {
        FPoints[last - 1] = point;
        return;
    }
    FPoints.push_back(point);
    last = static_cast<uint32_t>(FPoints.size());
    if (first == 0)
        first = last;
}

// The line that ends at the point just kept, when the point before it was
// kept too and the line is long: each pixel it crosses, by steps of at most a
// pixel along its longer direction.
void TPointStore::AddSegment()
{
    if (FPoints.size() < 2)
        return;
    const TStoredPoint& end = FPoints.back();
    const TStoredPoint& start = FPoints[FPoints.size() - 2];
    const int64_t dx = int64_t{end.PixelX} - start.PixelX;
    const int64_t dy = int64_t{end.PixelY} - start.PixelY;
    const int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
    const bool room = FSegmentCells.size() + static_cast<std::size_t>(steps) <= Cells() / 2;
    // A gap in the numbers means that a point between the two fell off the grid, so no single line
    // joins them. The room is tested for the whole length beforehand, so a line is indexed
    // entirely or not at all.
    if (start.Number + 1 != end.Number || steps <= Margin || !room)
        return;
    const auto position = static_cast<uint32_t>(FPoints.size() - 1);
    for (int64_t step = 0; step <= steps; ++step) {
        const auto x = static_cast<int32_t>(std::lround(start.PixelX + static_cast<double>(dx * step) / steps));
        const auto y = static_cast<int32_t>(std::lround(start.PixelY + static_cast<double>(dy * step) / steps));
        if (const std::optional<std::size_t> cell = Cell(x, y))
            FSegmentCells.push_back({static_cast<uint32_t>(*cell), position});
    }
}

void TPointStore::Finish()
{
    // Assigning an empty vector gives the memory back, which clear() need not do. Decimate writes
    // to these tables, so no point may follow until the next BeginRun.
    FFirstInCell = std::vector<uint32_t>();
    FLastInCell = std::vector<uint32_t>();
    FPointIndex.Build(
        Cells(), FPoints.size(), [this](std::size_t i) { return *Cell(FPoints[i].PixelX, FPoints[i].PixelY); },
        [](std::size_t i) { return static_cast<uint32_t>(i); });
    FSegmentIndex.Build(
        Cells(), FSegmentCells.size(), [this](std::size_t i) { return FSegmentCells[i].Cell; },
        [this](std::size_t i) { return FSegmentCells[i].End; });
    FSegmentCells = std::vector<TSegmentCell>();
}

std::size_t TPointStore::MemoryBytes() const
{
    return FPoints.size() * sizeof(TStoredPoint) + FSegmentCells.capacity() * sizeof(TSegmentCell) +
           (FFirstInCell.capacity() + FLastInCell.capacity()) * sizeof(uint32_t) + FPointIndex.MemoryBytes() +
           FSegmentIndex.MemoryBytes();
}

// A pass is a run of consecutive point numbers.
std::vector<TStoredPoint> TPointStore::PassesAt(std::size_t cell) const
{
    std::vector<TStoredPoint> passes;
    uint32_t previous = 0;
    for (const uint32_t position : FPointIndex.At(cell)) {
        const TStoredPoint& point = FPoints[position];
        // Numbers 4, 5, 6, 90, 91 in one cell give the points 4 and 90. The test for empty lets in
        // point 1, whose number equals previous + 1 from the start.
        if (passes.empty() || point.Number != previous + 1)
            passes.push_back(point);
        previous = point.Number;
    }
    return passes;
}

std::optional<TPointStore::TCandidate> TPointStore::NearestPoint(double x, double y, double reach) const
{
    std::optional<TCandidate> best;
    // Only whole pixels inside the square matter: y = 10.3 with reach 2 gives rows 9 to 12. The
    // square's corners lie beyond reach, hence the distance test below.
    const auto top = static_cast<int32_t>(std::ceil(y - reach));
    const auto bottom = static_cast<int32_t>(std::floor(y + reach));
    const auto left = static_cast<int32_t>(std::ceil(x - reach));
    const auto right = static_cast<int32_t>(std::floor(x + reach));
    for (int32_t py = top; py <= bottom; ++py) {
        for (int32_t px = left; px <= right; ++px) {
            const std::optional<std::size_t> cell = Cell(px, py);
            if (!cell || FPointIndex.At(*cell).empty())
                continue;
            const TCandidate candidate{*cell, std::hypot(px - x, py - y),
                                       FPoints[FPointIndex.At(*cell).front()].Number};
            if (candidate.Distance <= reach && (!best || candidate.Better(*best)))
                best = candidate;
        }
    }
    return best;
}

// The long segment nearest to the place, as the cell of its nearer end.
std::optional<TPointStore::TCandidate> TPointStore::NearestSegment(double x, double y, double reach) const
{
    std::optional<TCandidate> best;
    // Rounded outwards, unlike in NearestPoint: the indexed pixels are rounded from the line, so
    // one just outside the square may belong to a line within reach.
    const auto top = static_cast<int32_t>(std::floor(y - reach));
    const auto bottom = static_cast<int32_t>(std::ceil(y + reach));
    const auto left = static_cast<int32_t>(std::floor(x - reach));
    const auto right = static_cast<int32_t>(std::ceil(x + reach));
    for (int32_t py = top; py <= bottom; ++py) {
        for (int32_t px = left; px <= right; ++px) {
            const std::optional<std::size_t> cell = Cell(px, py);
            if (!cell)
                continue;
            // A line met in several cells yields the same candidate again, which is not better and
            // changes nothing.
            for (const uint32_t endPosition : FSegmentIndex.At(*cell)) {
                const TStoredPoint& start = FPoints[endPosition - 1];
                const TStoredPoint& end = FPoints[endPosition];
                const double distance = SegmentDistance(x, y, start.PixelX, start.PixelY, end.PixelX, end.PixelY);
                const bool nearerStart = std::hypot(start.PixelX - x, start.PixelY - y) <=
                                         std::hypot(end.PixelX - x, end.PixelY - y);
                const TStoredPoint& point = nearerStart ? start : end;
                const TCandidate candidate{*Cell(point.PixelX, point.PixelY), distance, point.Number};
                if (distance <= reach && (!best || candidate.Better(*best)))
                    best = candidate;
            }
        }
    }
    return best;
}

std::optional<TNearestPoints> TPointStore::Nearest(double x, double y, double reach) const
{
    reach = std::min(reach, double{Margin});
    // The grid starts at pixel -Margin and reach is at most Margin, so a place left of or above -2
    // * Margin can find nothing. The test also keeps far places and NaN from the conversions to
    // int32_t in the searches.
    const bool nearGrid = x >= -2.0 * Margin && y >= -2.0 * Margin && x <= FGridWidth && y <= FGridHeight;
    if (!nearGrid)
        return std::nullopt;
    std::optional<TCandidate> best = NearestPoint(x, y, reach);
    const std::optional<TCandidate> segment = NearestSegment(x, y, reach);
    if (segment && (!best || segment->Distance < best->Distance))
        best = segment;
    if (!best)
        return std::nullopt;
    return TNearestPoints{PassesAt(best->Cell), best->Distance};
}

} // namespace kv
