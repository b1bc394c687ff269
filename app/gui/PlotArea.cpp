#include "app/gui/PlotArea.h"

#include <QPainter>

namespace {

// The canvas's pixels as an image, without a copy: valid while the canvas lives.
QImage ImageOf(const TImageCanvas& canvas)
{
    return QImage(reinterpret_cast<const uchar*>(canvas.Pixels()), canvas.ClientWidth(), canvas.ClientHeight(),
                  QImage::Format_RGB32);
}

} // namespace

TPlotArea::TPlotArea(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PaintBox1"));
    setAttribute(Qt::WA_OpaquePaintEvent); // every pixel is painted below
}

TImageCanvas TPlotArea::CanvasForPlot() const
{
    if (!FPlot)
        return TImageCanvas(width(), height());
    return FPlot->Resized(width(), height());
}

void TPlotArea::SetPlot(TImageCanvas plot)
{
    FPlot = std::move(plot);
    update();
}

QImage TPlotArea::PlotImage() const
{
    if (FPlot)
        return ImageOf(*FPlot).copy();
    QImage black(size(), QImage::Format_RGB32);
    black.fill(Qt::black);
    return black;
}

void TPlotArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (FPlot)
        painter.drawImage(0, 0, ImageOf(*FPlot));
}
