#pragma once

#include "app/plot/Canvas.h"

#include <cstdint>
#include <vector>

namespace kv {

// A plot canvas over a block of pixels: black background, lines drawn pixel by
// pixel so that the end pixel of each segment is left for the next one. The
// window paints it and kvmath saves it, so both show the same pixels.
class TImageCanvas : public TCanvas {
public:
    TImageCanvas(int32_t width, int32_t height);

    // A canvas of another size with this one's pixels at its top left, on
    // black: how an area that grew or shrank shows the plot it keeps.
    TImageCanvas Resized(int32_t width, int32_t height) const;

    int32_t ClientWidth() const override { return FWidth; }
    int32_t ClientHeight() const override { return FHeight; }
    void FillBackground() override;
    void SetPenColor(int32_t colour) override;
    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    // This canvas when it is one of this class itself.
    TImageCanvas* PlainImage() override;

    // Rows top to bottom, each pixel 0xFFRRGGBB: the layout of a 32-bit RGB image.
    const uint32_t* Pixels() const { return FPixels.data(); }
    // For painting over the plot in place (what the window lays over it).
    uint32_t* Pixels() { return FPixels.data(); }
    uint32_t Pixel(int32_t x, int32_t y) const { return FPixels[Offset(x, y)]; }

private:
    std::size_t Offset(int64_t x, int64_t y) const { return static_cast<std::size_t>(y * FWidth + x); }

    int32_t FWidth;
    int32_t FHeight;
    std::vector<uint32_t> FPixels;
    uint32_t FPen = 0;
    int32_t FPenX = 0;
    int32_t FPenY = 0;
};

// The pixel value of an opaque colour, for comparisons.
constexpr uint32_t OpaquePixel(uint8_t red, uint8_t green, uint8_t blue)
{
    return 0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
}

// The pixel value a pen colour draws: colour values carry beyond 24 bits into
// nothing, only the three colour bytes count (red in the lowest).
constexpr uint32_t PenPixel(int32_t colour)
{
    const auto c = static_cast<uint32_t>(colour);
    return OpaquePixel(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace kv
