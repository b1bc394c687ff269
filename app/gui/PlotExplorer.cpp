#include "app/gui/PlotExplorer.h"

#include "app/file/OutputFile.h"
#include "app/export/PngFile.h"
#include "app/explore/Readout.h"
#include "app/plot/AxesLayout.h"
#include "app/gui/ElidedLabel.h"
#include "app/gui/FormDefaults.h"
#include "app/gui/NamedAction.h"
#include "app/gui/PlotArea.h"
#include "app/gui/PlotOptions.h"
#include "kvMath/core/NumberText.h"
#include "kvMath/editor/Windows1252.h"

#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kv {

namespace {

const QColor PinColour(255, 230, 90);
const QColor PinLabelBack(0, 0, 0, 170);
constexpr qreal PinRadius = 3;
constexpr qreal HoverRadius = 5;
constexpr int SwatchSize = 12;
// A pin's label names its point briefly; the readout has the whole counter.
constexpr int PinDigits = 6;

// Engine strings are Windows-1252 bytes; read as UTF-8, characters above 127 would be garbled.
QString Text(const std::string& engineText) { return FromWindows1252(engineText); }

QColor Colour(TOverlayColour colour) { return QColor(colour.Red, colour.Green, colour.Blue, colour.Alpha); }

TAxesView AxesView(const TPlotView& view, TAreaSize canvas)
{
    return {view.XStart, view.XEnd, view.YStart, view.YEnd, canvas.Width, canvas.Height};
}

// The face as the layout of the axes measures it.
TLabelFont LabelFont(const QFont& font)
{
    const QFontMetricsF metrics(font);
    return {QFontInfo(font).family().toStdString(), QFontInfo(font).pixelSize() * 1.0, metrics.ascent(),
            metrics.descent(), metrics.height()};
}

} // namespace

