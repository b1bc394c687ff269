/*
 * Plots a model into a file through a canvas chosen by the file's extension. The output file
 * outlives the canvas that writes to its stream, and the content takes its place only at the final
 * commit.
 */
#include "app/export/PlotFile.h"

#include "app/export/Export.h"
#include "app/export/PathCanvas.h"
#include "app/file/OutputFile.h"
#include "app/plot/Plotter.h"

#include <stdexcept>

namespace kv {

void WritePlotFile(TkvMathEvaluator& evaluator, TMathModel& model, int32_t width, int32_t height,
                   const std::string& path, const TAxesLayout* axes, TPlotFaults* faults)
{
    const auto format = ExportFormatOfFile(path);
    if (!format)
        throw std::runtime_error("The extension of " + path + " names no format: use " + ExportExtensionNames());
    TOutputFile file(path);
    const auto canvas = MakeExportCanvas(*format, width, height, file.Stream());
    // Pixel canvases such as PNG are no TPathCanvas: the cast gives null and the axes are skipped.
    if (auto* paths = dynamic_cast<TPathCanvas*>(canvas.get()); paths && axes)
        paths->SetAxes(*axes);
    DrawGraphic(evaluator, model, *canvas, nullptr, nullptr, 1, faults);
    canvas->Finish(nullptr);
    file.Commit();
}

} // namespace kv
