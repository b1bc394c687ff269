/*
 * Writes a plot as SVG text, each call going straight to the stream. Begin opens the root element
 * and a group whose stroke settings the paths inherit, and End closes both. A path is one element
 * spread over StartPath, ContinuePath and EndPath, so nothing else may be written between them.
 */
#include "app/export/SvgCanvas.h"

#include <cstdio>
#include <string>

namespace kv {

namespace {

std::string ColourText(TOverlayColour colour)
{
    // Room for the hash, six digits and the null, as long as each part is at most 255.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.Red, colour.Green, colour.Blue);
    return text;
}

std::string OpacityText(TOverlayColour colour)
{
    // Alpha runs from 0 to 255, opacity from 0 to 1: 128 becomes 0.502.
    char text[16];
    std::snprintf(text, sizeof text, "%.4g", colour.Alpha / 255.0);
    return text;
}

// Text as XML character data: the labels' numbers and the face's name.
std::string Escaped(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '&': escaped += "&amp;"; break;
        case '"': escaped += "&quot;"; break;
        // Other bytes pass unchanged, so the text must already be in the UTF-8 that the XML header
        // declares.
        default: escaped += c;
        }
    }
    return escaped;
}

} // namespace

TSvgCanvas::TSvgCanvas(int32_t width, int32_t height, std::ostream& out) : TPathCanvas(width, height), FOut(out)
{
    // Called here because virtual calls made in the base's constructor would not reach this
    // class's overrides.
    Open();
}

void TSvgCanvas::Begin()
{
    const std::string w = std::to_string(ClientWidth()), h = std::to_string(ClientHeight());
    FOut << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h << "\" viewBox=\"0 0 "
         << w << ' ' << h << "\">\n";
    Background();
    FOut << "<g fill=\"none\" stroke-width=\"1\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
}

// The drawing's size in numbers: some renderers take a percentage of another box.
void TSvgCanvas::Background()
{
    FOut << "<rect width=\"" << ClientWidth() << "\" height=\"" << ClientHeight() << "\" fill=\"#000000\"/>\n";
}

void TSvgCanvas::StartPath(uint32_t rgb, double x, double y)
{
    char colour[8];
    // The value must fit in 24 bits; zeros pad it, so 0xFF gives #0000ff.
    std::snprintf(colour, sizeof colour, "#%06x", rgb);
    FOut << "<path stroke=\"" << colour << "\" d=\"M" << CoordinateText(x) << ' ' << CoordinateText(y);
}

void TSvgCanvas::ContinuePath(double x, double y) { FOut << " L" << CoordinateText(x) << ' ' << CoordinateText(y); }

void TSvgCanvas::EndPath() { FOut << "\"/>\n"; }

void TSvgCanvas::GridLine(double x0, double y0, double x1, double y1, TOverlayColour colour)
{
    // The butt cap overrides the group's round one, which would carry the line half its width past
    // its ends.
    FOut << "<path stroke=\"" << ColourText(colour) << "\" stroke-opacity=\"" << OpacityText(colour)
         << "\" stroke-linecap=\"butt\" d=\"M" << CoordinateText(x0) << ' ' << CoordinateText(y0) << " L"
         << CoordinateText(x1) << ' ' << CoordinateText(y1) << "\"/>\n";
}

void TSvgCanvas::Label(double x, double baseline, const std::string& text, const TLabelFont& font,
                       TOverlayColour colour)
{
    // The fill must be given, since the group's is none and the letters would not show.
    FOut << "<text x=\"" << CoordinateText(x) << "\" y=\"" << CoordinateText(baseline) << "\" fill=\""
         << ColourText(colour) << "\" stroke=\"none\" font-family=\"" << Escaped(font.Family)
         << ", sans-serif\" font-size=\"" << CoordinateText(font.PixelSize) << "\">" << Escaped(text) << "</text>\n";
}

void TSvgCanvas::End() { FOut << "</g>\n</svg>\n"; }

} // namespace kv
