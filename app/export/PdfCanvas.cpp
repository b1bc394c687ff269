/*
 * Writes a plot as a one-page PDF while it is drawn. Begin writes the catalog, the page tree and
 * the page, then opens the content stream, into which the path, grid and label calls put their
 * operators. What is known only afterwards, the stream's length and the resources used, follows in
 * End as objects that the earlier ones already refer to by number. Every byte goes through Put,
 * whose count gives the offsets in the closing cross-reference table.
 */
#include "app/export/PdfCanvas.h"

#include <cstdio>

namespace kv {

namespace {

// Objects of the file, numbered from 1 in the order they are written.
constexpr int ContentObject = 4, LengthObject = 5, ResourcesObject = 6;

// The operator picks what is coloured: RG, the default, sets the stroke and rg the fill. Bytes are
// scaled to 0..1, so 128 becomes 0.502.
std::string ColourText(uint32_t rgb, const char* operation = "RG")
{
    char text[40];
    std::snprintf(text, sizeof text, "%.4g %.4g %.4g %s\n", (rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0,
                  (rgb & 0xFF) / 255.0, operation);
    return text;
}

uint32_t Rgb(TOverlayColour colour) { return uint32_t(colour.Red) << 16 | uint32_t(colour.Green) << 8 | colour.Blue; }

// A graphics state's name by the alpha it sets.
std::string StateName(uint8_t alpha) { return "/A" + std::to_string(alpha); }

// A PDF string: parentheses and backslashes escaped.
std::string StringText(const std::string& text)
{
    std::string escaped = "(";
    for (const char c : text) {
        if (c == '(' || c == ')' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped + ')';
}

} // namespace

TPdfCanvas::TPdfCanvas(int32_t width, int32_t height, std::ostream& out) : TPathCanvas(width, height), FOut(out)
{
    // Called here and not in the base's constructor, where the virtual Begin would not yet reach
    // this class.
    Open();
}

void TPdfCanvas::Put(const std::string& text)
{
    FOut << text;
    FWritten += text.size();
}

void TPdfCanvas::StartObject()
{
    // The offset is taken before the header is written, as the table must point at the object's
    // number. The count after the push is that number, the first object being 1.
    FObjectOffsets.push_back(FWritten);
    Put(std::to_string(FObjectOffsets.size()) + " 0 obj\n");
}

std::string TPdfCanvas::Point(double x, double y) const
{
    // PDF measures y upwards from the bottom: on a canvas 100 high, y = 0.5 becomes 99.5.
    return CoordinateText(x) + ' ' + CoordinateText(ClientHeight() - y);
}

void TPdfCanvas::Begin()
{
    const std::string w = std::to_string(ClientWidth()), h = std::to_string(ClientHeight());
    Put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"); // the binary comment marks the file as binary for transfers
    // The order of the StartObject calls fixes the numbers: catalog 1, pages 2, page 3 and content
    // 4, with length 5 and resources 6 left to End. The references in the text rely on it.
    StartObject();
    Put("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    StartObject();
    Put("<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n");
    StartObject();
    Put("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + ' ' + h + "] /Contents " +
        std::to_string(ContentObject) + " 0 R /Resources " + std::to_string(ResourcesObject) + " 0 R >>\nendobj\n");
    StartObject();
    Put("<< /Length " + std::to_string(LengthObject) + " 0 R >>\nstream\n");
    // Marks the first byte of the stream's data, from which End measures the length.
    FContentStart = FWritten;
    Put("1 w 1 J 1 j\n");
    Background();
}

void TPdfCanvas::Background()
{
    Put("0 g 0 0 " + std::to_string(ClientWidth()) + ' ' + std::to_string(ClientHeight()) + " re f\n");
}

void TPdfCanvas::StartPath(uint32_t rgb, double x, double y) { Put(ColourText(rgb) + Point(x, y) + " m\n"); }

void TPdfCanvas::ContinuePath(double x, double y) { Put(Point(x, y) + " l\n"); }

void TPdfCanvas::EndPath() { Put("S\n"); }

void TPdfCanvas::GridLine(double x0, double y0, double x1, double y1, TOverlayColour colour)
{
    FAlphas.insert(colour.Alpha);
    // q and Q keep the alpha, the flat line ends and the colour from leaking into what is drawn
    // next.
    Put("q " + StateName(colour.Alpha) + " gs 0 J " + ColourText(Rgb(colour)) + Point(x0, y0) + " m " +
        Point(x1, y1) + " l S Q\n");
}

void TPdfCanvas::Label(double x, double baseline, const std::string& text, const TLabelFont& font,
                       TOverlayColour colour)
{
    FLabelled = true;
    Put("BT /F1 " + CoordinateText(font.PixelSize) + " Tf " + ColourText(Rgb(colour), "rg") + Point(x, baseline) +
        " Td " + StringText(text) + " Tj ET\n");
}

std::string TPdfCanvas::Resources() const
{
    std::string resources = "<<";
    if (!FAlphas.empty()) {
        resources += " /ExtGState <<";
        for (const uint8_t alpha : FAlphas)
            resources += ' ' + StateName(alpha) + " << /CA " + CoordinateText(alpha / 255.0) + " >>";
        resources += " >>";
    }
    if (FLabelled)
        resources += " /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";
    return resources + " >>";
}

void TPdfCanvas::End()
{
    // Taken before "endstream" is written, which is not part of the data.
    const uint64_t length = FWritten - FContentStart;
    Put("endstream\nendobj\n");
    StartObject();
    Put(std::to_string(length) + "\nendobj\n");
    StartObject();
    Put(Resources() + "\nendobj\n");
    const uint64_t xref = FWritten;
    // One more than the objects written, for entry 0, the head of the free list that the format
    // requires.
    Put("xref\n0 " + std::to_string(FObjectOffsets.size() + 1) + "\n0000000000 65535 f \n");
    for (const uint64_t offset : FObjectOffsets) {
        char entry[24];
        // Each entry has to be exactly 20 bytes, zero-padded and with the space before the
        // newline, since readers find an object's entry by multiplying.
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(offset));
        Put(entry);
    }
    Put("trailer\n<< /Size " + std::to_string(FObjectOffsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
        std::to_string(xref) + "\n%%EOF\n");
}

} // namespace kv
