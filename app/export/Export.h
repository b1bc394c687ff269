#pragma once

#include "app/plot/Canvas.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct TPlotProgress;

// The file formats a plot is written in, free of any GUI library so that every
// host writes the same files: kvmath and the window's export.
enum class TExportFormat { Png, Svg, Pdf, Csv };

// The largest side of a plot in any format, in pixels.
inline constexpr int32_t LargestExportSide = 16384;

// A plot canvas that writes a file of its format to a stream. The vector and
// point formats write each call of the plotter as it comes; a picture is
// encoded when finished. Finish once, after the plot, for a complete file;
// with a progress, a long finish (a picture's encoding) counts its rows there
// and, when asked to cancel, stops with an error, the file left incomplete.
class TExportCanvas : public TCanvas {
public:
    virtual void Finish(TPlotProgress* progress) = 0;
};

// One export format, as every list of formats names it: kvmath's --format
// value and help, the extensions that name it, the window's dialog filter,
// the messages, the shell completion (which reads kvmath's help), and what
// writes it.
struct TExportFormatSpec {
    TExportFormat Format;
    std::string Name;                    // lower case: --format's value
    std::vector<std::string> Extensions; // lower case, without the dot; the first is the one a new file gets
    std::string Description;             // what the file holds, as the dialog's filter says it
    // Bytes of memory per pixel while a plot is drawn: a picture's pixels;
    // 0 for the formats streamed as they are drawn.
    uint64_t PixelBytes;
    std::unique_ptr<TExportCanvas> (*Make)(int32_t width, int32_t height, std::ostream& out);
};

// Every format, in the order lists show them; the first is the default.
const std::vector<TExportFormatSpec>& ExportFormats();
const TExportFormatSpec& ExportFormatSpec(TExportFormat format);

// The formats' names, in the table's order: "png", "svg", ...
std::vector<std::string> ExportFormatNames();
// Their extensions as messages list them: ".png, .svg, .pdf or .csv".
std::string ExportExtensionNames();
// The dialog's filter of a format: "PNG image (*.png)".
std::string ExportDialogFilter(const TExportFormatSpec& format);

// The format a file name's extension names, in any letter case; none for
// another extension or none at all.
std::optional<TExportFormat> ExportFormatOfFile(std::string_view path);
// The format of a name such as "svg", in any letter case.
std::optional<TExportFormat> ExportFormatNamed(std::string_view name);

// Bytes of memory a plot of that size needs while it is drawn.
uint64_t ExportMemory(TExportFormat format, int32_t width, int32_t height);

std::unique_ptr<TExportCanvas> MakeExportCanvas(TExportFormat format, int32_t width, int32_t height,
                                                std::ostream& out);

} // namespace kv
