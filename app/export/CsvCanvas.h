#pragma once

#include "app/export/Export.h"

// A plot as its points, one CSV row each in drawing order: the pixel column
// and row (from the top left, possibly outside the area), the colour's red,
// green and blue bytes, and whether a line leads to the point (1) or the pen
// moved there lifted (0). The first line names the columns.
class TCsvCanvas : public TExportCanvas {
public:
    TCsvCanvas(int32_t width, int32_t height, std::ostream& out);

    int32_t ClientWidth() const override { return FWidth; }
    int32_t ClientHeight() const override { return FHeight; }
    void FillBackground() override {}
    void SetPenColor(int32_t colour) override { FPen = static_cast<uint32_t>(colour); }
    void MoveTo(int32_t x, int32_t y) override { Row(x, y, false); }
    void LineTo(int32_t x, int32_t y) override { Row(x, y, true); }
    void Finish(TPlotProgress*) override { FOut.flush(); }

private:
    void Row(int32_t x, int32_t y, bool line);

    int32_t FWidth;
    int32_t FHeight;
    uint32_t FPen = 0;
    std::ostream& FOut;
};
