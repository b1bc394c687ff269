#pragma once

#include "app/export/Export.h"
#include "app/plot/ImageCanvas.h"

#include <ostream>

namespace kv {

// The canvas's pixels as a PNG file: 8-bit RGB, no alpha, rows top to bottom.
// A failing stream or encoder raises Exception. With a progress, the rows are
// counted there, and a cancel stops the file short with an error.
void WritePng(const TImageCanvas& image, std::ostream& out, TPlotProgress* progress = nullptr);

// A plot as a PNG picture: drawn on an image canvas (the window's pixels),
// encoded when finished.
class TPngCanvas : public TExportCanvas {
public:
    TPngCanvas(int32_t width, int32_t height, std::ostream& out) : FImage(width, height), FOut(out) {}

    int32_t ClientWidth() const override { return FImage.ClientWidth(); }
    int32_t ClientHeight() const override { return FImage.ClientHeight(); }
    void FillBackground() override { FImage.FillBackground(); }
    void SetPenColor(int32_t colour) override { FImage.SetPenColor(colour); }
    void MoveTo(int32_t x, int32_t y) override { FImage.MoveTo(x, y); }
    void LineTo(int32_t x, int32_t y) override { FImage.LineTo(x, y); }
    TImageCanvas* PlainImage() override { return &FImage; }
    void Finish(TPlotProgress* progress) override { WritePng(FImage, FOut, progress); }

private:
    TImageCanvas FImage;
    std::ostream& FOut;
};

} // namespace kv
