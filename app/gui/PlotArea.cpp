#include "app/gui/PlotArea.h"

#include <QApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace kv {

namespace {

using TSharedCanvas = std::shared_ptr<const TImageCanvas>;

// The canvas's pixels as an image, without a copy, holding the canvas for as
// long as the image or any copy of it lives. An empty canvas gives a null image.
QImage ImageOf(const TSharedCanvas& canvas)
{
    if (canvas->ClientWidth() < 1 || canvas->ClientHeight() < 1)
        return {};
    auto* held = new TSharedCanvas(canvas);
    return QImage(reinterpret_cast<const uchar*>(canvas->Pixels()), canvas->ClientWidth(), canvas->ClientHeight(),
                  QImage::Format_RGB32, [](void* info) { delete static_cast<TSharedCanvas*>(info); }, held);
}

// Laid over a stale plot: half its brightness.
const QColor StaleShade(0, 0, 0, 128);
// The marked point's ring: its own pixel stays visible in the middle.
const QColor MarkerColour(Qt::white);
constexpr qreal MarkerRadius = 5;

// A box smaller than this on either side is taken for a slip, not a zoom.
constexpr qreal SmallestBox = 3;

} // namespace

TPlotArea::TPlotArea(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PaintBox1"));
    setAttribute(Qt::WA_OpaquePaintEvent); // every pixel is painted below
    // Without tracking, moves with no button held would not arrive and Hovered would miss them.
    setMouseTracking(true);
}

QSize TPlotArea::CanvasSize() const
{
    const qreal ratio = devicePixelRatioF();
    // Rounded to the nearest pixel: 421 by 136 at a ratio of 1.5 gives 632 by 204.
    return {static_cast<int>(std::lround(width() * ratio)), static_cast<int>(std::lround(height() * ratio))};
}

TImageCanvas TPlotArea::CanvasForPlot() const
{
    const QSize size = CanvasSize();
    if (!FPlot)
        return TImageCanvas(size.width(), size.height());
    return FPlot->Resized(size.width(), size.height());
}

void TPlotArea::SetPlot(TImageCanvas plot)
{
    FPlot = std::make_shared<const TImageCanvas>(std::move(plot));
    FStale = false;
    FPreview = TViewChange();
    update();
}

void TPlotArea::SetStale(bool stale)
{
    FStale = stale;
    update();
}

void TPlotArea::SetPreview(const std::optional<TViewChange>& change)
{
    FPreview = change;
    update();
}

void TPlotArea::SetOverlay(std::function<void(QPainter&)> paint)
{
    FOverlay = std::move(paint);
    update();
}

QImage TPlotArea::PlotImage() const
{
    if (FPlot)
        return ImageOf(FPlot);
    QImage black(CanvasSize(), QImage::Format_RGB32);
    black.fill(Qt::black);
    return black;
}

void TPlotArea::SetCurveSoFar(std::optional<TImageCanvas> curve)
{
    FCurveSoFar = curve ? std::make_shared<const TImageCanvas>(std::move(*curve)) : nullptr;
    update();
}

const std::shared_ptr<const TImageCanvas>& TPlotArea::ShownCurve() const { return FCurveSoFar ? FCurveSoFar : FPlot; }

QSize TPlotArea::CurveSize() const
{
    const TSharedCanvas& curve = ShownCurve();
    return curve ? QSize(curve->ClientWidth(), curve->ClientHeight()) : CanvasSize();
}

void TPlotArea::SetMarkers(std::vector<QPoint> pixels)
{
    FMarkers = std::move(pixels);
    update();
}

// The curve shown at the screen's pixel ratio: one canvas pixel a device pixel.
QImage TPlotArea::ShownImage() const
{
    const TSharedCanvas& curve = ShownCurve();
    if (!curve)
        return {};
    QImage image = ImageOf(curve);
    image.setDevicePixelRatio(devicePixelRatioF());
    return image;
}

