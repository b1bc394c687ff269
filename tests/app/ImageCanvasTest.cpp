/*
 * Draws short lines on small image canvases and reads the pixels back, to fix which pixels a line
 * covers, how far-off ends are clipped and what resizing keeps. A counter of non-black pixels
 * catches stray ones that single pixel checks would miss.
 */
#include "app/plot/ImageCanvas.h"

#include <gtest/gtest.h>

namespace kv {

namespace {

int Lit(const TImageCanvas& canvas)
{
    // Counts on a new canvas being black, so that what is counted was drawn.
    int count = 0;
    for (int y = 0; y < canvas.ClientHeight(); ++y)
        for (int x = 0; x < canvas.ClientWidth(); ++x)
            count += canvas.Pixel(x, y) != OpaquePixel(0, 0, 0);
    return count;
}

TEST(ImageCanvas, LineLeavesItsEndPixelForTheNextSegment)
{
    TImageCanvas canvas(8, 4);
    canvas.SetPenColor(0x0000FF); // red in the lowest byte
    canvas.MoveTo(0, 1);
    canvas.LineTo(3, 1);
    EXPECT_EQ(canvas.Pixel(0, 1), OpaquePixel(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(2, 1), OpaquePixel(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(3, 1), OpaquePixel(0, 0, 0));
    canvas.SetPenColor(0xFF0000);
    canvas.LineTo(3, 3);
    EXPECT_EQ(canvas.Pixel(3, 1), OpaquePixel(0, 0, 255));
    // Three red pixels, x = 0 to 2, and two blue ones, (3,1) and (3,2); the end (3,3) stays black.
    EXPECT_EQ(Lit(canvas), 5);
}

TEST(ImageCanvas, FarPointsAreClippedNotWalked)
{
    TImageCanvas canvas(10, 10);
    canvas.SetPenColor(0xFFFFFF);
    canvas.MoveTo(-2000000000, 5);
    // The ends are 4,000,000,000 apart, more than an int32_t holds, so the difference needs a
    // wider type.
    canvas.LineTo(2000000000, 5);
    EXPECT_EQ(Lit(canvas), 10);
    canvas.FillBackground();
    // This line lies wholly to the right of the canvas and must leave no pixel, not even at the
    // edge.
    canvas.MoveTo(2000000000, -2000000000);
    canvas.LineTo(2000000000, 2000000000);
    EXPECT_EQ(Lit(canvas), 0);
}

TEST(ImageCanvas, ResizedKeepsThePixelsAtTheTopLeftOnBlack)
{
    TImageCanvas canvas(4, 3);
    canvas.SetPenColor(0x00FF00);
    canvas.MoveTo(0, 0);
    canvas.LineTo(4, 3); // (0,0), (1,1), (2,1)... up to the corner
    const int lit = Lit(canvas);

    const TImageCanvas grown = canvas.Resized(6, 5);
    EXPECT_EQ(Lit(grown), lit);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(grown.Pixel(x, y), canvas.Pixel(x, y)) << x << "," << y;

    const TImageCanvas shrunk = canvas.Resized(2, 1);
    EXPECT_EQ(shrunk.Pixel(0, 0), OpaquePixel(0, 255, 0));
    EXPECT_EQ(shrunk.Pixel(1, 0), canvas.Pixel(1, 0));
    // A size of zero is allowed and gives an empty canvas.
    EXPECT_EQ(canvas.Resized(0, 0).ClientWidth(), 0);
}

} // namespace

} // namespace kv
