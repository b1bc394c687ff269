#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// The colours of the axes and grid laid over a plot: a faint grid, brighter
// axes through zero, light labels. Alpha 255 is opaque.
struct TOverlayColour {
    uint8_t Red, Green, Blue, Alpha;
};
inline constexpr TOverlayColour GridColour{255, 255, 255, 40};
inline constexpr TOverlayColour AxisColour{255, 255, 255, 110};
inline constexpr TOverlayColour LabelColour{210, 210, 210, 255};

// The face the labels are set in, as the painter or the file measures it: its
// pixel size and family, and its ascent, descent and line height in the
// painter's units.
struct TLabelFont {
    std::string Family;
    double PixelSize;
    double Ascent;
    double Descent;
    double Height;
};

// A line of the grid across the whole plot, at a place in the painter's units.
struct TGridLine {
    bool Vertical;
    double At;
    bool Axis; // the axis through zero
};

// A tick's value, its text's left end and baseline in the painter's units.
struct TAxisLabel {
    std::string Text;
    double X;
    double Baseline;
};

// The axes and grid over a plot, as the window paints them and the vector
// files draw them: lines at nice steps in model units (about 60 units apart
// across, 25 up), labelled along the bottom and the left edge (a Y label
// that would meet the leftmost X label in the bottom row is left out).
struct TAxesLayout {
    double Width;
    double Height;
    TLabelFont Font;
    std::vector<TGridLine> Lines;
    std::vector<TAxisLabel> Labels;
};

// The part of the model's plane a plot shows, and the canvas's pixels.
struct TAxesView {
    long double XStart, XEnd, YStart, YEnd;
    int32_t Width, Height;
};

// The layout over a plot of the view, for a painter with scale of the
// canvas's pixels to its unit (2 on a screen scaled by 2), the numbers in the
// general format with the given decimal separator. Places follow the
// plotter's pixel rule in the painter's coordinates: XStart at column 0,
// XEnd at column Width - 1, and column c at c / scale.
TAxesLayout LayOutAxes(const TAxesView& view, double scale, const TLabelFont& font, char separator);

} // namespace kv
