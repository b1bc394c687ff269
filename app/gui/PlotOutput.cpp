/*
 * Sends the plot to a file, the clipboard or a printer by two routes. ShownPicture takes the
 * area's image and lays the explorer's overlay over it, for Copy, for a PNG at the area's size and
 * for pages with many points. The other exports and pages draw the model again with the bound
 * evaluator, and the options are read afresh for each redraw.
 */
#include "app/gui/PlotOutput.h"

#include "app/document/BoundModel.h"
#include "app/export/Export.h"
#include "app/file/OutputFile.h"
#include "app/export/PlotFile.h"
#include "app/export/PngFile.h"
#include "app/export/SvgCanvas.h"
#include "app/gui/FormDialogs.h"
#include "app/gui/PlotArea.h"
#include "app/gui/PlotExplorer.h"
#include "app/plot/Plotter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QSvgRenderer>

#include <cstring>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace kv {

namespace {

// A picture at the area's size, or of its plot, from an area squeezed flat.
const char* const NoRoomForAPicture = "The plot area has no room for a picture: make the window larger";

TImageCanvas CanvasOf(const QImage& image)
{
    TImageCanvas canvas(image.width(), image.height());
    // Makes each pixel one 32-bit word, the unit the rows below are copied in, whatever format the
    // image came in.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // The canvas packs its rows without gaps: at width 640, row 2 starts at pixel 1280.
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(canvas.Pixels() + std::size_t(y) * std::size_t(rgb.width()), rgb.constScanLine(y),
                    std::size_t(rgb.width()) * sizeof(uint32_t));
    return canvas;
}

void WritePicture(const QImage& image, const std::string& path)
{
    TOutputFile file(path);
    // An exception here leaves the method before Commit is reached.
    WritePng(CanvasOf(image), file.Stream());
    file.Commit();
}

// The largest rectangle of the size's aspect in the page, at its top.
QRectF Fitted(QSizeF size, const QRectF& page)
{
    // A 400 by 300 plot on a 1000 by 600 page becomes 800 by 600 and starts 100 from the left
    // edge.
    const QSizeF fitted = size.scaled(page.size(), Qt::KeepAspectRatio);
    return {page.left() + (page.width() - fitted.width()) / 2, page.top(), fitted.width(), fitted.height()};
}

} // namespace

TPlotOutput::TPlotOutput(TBoundModel& model, TFormDialogs& dialogs, TPlotArea& area, TPlotExplorer& explorer,
                         std::function<TPlotOptions()> options)
    : FModel(model), FDialogs(dialogs), FArea(area), FExplorer(explorer), FOptions(std::move(options))
{
}

QImage TPlotOutput::ShownPicture() const
{
    QImage picture = FArea.PlotImage();
    if (picture.isNull())
        throw std::runtime_error(NoRoomForAPicture);
    // QImage shares pixels until they are written, so painting detaches this copy and the overlay
    // stays out of the area's own image.
    QPainter painter(&picture);
    FExplorer.PaintOverlay(painter, picture.size());
    return picture;
}

void TPlotOutput::Export(const std::string& folder, bool askSize)
{
    const std::string path = FDialogs.ExportPlotFileName(folder);
    if (path.empty())
        return;
    // A null image measures 0 by 0, which the check below refuses unless another size was asked
    // for.
    const QSize shown = FArea.PlotImage().size();
    const bool picture = ExportFormatOfFile(path) == TExportFormat::Png;
    TFormDialogs::TPictureSize size{shown.width(), shown.height()};
    if (askSize && picture) {
        const auto asked = FDialogs.AskPictureSize(size);
        if (!asked)
            return;
        size = *asked;
    }
    if (size.Width < 1 || size.Height < 1)
        throw std::runtime_error(NoRoomForAPicture);
    // A typed size equal to the area's also takes the shown pixels, without a new run of the
    // plotter.
    if (picture && QSize(size.Width, size.Height) == shown) {
        WritePicture(ShownPicture(), path);
        return;
    }
    if (picture) {
        WriteOverlaidPng(FExplorer, FModel.Evaluator, FModel.Document, size.Width, size.Height, path, FOptions());
        return;
    }
    const std::optional<TAxesLayout> axes = FExplorer.FileAxes({size.Width, size.Height});
    TPlotFaults faults;
    WritePlotFile(FModel.Evaluator, FModel.Document, size.Width, size.Height, path, axes ? &*axes : nullptr,
                  FOptions().CarryOnPastFaults ? &faults : nullptr);
}

void TPlotOutput::Copy() { QGuiApplication::clipboard()->setImage(ShownPicture()); }

void TPlotOutput::Print()
{
    QPrinter printer;
    if (FDialogs.AskPrinter(printer))
        PaintPage(printer);
}

// The preview paints on its own: whatever that raises is shown there.
void TPlotOutput::PrintPreview()
{
    QPrinter printer;
    FDialogs.ShowPrintPreview(printer, [this](QPrinter& p) { RunCommand(FDialogs, [&] { PaintPage(p); }); });
}

void TPlotOutput::PaintPage(QPrinter& printer)
{
    QPainter painter(&printer);
    // Both branches need it: its size sets the aspect, and its check raises before PaintVector
    // could make an empty canvas.
    const QImage shown = ShownPicture();
    const QRectF place = Fitted(shown.size(), painter.viewport());
    // Keeps logical units equal to the viewport's, in which the place was computed.
    painter.setWindow(painter.viewport());
    if (FModel.Document.CounterResolution() <= VectorPrintPoints)
        PaintVector(painter, place);
    else
        painter.drawImage(place, shown);
}

// The plot drawn again as an SVG drawing, with the axes and grid when shown.
void TPlotOutput::PaintVector(QPainter& painter, const QRectF& place)
{
    const QSize size = FArea.PlotImage().size();
    std::ostringstream svg;
    TSvgCanvas canvas(size.width(), size.height(), svg);
    if (const std::optional<TAxesLayout> axes = FExplorer.FileAxes(size))
        canvas.SetAxes(*axes);
    TPlotFaults faults;
    // Without progress or observer, this redraw leaves the explorer's recorded points alone.
    DrawGraphic(FModel.Evaluator, FModel.Document, canvas, nullptr, nullptr, 1,
                FOptions().CarryOnPastFaults ? &faults : nullptr);
    // Comes before the stream is read, so that the renderer gets the finished drawing.
    canvas.Finish(nullptr);
    painter.setClipRect(place); // what lies beyond the drawing's edges stays off the page
    QSvgRenderer(QByteArray::fromStdString(svg.str())).render(&painter, place);
}

} // namespace kv
