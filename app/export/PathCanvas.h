#pragma once

#include "app/plot/AxesLayout.h"
#include "app/export/Export.h"

#include <optional>
#include <string>

namespace kv {

// A canvas for vector formats: the plotter's pen calls become paths, one for
// each run of lines drawn in one colour without lifting the pen, each colour's
// run starting where the one before ended. Points lie where the model puts
// them, unrounded, measured as pixel centres are, (column + 0.5, row + 0.5)
// from the top left, so a vector plot overlays the picture of the same size;
// a point told without its place lies on its pixel's centre. Axes, if given,
// are drawn over the curve.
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
    void ModelPoint(long double counter, long double x, long double y, long double column, long double row) override;
    void Finish(TPlotProgress* progress) override;

    // The axes and grid drawn over the curve when the file is finished.
    void SetAxes(TAxesLayout axes) { FAxes = std::move(axes); }

protected:
    // The format's parts: its opening with a black background, a black
    // rectangle over everything, a path started at a point in a colour
    // (0xRRGGBB), one more line of it, its end, and the file's end.
    virtual void Begin() = 0;
    virtual void Background() = 0;
    virtual void StartPath(uint32_t rgb, double x, double y) = 0;
    virtual void ContinuePath(double x, double y) = 0;
    virtual void EndPath() = 0;
    // A line of the grid across the drawing, and a label with its baseline's
    // left end, both in a colour with its alpha.
    virtual void GridLine(double x0, double y0, double x1, double y1, TOverlayColour colour) = 0;
    virtual void Label(double x, double baseline, const std::string& text, const TLabelFont& font,
                       TOverlayColour colour) = 0;
    virtual void End() = 0;

    // Called by the constructor of the format's class, once it can write.
    void Open();

private:
    void ClosePath();
    void DrawAxes();
    // Where a pen call goes: the place told before it, or the pixel's centre.
    void PlaceOf(int32_t x, int32_t y, double& px, double& py);

    int32_t FWidth;
    int32_t FHeight;
    uint32_t FPen = 0;
    double FPenX = 0;
    double FPenY = 0;
    std::optional<std::pair<double, double>> FPlace; // told for the next pen call
    bool FPathOpen = false;
    bool FDrawn = false;
    std::optional<TAxesLayout> FAxes;
};

// Shortest decimal text of a coordinate.
std::string CoordinateText(double value);

} // namespace kv
