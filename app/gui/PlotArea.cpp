#include "app/gui/PlotArea.h"

#include <QFrame>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The canvas's pixels as an image, without a copy: valid while the canvas lives.
QImage ImageOf(const TImageCanvas& canvas)
{
    return QImage(reinterpret_cast<const uchar*>(canvas.Pixels()), canvas.ClientWidth(), canvas.ClientHeight(),
                  QImage::Format_RGB32);
}

// Laid over a stale plot: half its brightness.
const QColor StaleShade(0, 0, 0, 128);
// The marked point's ring: its own pixel stays visible in the middle.
const QColor MarkerColour(Qt::white);
constexpr int MarkerRadius = 5;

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
    FStale = false;
    update();
}

void TPlotArea::SetStale(bool stale)
{
    FStale = stale;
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

void TPlotArea::SetCurveSoFar(std::optional<TImageCanvas> curve)
{
    FCurveSoFar = std::move(curve);
    update();
}

const TImageCanvas* TPlotArea::ShownCurve() const
{
    if (FCurveSoFar)
        return &*FCurveSoFar;
    return FPlot ? &*FPlot : nullptr;
}

QSize TPlotArea::CurveSize() const
{
    const TImageCanvas* curve = ShownCurve();
    return curve ? QSize(curve->ClientWidth(), curve->ClientHeight()) : size();
}

void TPlotArea::SetMarker(std::optional<QPoint> pixel)
{
    FMarker = pixel;
    update();
}

void TPlotArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (const TImageCanvas* curve = ShownCurve())
        painter.drawImage(0, 0, ImageOf(*curve));
    if (FStale)
        painter.fillRect(rect(), StaleShade);
    if (FMarker) {
        painter.setPen(MarkerColour);
        painter.drawEllipse(*FMarker, MarkerRadius, MarkerRadius);
    }
}

QFrame* FramePlotArea(TPlotArea& area)
{
    auto* panel5 = new QFrame;
    panel5->setObjectName(QStringLiteral("Panel5"));
    panel5->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel5->setLineWidth(2);
    QPalette black = panel5->palette();
    black.setColor(QPalette::Window, Qt::black);
    panel5->setPalette(black);
    panel5->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(panel5);
    layout->setContentsMargins(0, 0, 0, 0); // inside the frame
    area.setMinimumSize(1, 1);
    layout->addWidget(&area);
    return panel5;
}
