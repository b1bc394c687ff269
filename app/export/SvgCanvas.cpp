/*
 * Writes the SVG as text straight to the stream while the base class calls the hooks. Begin leaves
 * the svg and g elements open for End to close. StartPath likewise leaves the d attribute open for
 * ContinuePath to extend, so EndPath must come before any other element.
 */
#include "app/export/SvgCanvas.h"

#include <cstdio>

namespace kv {

TSvgCanvas::TSvgCanvas(int32_t width, int32_t height, std::ostream& out) : TPathCanvas(width, height), FOut(out)
{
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

// A later background lands inside the group, where its own fill overrides the inherited "none".
void TSvgCanvas::Background() { FOut << "<rect width=\"100%\" height=\"100%\" fill=\"#000000\"/>\n"; }

void TSvgCanvas::StartPath(uint32_t rgb, double x, double y)
{
    // Exactly "#rrggbb" and the terminator: SetPenColor keeps rgb within 24 bits.
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%06x", rgb);
    FOut << "<path stroke=\"" << colour << "\" d=\"M" << CoordinateText(x) << ' ' << CoordinateText(y);
}

void TSvgCanvas::ContinuePath(double x, double y) { FOut << " L" << CoordinateText(x) << ' ' << CoordinateText(y); }

void TSvgCanvas::EndPath() { FOut << "\"/>\n"; }

void TSvgCanvas::End() { FOut << "</g>\n</svg>\n"; }

} // namespace kv
