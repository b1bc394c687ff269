#pragma once

#include "app/gui/PlotOptions.h"

#include <QImage>

#include <functional>

#include <string>

class QPainter;
class QPrinter;

namespace kv {
class TBoundModel;
class TFormDialogs;
class TPlotArea;
class TPlotExplorer;

// The plot out of the window: to a file, to the clipboard, to a printer.
// What goes out is what the area shows: the kept plot with what the explorer
// lays over it (the axes and grid, the pins) as a picture at the canvas's
// pixels, so that Copy plot and Export at the area's size give the same
// pixels; a file of another size or of a vector format draws the document's
// plot again, the vector formats with the axes and grid when shown. Errors
// are raised for the window's slot; the document and evaluator must be free
// (no plot running).
class TPlotOutput {
public:
    // Up to this many points the printer gets the plot as vector lines, above
    // it the picture the area shows.
    static constexpr int32_t VectorPrintPoints = 1000000;

    // The options are those the plots are drawn with, asked for at each output.
    TPlotOutput(TBoundModel& model, TFormDialogs& dialogs, TPlotArea& area, TPlotExplorer& explorer,
                std::function<TPlotOptions()> options);

    // The file's format by its extension; a picture at the area's size unless
    // a size is asked for. File choices start in the folder.
    void Export(const std::string& folder, bool askSize);
    void Copy();
    void Print();
    void PrintPreview();

    QImage ShownPicture() const;

private:
    // The plot on the page, as large as fits, its aspect kept.
    void PaintPage(QPrinter& printer);
    void PaintVector(QPainter& painter, const QRectF& place);

    TBoundModel& FModel;
    TFormDialogs& FDialogs;
    TPlotArea& FArea;
    TPlotExplorer& FExplorer;
    std::function<TPlotOptions()> FOptions;
};

} // namespace kv
