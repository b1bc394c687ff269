#pragma once

#include <cstdint>
#include <string>

namespace kv {

class TImageCanvas;

// What the plotter draws on: a screen area or an image.
class TCanvas {
public:
    virtual ~TCanvas() = default;
    virtual int32_t ClientWidth() const = 0;
    virtual int32_t ClientHeight() const = 0;
    // Fills the whole area with the background colour (black).
    virtual void FillBackground() = 0;
    // Red in the lowest byte, green in the next, blue in the third.
    virtual void SetPenColor(int32_t colour) = 0;
    virtual void MoveTo(int32_t x, int32_t y) = 0;
    // A solid line one pixel wide from the pen to (x, y) in the pen colour; the
    // end pixel itself is left for the next segment. The pen moves to (x, y).
    virtual void LineTo(int32_t x, int32_t y) = 0;
    // The model's values at the point the next MoveTo or LineTo draws: the
    // counter, the values of X and Y, and the canvas place they map to before
    // it is rounded to the pixel (column and row, fractions kept). Canvases of
    // pixels leave them; vector formats draw at the places.
    virtual void ModelPoint(long double /*counter*/, long double /*x*/, long double /*y*/, long double /*column*/,
                            long double /*row*/)
    {
    }
    // The image canvas that this canvas's drawing calls go to, doing nothing
    // else, if any: a plot on threads then lays the pixels of segments drawn
    // elsewhere straight into it.
    virtual TImageCanvas* PlainImage() { return nullptr; }
    // Before each curve's points: its number (0 for the main curve, whose
    // name is empty) and its name. Pictures leave it; a point list marks its rows.
    virtual void BeginCurve(int32_t /*number*/, const std::string& /*name*/) {}
};

} // namespace kv