// Moved and scaled as the preview says, in canvas places.
void TPlotArea::PaintShownCurve(QPainter& painter) const
{
    const QImage image = ShownImage();
    if (image.isNull() || !FPreview)
        return;
    const qreal ratio = devicePixelRatioF();
    const QTransform toCanvas = QTransform::fromScale(ratio, ratio);
    const QTransform change(FPreview->ScaleX(), 0, 0, FPreview->ScaleY(), FPreview->OffsetX(), FPreview->OffsetY());
    painter.setTransform(toCanvas * change * toCanvas.inverted());
    painter.drawImage(0, 0, image);
    painter.resetTransform();
}

void TPlotArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit Resized();
}

void TPlotArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    PaintShownCurve(painter);
    if (FStale)
        painter.fillRect(rect(), StaleShade);
    // A point far off the area is not marked: its ring would not show.
    for (const QPoint& pixel : FMarkers) {
        const QPointF marker = WidgetPoint(QPointF(pixel));
        if (!QRectF(rect()).adjusted(-MarkerRadius, -MarkerRadius, MarkerRadius, MarkerRadius).contains(marker))
            continue;
        painter.setPen(MarkerColour);
        painter.drawEllipse(marker, MarkerRadius, MarkerRadius);
    }
    if (FOverlay)
        FOverlay(painter);
    if (FGesture == TGesture::Box) {
        painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(FPressed, FPointer).normalized());
    }
}

// Ctrl with the left button, or the right button, draws a box; the left
// button alone drags the plot, or clicks when it does not move.
void TPlotArea::mousePressEvent(QMouseEvent* event)
{
    // Both points start equal, so a box painted before the first move is empty.
    FPressed = FPointer = event->position();
    const bool box = event->button() == Qt::RightButton ||
                     (event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::ControlModifier));
    if (box)
        FGesture = TGesture::Box;
    else if (event->button() == Qt::LeftButton)
        FGesture = TGesture::Press;
}

void TPlotArea::mouseMoveEvent(QMouseEvent* event)
{
    FPointer = event->position();
    switch (FGesture) {
    case TGesture::None:
        emit Hovered(CanvasPlace(FPointer));
        return;
    case TGesture::Press:
        // The distance is the sum of both axes: with a limit of 10, moving 4 across and 5 down is
        // still a press. Once passed, the gesture stays a drag even if the pointer returns, and
        // the first Dragging covers the whole way from the press.
        if ((FPointer - FPressed).manhattanLength() < QApplication::startDragDistance())
            return;
        FGesture = TGesture::Drag;
        [[fallthrough]];
    case TGesture::Drag:
        emit Dragging(CanvasPlace(FPressed), CanvasPlace(FPointer));
        return;
    case TGesture::Box:
        update();
        return;
    }
}

void TPlotArea::mouseReleaseEvent(QMouseEvent* event)
{
    FPointer = event->position();
    const TGesture gesture = FGesture;
    // Reset before the signals go out, so that a slot that causes a repaint or handles further
    // events finds no gesture under way.
    FGesture = TGesture::None;
    update();
    // Normalized only for measuring, as a box may be drawn in any direction; Boxed gets the
    // corners as drawn. From (40, 30) to (10, 32) is 30 by 2 and is dropped.
    const QRectF box = QRectF(FPressed, FPointer).normalized();
    if (gesture == TGesture::Press)
        emit Clicked(CanvasPlace(FPressed));
    else if (gesture == TGesture::Drag)
        emit Dragged(CanvasPlace(FPressed), CanvasPlace(FPointer));
    else if (gesture == TGesture::Box && box.width() >= SmallestBox && box.height() >= SmallestBox)
        emit Boxed(CanvasPlace(FPressed), CanvasPlace(FPointer));
}

void TPlotArea::wheelEvent(QWheelEvent* event)
{
    if (event->angleDelta().y() != 0)
        emit Wheeled(CanvasPlace(event->position()), event->angleDelta().y());
    // Sideways turns emit nothing but are accepted too, so no wheel event goes on to the parent.
    event->accept();
}

void TPlotArea::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    emit Left();
}

// The frame is returned without a parent, for the caller to place; the layout makes it the area's
// parent.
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
    // Keeps the layout from shrinking the area to nothing.
    area.setMinimumSize(1, 1);
    layout->addWidget(&area);
    return panel5;
}

} // namespace kv
