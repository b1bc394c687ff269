#pragma once

#include "app/export/Export.h"

namespace kv {

// A plot as its points, one CSV row each in drawing order: the counter C and
// the values of X and Y there (15 significant digits, as kvmath eval prints),
// the colour's red, green and blue bytes, whether a line leads to the point
// (1) or the pen moved there lifted (0), and the name of its curve (empty for
// the main curve; a further curve's X.name gives name). The first line names
// the columns.
class TCsvCanvas : public TExportCanvas {
public:
    TCsvCanvas(int32_t width, int32_t height, std::ostream& out);

    int32_t ClientWidth() const override { return FWidth; }
    int32_t ClientHeight() const override { return FHeight; }
    void FillBackground() override {}
    void SetPenColor(int32_t colour) override { FPen = static_cast<uint32_t>(colour); }
    void MoveTo(int32_t, int32_t) override { Row(false); }
    void LineTo(int32_t, int32_t) override { Row(true); }
    void ModelPoint(long double counter, long double x, long double y, long double, long double) override
    {
        FCounter = counter;
        FX = x;
        FY = y;
    }
    void BeginCurve(int32_t, const std::string& name) override { FCurve = name; }
    void Finish(TPlotProgress*) override { FOut.flush(); }

private:
    void Row(bool line);

    int32_t FWidth;
    int32_t FHeight;
    uint32_t FPen = 0;
    long double FCounter = 0, FX = 0, FY = 0;
    std::string FCurve;
    std::ostream& FOut;
};

} // namespace kv
