#pragma once

#include "app/export/Export.h"

#include <string>

namespace kv {

// A canvas for vector formats: the plotter's pen calls become paths, one for
// each run of lines drawn in one colour without lifting the pen. Points lie on
// pixel centres, (x + 0.5, y + 0.5) from the top left, so a vector plot
// overlays the picture of the same size.
class TPathCanvas : public TExportCanvas {
public:
    TPathCanvas(int32_t width, int32_t height) : FWidth(width), FHeight(height) {}

    int32_t ClientWidth() const override { return FWidth; }
    int32_t ClientHeight() const override { return FHeight; }
    // Covers what was drawn; before any line the file's own background stands.
    void FillBackground() override;
    void SetPenColor(int32_t colour) override;
    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    void Finish(TPlotProgress* progress) override;

protected:
    // The format's parts: its opening with a black background, a black
    // rectangle over everything, a path started at a point in a colour
    // (0xRRGGBB), one more line of it, its end, and the file's end.
    virtual void Begin() = 0;
    virtual void Background() = 0;
    virtual void StartPath(uint32_t rgb, double x, double y) = 0;
    virtual void ContinuePath(double x, double y) = 0;
    virtual void EndPath() = 0;
    virtual void End() = 0;

    // Called by the constructor of the format's class, once it can write.
    void Open();

private:
    void ClosePath();

    int32_t FWidth;
    int32_t FHeight;
    uint32_t FPen = 0;
    int32_t FPenX = 0;
    int32_t FPenY = 0;
    bool FPathOpen = false;
    bool FDrawn = false;
};

// Shortest decimal text of a coordinate.
std::string CoordinateText(double value);

} // namespace kv
