#pragma once

#include "app/plot/Canvas.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>

namespace kv {

struct TPlotProgress;

// The file formats a plot is written in, free of any GUI library so that every
// host writes the same files: kvmath, and the window's export once it moves
// here from its own PNG writer.
enum class TExportFormat { Png, Svg, Pdf, Csv };

// The names the formats go by, lower case, for messages and help texts.
inline constexpr const char* ExportFormatNames = "png, svg, pdf, csv";

// The largest side of a plot in any format, in pixels.
inline constexpr int32_t LargestExportSide = 16384;

// The format a file name's extension names, in any letter case (".png", ".svg",
// ".pdf", ".csv"); none for another extension or none at all.
std::optional<TExportFormat> ExportFormatOfFile(std::string_view path);
// The format of a name such as "svg", in any letter case.
std::optional<TExportFormat> ExportFormatNamed(std::string_view name);

// Bytes of memory a plot of that size needs while it is drawn: the pixels of
// a picture; the streamed formats need none that grows with the size.
uint64_t ExportMemory(TExportFormat format, int32_t width, int32_t height);

// A plot canvas that writes a file of its format to a stream. The vector and
// point formats write each call of the plotter as it comes; a picture is
// encoded when finished. Finish once, after the plot, for a complete file;
// with a progress, a long finish (a picture's encoding) counts its rows there
// and, when asked to cancel, stops with an error, the file left incomplete.
class TExportCanvas : public TCanvas {
public:
    virtual void Finish(TPlotProgress* progress) = 0;
};

std::unique_ptr<TExportCanvas> MakeExportCanvas(TExportFormat format, int32_t width, int32_t height,
                                                std::ostream& out);

} // namespace kv
