#pragma once

#include "app/export/PathCanvas.h"

namespace kv {

// A plot as an SVG drawing: a black rectangle, then a path of one-pixel
// strokes for each run of lines of one colour, then the axes, their labels as
// text.
class TSvgCanvas : public TPathCanvas {
public:
    TSvgCanvas(int32_t width, int32_t height, std::ostream& out);

private:
    void Begin() override;
    void Background() override;
    void StartPath(uint32_t rgb, double x, double y) override;
    void ContinuePath(double x, double y) override;
    void EndPath() override;
    void GridLine(double x0, double y0, double x1, double y1, TOverlayColour colour) override;
    void Label(double x, double baseline, const std::string& text, const TLabelFont& font,
               TOverlayColour colour) override;
    void End() override;

    std::ostream& FOut;
};

} // namespace kv