void WriteOverlaidPng(const TPlotExplorer& explorer, TkvMathEvaluator& evaluator, TMathModel& model, int32_t width,
                      int32_t height, const std::string& path, const TPlotOptions& options)
{
    TImageCanvas canvas(width, height);
    DrawPicture(evaluator, model, canvas, options);
    QImage image(reinterpret_cast<uchar*>(canvas.Pixels()), width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    explorer.PaintOverlay(painter, image.size());
    painter.end();
    TOutputFile file(path);
    WritePng(canvas, file.Stream());
    file.Commit();
}

// The area is the QObject parent and so deletes the explorer. CreateActions must run before
// UpdateActions, which dereferences the actions.
TPlotExplorer::TPlotExplorer(TPlotArea& area, QStatusBar& statusBar, std::function<void(const TPlotView&)> showView)
    : QObject(&area), FArea(area), FShowView(std::move(showView))
{
    setObjectName(QStringLiteral("PlotExplorer"));
    CreateActions();
    CreateReadout(statusBar);
    ConnectArea();
    UpdateActions();
}

TPlotExplorer::~TPlotExplorer() = default;

void TPlotExplorer::CreateActions()
{
    const auto action = [this](const char* name, const char* text, const QKeySequence& shortcut, auto handler) {
        return NamedAction(this, name, text, shortcut, handler);
    };
    // The check mark is itself the setting, read through AxesShown, so a click needs only a
    // repaint.
    Axesandgrid1 = action("Axesandgrid1", "&Axes and grid", QKeySequence(), [this] { FArea.update(); });
    Axesandgrid1->setCheckable(true);
    Lockaspect1 = action("Lockaspect1", "&Lock aspect 1:1", QKeySequence(), &TPlotExplorer::LockaspectClick);
    Lockaspect1->setCheckable(true);
    Fittocurve1 = action("Fittocurve1", "&Fit to curve", QKeySequence(), &TPlotExplorer::Fittocurve1Click);
    Back1 = action("Back1", "&Back", QKeySequence(Qt::ALT | Qt::Key_Left), &TPlotExplorer::Back1Click);
    Forward1 = action("Forward1", "F&orward", QKeySequence(Qt::ALT | Qt::Key_Right), &TPlotExplorer::Forward1Click);
    // Esc also cancels a running plot: this one is disabled meanwhile.
    Clearpins1 = action("Clearpins1", "&Clear pins", QKeySequence(Qt::Key_Escape), &TPlotExplorer::Clearpins1Click);
}

std::vector<QAction*> TPlotExplorer::ViewActions() const
{
    return {Axesandgrid1, Lockaspect1, nullptr, Fittocurve1, Back1, Forward1, nullptr, Clearpins1};
}

bool TPlotExplorer::AxesShown() const { return Axesandgrid1->isChecked(); }

bool TPlotExplorer::Overlaid() const { return AxesShown() || !FPins.empty(); }

void TPlotExplorer::CreateReadout(QStatusBar& statusBar)
{
    FSwatch = new QLabel(&statusBar);
    FSwatch->setObjectName(QStringLiteral("ReadoutColour"));
    FSwatch->setFixedSize(SwatchSize, SwatchSize);
    FSwatch->setAutoFillBackground(true);
    FSwatch->hide();
    FReadout = new TElidedLabel(&statusBar);
    FReadout->setObjectName(QStringLiteral("Readout"));
    statusBar.addWidget(FSwatch);
    statusBar.addWidget(FReadout, 1);
}

void TPlotExplorer::ConnectArea()
{
    connect(&FArea, &TPlotArea::Resized, this, &TPlotExplorer::ShowPreview);
    connect(&FArea, &TPlotArea::Hovered, this, &TPlotExplorer::Hover);
    connect(&FArea, &TPlotArea::Left, this, &TPlotExplorer::Leave);
    connect(&FArea, &TPlotArea::Clicked, this, &TPlotExplorer::Pin);
    connect(&FArea, &TPlotArea::Wheeled, this, &TPlotExplorer::Wheel);
    connect(&FArea, &TPlotArea::Dragging, this, &TPlotExplorer::Drag);
    connect(&FArea, &TPlotArea::Dragged, this, &TPlotExplorer::Drop);
    connect(&FArea, &TPlotArea::Boxed, this, &TPlotExplorer::Box);
    FArea.SetOverlay([this](QPainter& painter) { PaintArea(painter); });
}

TPointObserver* TPlotExplorer::PlotStarting(const TPlotView& view, TAreaSize canvas, const std::string& curveKey)
{
    if (curveKey != FCurveKey)
        FPins.clear();
    FCurveKey = curveKey;
    FHistory.Visit(view);
    FDrawing = TShownPlot{view, canvas};
    FShownPoints.reset(); // the memory goes to the new plot's points
    FHovered.reset();
    FDrawingPoints = std::make_unique<TPointStore>();
    ShowPreview();
    UpdateActions();
    return FDrawingPoints.get();
}

void TPlotExplorer::PlotFinished(bool viewWaiting)
{
    FDrawingPoints->Finish();
    FShownPoints = std::move(FDrawingPoints);
    FShownBounds = FShownPoints->Bounds();
    FShown = FDrawing;
    FDrawing.reset();
    // A view still waiting for its plot (this one was cancelled for it) stays previewed.
    if (!viewWaiting)
        FTarget.reset();
    ShowPreview();
    UpdateActions();
    FArea.update();
}

std::optional<TPlotView> TPlotExplorer::Locked(const TPlotView& view) const
{
    if (!Lockaspect1->isChecked())
        return std::nullopt;
    return kv::Showable(view, NextCanvas(), nullptr, true);
}

void TPlotExplorer::ForgetModel()
{
    FHistory = TViewHistory();
    FPins.clear();
    FShown.reset();
    FShownPoints.reset();
    FShownBounds.reset();
    FTarget.reset();
    Leave();
    UpdateActions();
}

// Until the plot of a view asked for shows, the kept plot previews it (the
// plot running may be an older one, cancelled for it); else the view running.
TPlotView TPlotExplorer::DisplayedView() const
{
    if (FTarget)
        return *FTarget;
    return FDrawing ? FDrawing->View : FShown->View;
}

// The mouse's places map to the model on the kept plot as the area shows it:
// not while its canvas or the area's is flat.
bool TPlotExplorer::Explorable() const { return FShown && Mappable(FShown->Area) && Mappable(NextCanvas()); }

TAreaSize TPlotExplorer::NextCanvas() const
{
    const QSize size = FArea.CanvasSize();
    return {size.width(), size.height()};
}

std::optional<TPlotView> TPlotExplorer::Showable(const TPlotView& view, bool lockAspect) const
{
    return kv::Showable(view, NextCanvas(), FShownBounds ? &*FShownBounds : nullptr, lockAspect);
}

qreal TPlotExplorer::TOverlayPlace::Column(long double x) const
{
    return static_cast<qreal>(ColumnOf(View, Canvas, x)) / Scale;
}

qreal TPlotExplorer::TOverlayPlace::Row(long double y) const
{
    return static_cast<qreal>(RowOf(View, Canvas, y)) / Scale;
}

std::optional<QPointF> TPlotExplorer::TOverlayPlace::Near(long double x, long double y) const
{
    const long double column = ColumnOf(View, Canvas, x);
    const long double row = RowOf(View, Canvas, y);
    if (!NearCanvas(Canvas, column, row, std::max(Canvas.Width, Canvas.Height)))
        return std::nullopt;
    return QPointF(static_cast<qreal>(column), static_cast<qreal>(row)) / Scale;
}

// A zoom beyond what the fields can hold, or so deep that the curve's points
// fall outside the plotter's pixel range, is refused, as at the end of a
// scale; so is every view while the area has no room to show it.
void TPlotExplorer::Propose(const TPlotView& view)
{
    if (const std::optional<TPlotView> showable = Showable(view, Lockaspect1->isChecked()))
        Show(*showable);
    else
        ShowPreview(); // a drag's preview goes back
}

// Back and Forward show the view as it was plotted, not locked again; one
// that cannot be shown now leaves the history where it is.
void TPlotExplorer::Walk(std::optional<TPlotView> view, std::optional<TPlotView> (TViewHistory::*step)())
{
    if (view && FShown && Showable(*view, false)) {
        (FHistory.*step)();
        Show(*view);
    }
    UpdateActions();
}

void TPlotExplorer::Show(const TPlotView& view)
{
    FTarget = view;
    ShowPreview();
    FShowView(view);
    if (FDrawing)
        return;
    // Not plotted (a field that does not convert, say): the plot shows as it is.
    FTarget.reset();
    ShowPreview();
}

// The kept plot moved to the view asked for, or unmoved; hidden where it
// cannot be moved there.
void TPlotExplorer::ShowPreview()
{
    if (!FShown)
        return;
    const TPlotView view = DisplayedView();
    const TAreaSize canvas = NextCanvas();
    const bool unmoved = view == FShown->View && canvas.Width == FShown->Area.Width && canvas.Height == FShown->Area.Height;
    FArea.SetPreview(unmoved ? TViewChange() : TViewChange::Between(FShown->View, FShown->Area, view, canvas));
}

void TPlotExplorer::LockaspectClick()
{
    // Locking puts the displayed view through Propose, which corrects its aspect. Unlocking leaves
    // the view alone.
    if (Lockaspect1->isChecked() && FShown)
        Propose(DisplayedView());
}

void TPlotExplorer::Fittocurve1Click()
{
    if (FShown && FShownBounds)
        Propose(Framing(*FShownBounds));
}

void TPlotExplorer::Back1Click() { Walk(FHistory.Previous(), &TViewHistory::Back); }

void TPlotExplorer::Forward1Click() { Walk(FHistory.Next(), &TViewHistory::Forward); }

void TPlotExplorer::AddPin(long double x, long double y, const QString& label)
{
    FPins.push_back({x, y, label});
    UpdateActions();
    FArea.update();
}

void TPlotExplorer::Clearpins1Click()
{
    FPins.clear();
    UpdateActions();
    FArea.update();
}

void TPlotExplorer::UpdateActions()
{
    Back1->setEnabled(FHistory.CanGoBack());
    Forward1->setEnabled(FHistory.CanGoForward());
    Fittocurve1->setEnabled(FShownBounds.has_value());
    Clearpins1->setEnabled(!FPins.empty() && !FDrawing);
}

// Drawn points are asked about only while the area shows their plot unmoved.
std::optional<TNearestPoints> TPlotExplorer::NearestTo(QPointF place) const
{
    const TAreaSize canvas = NextCanvas();
    const bool unmoved = !FTarget && !FDrawing && canvas.Width == FShown->Area.Width && canvas.Height == FShown->Area.Height;
    if (!FShownPoints || !unmoved)
        return std::nullopt;
    return FShownPoints->Nearest(place.x(), place.y(), Reach * FArea.devicePixelRatioF());
}

void TPlotExplorer::Hover(QPointF place)
{
    if (!Explorable()) {
        Leave();
        return;
    }
    const char separator = LocaleDecimalSeparator();
    QString text = Text(PlaceText(DisplayedView(), NextCanvas(), place.x(), place.y(), separator));
    const std::optional<TNearestPoints> nearest = NearestTo(place);
    FHovered.reset();
    if (nearest) {
        const TStoredPoint& point = nearest->Passes.front();
        const TColourBytes colour = ColourBytes(point.Colour);
        QPalette swatch = FSwatch->palette();
        swatch.setColor(QPalette::Window, QColor(colour.Red, colour.Green, colour.Blue));
        FSwatch->setPalette(swatch);
        FHovered = FArea.WidgetPoint(QPointF(point.PixelX, point.PixelY));
        text += QStringLiteral("    ") + Text(PointText(*nearest, separator));
    }
    FSwatch->setVisible(nearest.has_value());
    FReadout->SetFullText(text);
    FArea.update();
}

void TPlotExplorer::Leave()
{
    FHovered.reset();
    FSwatch->hide();
    FReadout->SetFullText(QString());
    FArea.update();
}

// A click pins the drawn point under the mouse with its counter, or else the place.
void TPlotExplorer::Pin(QPointF place)
{
    if (!Explorable())
        return;
    const char separator = LocaleDecimalSeparator();
    if (const std::optional<TNearestPoints> nearest = NearestTo(place)) {
        const TStoredPoint& point = nearest->Passes.front();
        FPins.push_back({point.X, point.Y, Text(CountersText(*nearest, separator, PinDigits))});
    } else {
        const TPlotView view = DisplayedView();
        FPins.push_back({ModelX(view, NextCanvas(), place.x()), ModelY(view, NextCanvas(), place.y()),
                         Text(PlaceText(view, NextCanvas(), place.x(), place.y(), separator))});
    }
    UpdateActions();
    FArea.update();
}

// Each notch forward zooms in about the mouse; notches add up before the plot shows.
void TPlotExplorer::Wheel(QPointF place, int turn)
{
    if (!Explorable())
        return;
    const long double factor = std::pow(WheelZoom, turn / 120.0);
    Propose(ZoomedAbout(DisplayedView(), NextCanvas(), place.x(), place.y(), factor));
}

void TPlotExplorer::Drag(QPointF from, QPointF to)
{
    if (!Explorable())
        return;
    if (!FDragBase)
        FDragBase = DisplayedView();
    const QPointF moved = to - from;
    FArea.SetPreview(TViewChange::Between(FShown->View, FShown->Area,
                                          Panned(*FDragBase, NextCanvas(), moved.x(), moved.y()), NextCanvas()));
}

void TPlotExplorer::Drop(QPointF from, QPointF to)
{
    const std::optional<TPlotView> base = std::exchange(FDragBase, std::nullopt);
    if (!Explorable())
        return;
    const QPointF moved = to - from;
    Propose(Panned(base.value_or(DisplayedView()), NextCanvas(), moved.x(), moved.y()));
}

void TPlotExplorer::Box(QPointF from, QPointF to)
{
    if (!Explorable())
        return;
    Propose(Boxed(DisplayedView(), NextCanvas(), from.x(), from.y(), to.x(), to.y()));
}

void TPlotExplorer::PaintArea(QPainter& painter) const
{
    if (!Explorable())
        return;
    PaintOverlay(painter, {DisplayedView(), NextCanvas(), FArea.devicePixelRatioF(), FArea.size()});
    if (FHovered) {
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(*FHovered, HoverRadius, HoverRadius);
    }
}

void TPlotExplorer::PaintOverlay(QPainter& painter, QSize device) const
{
    if (!FShown)
        return;
    // A painter on an image starts with a default font; the area's font keeps labels as on screen.
    painter.setFont(FArea.font());
    // The device's size stands for the canvas, so the same model range spreads over it, with one
    // painter unit per pixel.
    PaintOverlay(painter, {FShown->View, {device.width(), device.height()}, 1, device});
}

// Nothing on a canvas that does not map, nor for a view the fields cannot hold.
void TPlotExplorer::PaintOverlay(QPainter& painter, const TOverlayPlace& place) const
{
    if (!Mappable(place.Canvas) || !Plottable(place.View))
        return;
    if (AxesShown())
        PaintAxes(painter, place);
    PaintPins(painter, place);
}

// The axes and grid as the vector files draw them.
void TPlotExplorer::PaintAxes(QPainter& painter, const TOverlayPlace& place) const
{
    const TAxesLayout axes = LayOutAxes(AxesView(place.View, place.Canvas), place.Scale, LabelFont(painter.font()),
                                        LocaleDecimalSeparator());
    for (const TGridLine& line : axes.Lines) {
        painter.setPen(Colour(line.Axis ? AxisColour : GridColour));
        if (line.Vertical)
            painter.drawLine(QPointF(line.At, 0), QPointF(line.At, axes.Height));
        else
            painter.drawLine(QPointF(0, line.At), QPointF(axes.Width, line.At));
    }
    painter.setPen(Colour(LabelColour));
    for (const TAxisLabel& label : axes.Labels)
        painter.drawText(QPointF(label.X, label.Baseline), Text(label.Text));
}

std::optional<TAxesLayout> TPlotExplorer::FileAxes(QSize device) const
{
    const TAreaSize canvas{device.width(), device.height()};
    if (!FShown || !AxesShown() || !Mappable(canvas) || !Plottable(FShown->View))
        return std::nullopt;
    return LayOutAxes(AxesView(FShown->View, canvas), 1, LabelFont(FArea.font()), LocaleDecimalSeparator());
}

// Each pin a ring with its readout beside it on a dark ground.
void TPlotExplorer::PaintPins(QPainter& painter, const TOverlayPlace& place) const
{
    const QFontMetrics metrics(painter.font());
    for (const TPin& pin : FPins) {
        const std::optional<QPointF> near = place.Near(pin.X, pin.Y);
        if (!near)
            continue;
        const QPointF at = *near;
        painter.setPen(QPen(PinColour, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(at, PinRadius, PinRadius);
        // Above right of the pin, or where the area has room for it.
        QRectF label = metrics.boundingRect(pin.Label).adjusted(-2, -1, 2, 1);
        label.moveBottomLeft(at + QPointF(PinRadius + 2, -PinRadius));
        if (label.right() > place.Size.width())
            label.moveRight(at.x() - PinRadius - 2);
        if (label.top() < 0)
            label.moveTop(at.y() + PinRadius);
        painter.fillRect(label, PinLabelBack);
        painter.setPen(PinColour);
        painter.drawText(label, Qt::AlignCenter, pin.Label);
    }
}

} // namespace kv
