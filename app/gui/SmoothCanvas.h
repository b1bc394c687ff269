#pragma once

#include "app/plot/Canvas.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <optional>

namespace kv {

class TImageCanvas;

// A plot canvas that paints the plotter's segments anti-aliased with Qt's
// painter on an image canvas's pixels: lines one device pixel wide between
// the places where the model puts the points, unrounded, measured as pixel
// centres are (as the vector formats draw them), in the pen's three colour
// bytes. Each run of lines in one colour without a lift of the pen is one
// polyline, so that its joints are painted once; a line is cut to a margin
// about the image first, so that points far outside cost nothing. The image
// holds the picture once the canvas is finished or destroyed.
class TSmoothCanvas : public TCanvas {
public:
    explicit TSmoothCanvas(TImageCanvas& image);
    ~TSmoothCanvas() override;
    TSmoothCanvas(const TSmoothCanvas&) = delete;
    TSmoothCanvas& operator=(const TSmoothCanvas&) = delete;

    int32_t ClientWidth() const override;
    int32_t ClientHeight() const override;
    void FillBackground() override;
    void SetPenColor(int32_t colour) override;
    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    void ModelPoint(long double counter, long double x, long double y, long double column, long double row) override;

    // Paints the run in hand and ends the painting.
    void Finish();

private:
    QPointF PlaceOf(int32_t x, int32_t y);
    void Flush();

    TImageCanvas& FImage;
    QImage FPicture; // over the image's pixels
    QPainter FPainter;
    QColor FPen;
    QPointF FPenPlace;
    std::optional<QPointF> FPlace; // told for the next pen call
    QPolygonF FRun;                // of the pen's colour, not yet painted
};

} // namespace kv
