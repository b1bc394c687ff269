#include "app/explore/Readout.h"

#include "app/explore/PointStore.h"
#include "kvMath/core/NumberText.h"

#include <cmath>

namespace kv {

namespace {

// A point's X and Y need no more: the place beside them has the pixel's
// resolution, and the counter, which says which point it is, is shown whole.
constexpr int PointDigits = 6;

// The value rounded to the last decimal that a step of the given size changes.
long double ToResolution(long double value, long double step)
{
    if (!(step > 0) || !std::isfinite(step))
        return value;
    const long double scale = std::pow(10.0L, -std::floor(std::log10(step)));
    return std::round(value * scale) / scale;
}

} // namespace

std::string PlaceText(const TPlotView& view, TAreaSize area, long double column, long double row, char separator)
{
    const long double x = ModelX(view, area, column);
    const long double y = ModelY(view, area, row);
    const long double stepX = std::fabs(ModelX(view, area, 1) - ModelX(view, area, 0));
    const long double stepY = std::fabs(ModelY(view, area, 1) - ModelY(view, area, 0));
    return "X = " + FormatGeneral(ToResolution(x, stepX), 15, separator) +
           "  Y = " + FormatGeneral(ToResolution(y, stepY), 15, separator);
}

// The passes of one curve follow each other after its name: "b: C = 3 / 7",
// the main curve's without one.
std::string CountersText(const TNearestPoints& nearest, char separator, int digits)
{
    std::string text;
    for (std::size_t i = 0; i < nearest.Passes.size(); ++i) {
        const std::string& curve = nearest.Curves[i];
        if (i > 0 && curve == nearest.Curves[i - 1])
            text += " / ";
        else
            text += (i > 0 ? "; " : "") + (curve.empty() ? std::string() : curve + ": ") + "C = ";
        text += FormatGeneral(nearest.Passes[i].Counter, digits, separator);
    }
    if (nearest.MorePasses > 0)
        text += " (" + std::to_string(nearest.Passes.size() + nearest.MorePasses) + " passes)";
    return text;
}

std::string PointText(const TNearestPoints& nearest, char separator)
{
    const TStoredPoint& point = nearest.Passes.front();
    const TColourBytes colour = ColourBytes(point.Colour);
    return CountersText(nearest, separator, 15) + "  X = " + FormatGeneral(point.X, PointDigits, separator) +
           "  Y = " + FormatGeneral(point.Y, PointDigits, separator) + "  colour " + std::to_string(colour.Red) + " " +
           std::to_string(colour.Green) + " " + std::to_string(colour.Blue);
}

TColourBytes ColourBytes(uint32_t colour)
{
    return {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour >> 16)};
}

} // namespace kv
