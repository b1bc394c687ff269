#pragma once

#include "app/plot/Canvas.h"

#include <QImage>

// A plot canvas over an image: black background, lines drawn pixel by pixel so
// that the end pixel of each segment is left for the next one.
class TImageCanvas : public TCanvas {
public:
    TImageCanvas(int width, int height);

    int32_t ClientWidth() const override { return FImage.width(); }
    int32_t ClientHeight() const override { return FImage.height(); }
    void FillBackground() override;
    void SetPenColor(int32_t colour) override;
    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;

    const QImage& Image() const { return FImage; }

private:
    void Plot(int64_t x, int64_t y);

    QImage FImage;
    QRgb FPen = 0;
    int32_t FPenX = 0;
    int32_t FPenY = 0;
};
