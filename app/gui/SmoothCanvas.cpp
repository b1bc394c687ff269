#include "app/gui/SmoothCanvas.h"

#include "app/plot/ImageCanvas.h"
#include "app/plot/SegmentPixels.h"

namespace kv {

namespace {

// Lines are cut to this many pixels beyond each edge, where nothing they
// draw shows; the painter takes the rest.
constexpr double ClipMargin = 4;
// Points of a run painted at once at most: the painter's buffers stay small.
constexpr qsizetype LongestRun = 4096;

// Cuts the line from a to b to the rectangle; false when nothing of it lies inside.
bool Clip(QPointF& a, QPointF& b, const QRectF& rect)
{
    const QPointF from = a, along = b - a;
    double t0, t1;
    if (!ClipLine(from.x(), from.y(), along.x(), along.y(), rect.left(), rect.top(), rect.right(), rect.bottom(), t0,
                  t1))
        return false;
    a = from + t0 * along;
    b = from + t1 * along;
    return true;
}

} // namespace

TSmoothCanvas::TSmoothCanvas(TImageCanvas& image)
    : FImage(image), FPicture(reinterpret_cast<uchar*>(image.Pixels()), image.ClientWidth(), image.ClientHeight(),
                              QImage::Format_RGB32)
{
    FPainter.begin(&FPicture);
    FPainter.setRenderHint(QPainter::Antialiasing);
    FPainter.setBrush(Qt::NoBrush);
}

TSmoothCanvas::~TSmoothCanvas() { Finish(); }

int32_t TSmoothCanvas::ClientWidth() const { return FImage.ClientWidth(); }

int32_t TSmoothCanvas::ClientHeight() const { return FImage.ClientHeight(); }

void TSmoothCanvas::FillBackground()
{
    FRun.clear();
    FPainter.fillRect(FPicture.rect(), Qt::black);
}

// Only the three colour bytes count, red in the lowest, as on the picture.
void TSmoothCanvas::SetPenColor(int32_t colour)
{
    const auto c = static_cast<uint32_t>(colour);
    const QColor pen(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF));
    if (pen == FPen)
        return;
    Flush(); // the run goes on from its last point in the new colour
    FPen = pen;
}

void TSmoothCanvas::ModelPoint(long double, long double, long double, long double column, long double row)
{
    FPlace = QPointF(static_cast<double>(column) + 0.5, static_cast<double>(row) + 0.5);
}

QPointF TSmoothCanvas::PlaceOf(int32_t x, int32_t y)
{
    const QPointF place = FPlace.value_or(QPointF(x + 0.5, y + 0.5));
    FPlace.reset();
    return place;
}

void TSmoothCanvas::MoveTo(int32_t x, int32_t y)
{
    Flush();
    FRun.clear();
    FPenPlace = PlaceOf(x, y);
}

void TSmoothCanvas::LineTo(int32_t x, int32_t y)
{
    QPointF from = FPenPlace;
    QPointF to = PlaceOf(x, y);
    FPenPlace = to;
    const QRectF near = QRectF(FPicture.rect()).adjusted(-ClipMargin, -ClipMargin, ClipMargin, ClipMargin);
    if (!Clip(from, to, near)) {
        Flush();
        FRun.clear();
        return;
    }
    if (FRun.isEmpty() || FRun.back() != from) {
        Flush();
        FRun = {from};
    }
    FRun << to;
    if (FRun.size() >= LongestRun) {
        Flush();
        FRun = {to};
    }
}

void TSmoothCanvas::Flush()
{
    if (FRun.size() < 2)
        return;
    FPainter.setPen(QPen(FPen, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    FPainter.drawPolyline(FRun);
    FRun = {FRun.back()};
}

void TSmoothCanvas::Finish()
{
    if (!FPainter.isActive())
        return;
    Flush();
    FPainter.end();
}

} // namespace kv
