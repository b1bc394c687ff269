/*
 * Maps a name or a file's extension to an export format, and a format to the canvas that writes
 * it. A host finds the format first, can ask ExportMemory what the size will cost, and then has
 * MakeExportCanvas build the canvas on its stream.
 */
#include "app/export/Export.h"

#include "app/export/CsvCanvas.h"
#include "app/export/PdfCanvas.h"
#include "app/export/PngFile.h"
#include "app/export/SvgCanvas.h"
#include "kvMath/core/Names.h"

#include <array>
#include <utility>

namespace kv {

namespace {

const std::array<std::pair<const char*, TExportFormat>, 4> Formats = {{
    {"png", TExportFormat::Png},
    {"svg", TExportFormat::Svg},
    {"pdf", TExportFormat::Pdf},
    {"csv", TExportFormat::Csv},
}};

} // namespace

std::optional<TExportFormat> ExportFormatNamed(std::string_view name)
{
    for (const auto& [text, format] : Formats) {
        if (SameText(name, text))
            return format;
    }
    return std::nullopt;
}

std::optional<TExportFormat> ExportFormatOfFile(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    // A slash after the last dot means that the dot belongs to a directory: "plots.v2/curve" has
    // no extension.
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos)
        return std::nullopt;
    return ExportFormatNamed(path.substr(dot + 1));
}

uint64_t ExportMemory(TExportFormat format, int32_t width, int32_t height)
{
    if (format != TExportFormat::Png)
        return 0;
    // Widened before multiplying, so the product is taken in 64 bits: 16384 by 16384 pixels need
    // 1073741824 bytes.
    return uint64_t(width) * uint64_t(height) * sizeof(uint32_t);
}

std::unique_ptr<TExportCanvas> MakeExportCanvas(TExportFormat format, int32_t width, int32_t height,
                                                std::ostream& out)
{
    switch (format) {
    case TExportFormat::Svg:
        return std::make_unique<TSvgCanvas>(width, height, out);
    case TExportFormat::Pdf:
        return std::make_unique<TPdfCanvas>(width, height, out);
    case TExportFormat::Csv:
        return std::make_unique<TCsvCanvas>(width, height, out);
    case TExportFormat::Png:
        break;
    }
    return std::make_unique<TPngCanvas>(width, height, out);
}

} // namespace kv
