/*
 * Keeps the export formats in one table and answers each question about them from it. Names,
 * extension lists and dialog filters are built by walking the rows, and a name or a path is
 * matched against the same rows in any letter case. Memory needs and the canvas itself come from
 * the row of the format asked for, so a new format needs an enumerator and a row here.
 */
#include "app/export/Export.h"

#include "app/export/CsvCanvas.h"
#include "app/export/PdfCanvas.h"
#include "app/export/PngFile.h"
#include "app/export/SvgCanvas.h"
#include "kvMath/core/Names.h"

#include <algorithm>

namespace kv {

namespace {

// Gives each canvas class's constructor the one function signature that the table's Make pointer
// holds.
template <class TFormatCanvas>
std::unique_ptr<TExportCanvas> Make(int32_t width, int32_t height, std::ostream& out)
{
    return std::make_unique<TFormatCanvas>(width, height, out);
}

// ".png, .svg, .pdf or .csv"
std::string ListedWithOr(const std::vector<std::string>& items)
{
    std::string text;
    // With three items, the second gets ", " before it and the third " or ": "a, b or c". A single
    // item stands alone, as i == 0 is tested first.
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " or " : ", ") + items[i];
    return text;
}

} // namespace

const std::vector<TExportFormatSpec>& ExportFormats()
{
    // Built on the first call and kept, so the references handed out here and by ExportFormatSpec
    // stay valid.
    static const std::vector<TExportFormatSpec> formats = {
        {TExportFormat::Png, "png", {"png"}, "PNG image", sizeof(uint32_t), Make<TPngCanvas>},
        {TExportFormat::Svg, "svg", {"svg"}, "SVG drawing", 0, Make<TSvgCanvas>},
        {TExportFormat::Pdf, "pdf", {"pdf"}, "PDF document", 0, Make<TPdfCanvas>},
        {TExportFormat::Csv, "csv", {"csv"}, "CSV points", 0, Make<TCsvCanvas>},
    };
    return formats;
}

const TExportFormatSpec& ExportFormatSpec(TExportFormat format)
{
    const auto& formats = ExportFormats();
    // The result is dereferenced without a test for the end, which holds only while every
    // enumerator has its row in the table.
    return *std::find_if(formats.begin(), formats.end(), [format](const auto& f) { return f.Format == format; });
}

std::vector<std::string> ExportFormatNames()
{
    std::vector<std::string> names;
    for (const TExportFormatSpec& format : ExportFormats())
        names.push_back(format.Name);
    return names;
}

std::string ExportExtensionNames()
{
    std::vector<std::string> extensions;
    for (const TExportFormatSpec& format : ExportFormats()) {
        for (const std::string& extension : format.Extensions)
            extensions.push_back('.' + extension);
    }
    return ListedWithOr(extensions);
}

std::string ExportDialogFilter(const TExportFormatSpec& format)
{
    std::string patterns;
    for (const std::string& extension : format.Extensions)
        patterns += (patterns.empty() ? "*." : " *.") + extension;
    return format.Description + " (" + patterns + ")";
}

std::optional<TExportFormat> ExportFormatNamed(std::string_view name)
{
    for (const TExportFormatSpec& format : ExportFormats()) {
        if (SameText(name, format.Name))
            return format.Format;
    }
    return std::nullopt;
}

std::optional<TExportFormat> ExportFormatOfFile(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "runs.v2/plot" has no extension. A name
    // ending in a dot gives an empty one, which matches no row.
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos)
        return std::nullopt;
    const std::string_view extension = path.substr(dot + 1);
    for (const TExportFormatSpec& format : ExportFormats()) {
        for (const std::string& known : format.Extensions) {
            if (SameText(extension, known))
                return format.Format;
        }
    }
    return std::nullopt;
}

uint64_t ExportMemory(TExportFormat format, int32_t width, int32_t height)
{
    // Widened before multiplying, so the product is formed in 64 bits: a PNG of 1000 by 500 takes
    // 1000 * 500 * 4 = 2,000,000 bytes, a streamed format 0.
    return uint64_t(width) * uint64_t(height) * ExportFormatSpec(format).PixelBytes;
}

std::unique_ptr<TExportCanvas> MakeExportCanvas(TExportFormat format, int32_t width, int32_t height,
                                                std::ostream& out)
{
    return ExportFormatSpec(format).Make(width, height, out);
}

} // namespace kv
