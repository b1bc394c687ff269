#pragma once

#include "app/explore/PlotView.h"

#include <cstdint>
#include <string>

namespace kv {

struct TNearestPoints;

// The texts of the plot's readout, numbers in the general format with the
// given decimal separator.

// The model's coordinates at a canvas place, to the decimal that one pixel
// changes: "X = 0.524  Y = -0.31".
std::string PlaceText(const TPlotView& view, TAreaSize area, long double column, long double row, char separator);

// The counter of each pass of the curves through the nearest pixel, to the
// given significant digits, each further curve's after its name, and how
// many more passes there are when they are too many to list:
// "C = 12.5 / 40.5", "C = 12.5; b: C = 3", "C = 1 / 2 / ... / 16 (56 passes)".
std::string CountersText(const TNearestPoints& nearest, char separator, int digits);

// A drawn point: its counter (one for each pass of a curve through its
// pixel, as CountersText names them) whole, its values to 6 significant digits and its colour's three bytes:
// "C = 12.5 / 40.5  X = 0.5  Y = 0.25  colour 255 0 0".
std::string PointText(const TNearestPoints& nearest, char separator);

// A colour value's red, green and blue bytes (the lowest three).
struct TColourBytes {
    uint8_t Red, Green, Blue;
};
TColourBytes ColourBytes(uint32_t colour);

} // namespace kv
