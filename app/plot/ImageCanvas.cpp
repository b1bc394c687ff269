/*
 * Keeps a plot as one block of pixels, row after row, with a pen whose position is where the next
 * line starts. Moving changes only that position, while drawing a line also writes the pen's
 * colour into the block.
 */
#include "app/plot/ImageCanvas.h"

#include "app/plot/SegmentPixels.h"

#include <algorithm>
#include <typeinfo>

namespace kv {

TImageCanvas::TImageCanvas(int32_t width, int32_t height)
    : FWidth(width), FHeight(height), FPixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
{
    FillBackground();
}

TImageCanvas TImageCanvas::Resized(int32_t width, int32_t height) const
{
    TImageCanvas resized(width, height);
    const int64_t columns = std::min(width, FWidth);
    for (int64_t y = 0; y < std::min(height, FHeight); ++y) {
        // Copied row by row because the widths, and so the offsets, differ: from 4 wide to 6, row
        // 1 moves from offset 4 to 6.
        const auto row = FPixels.begin() + static_cast<std::ptrdiff_t>(Offset(0, y));
        std::copy(row, row + columns, resized.FPixels.begin() + static_cast<std::ptrdiff_t>(resized.Offset(0, y)));
    }
    return resized;
}

void TImageCanvas::FillBackground() { std::fill(FPixels.begin(), FPixels.end(), OpaquePixel(0, 0, 0)); }

void TImageCanvas::SetPenColor(int32_t colour) { FPen = PenPixel(colour); }

void TImageCanvas::MoveTo(int32_t x, int32_t y)
{
    FPenX = x;
    FPenY = y;
}

void TImageCanvas::LineTo(int32_t x, int32_t y)
{
    const uint32_t pen = FPen;
    uint32_t* pixels = FPixels.data();
    ForEachSegmentPixel(FWidth, FHeight, FPenX, FPenY, x, y, [pixels, pen](std::size_t offset) { pixels[offset] = pen; });
    // The pen goes to the end asked for, even where the segment was clipped, so the next line
    // keeps its true slope.
    MoveTo(x, y);
}

// A canvas derived from this one may do more with each call than set pixels.
TImageCanvas* TImageCanvas::PlainImage() { return typeid(*this) == typeid(TImageCanvas) ? this : nullptr; }

} // namespace kv
