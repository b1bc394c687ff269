#pragma once

#include "app/plot/Curve.h"

#include <cstdint>

namespace kv {

class TCanvas;
class TPointObserver;
struct TPlotFaults;

// Draws one of the model's curves on a canvas one point at a time, in counter
// order: the plot draws them all at once, the counter's play a few at each
// frame. Each point sets the pen to its colour and draws the segment that
// ends there, or only moves the pen for the first point and for a colour of
// 0. The counter lives here between points and is written into the
// document's Counter before each, so that other evaluations in between do not
// move it. The curve (and so the equations and the document) must outlive
// the drawing, and the equations must not be rebuilt while it lasts.
class TCurveDrawing {
public:
    // Curve number curve of the set-up curves (0 the main one), from
    // CounterStart; draws nothing yet. With an observer, each point is told to
    // it as it is drawn. With faults, a point whose evaluation raises an error
    // is left out and noted there: the pen lifts, and the next point only
    // moves it.
    TCurveDrawing(const TCurve& curve, int32_t number, TCanvas& canvas, TPointObserver* observer = nullptr,
                  TPlotFaults* faults = nullptr);

    // CounterResolution as the curve was set up; nothing to draw below 1.
    int32_t Points() const { return FPoints; }
    int32_t Drawn() const { return FDrawn; }
    bool Finished() const { return FDrawn >= FPoints; }
    // Draws the next point; an error leaves it undrawn and the document's
    // Counter at its value.
    void DrawNext();
    // Puts the canvas's pen back where this drawing left it, for drawings of
    // several curves that take turns on one canvas.
    void TakePen();

private:
    const TCurve& FCurve;
    int32_t FNumber;
    TCanvas& FCanvas;
    TPointObserver* FObserver;
    TPlotFaults* FFaults;
    int32_t FPoints;
    int32_t FDrawn = 0;
    long double FCounter;
    bool FPenLifted = true; // before the first point, and after a point left out
    int32_t FPenX = 0;
    int32_t FPenY = 0;
};

// Whether a point draws the segment that ends there: not the first point of
// its curve, nor one after a point left out, nor where the colour is 0 (the
// pen only moves).
constexpr bool PenDown(bool penLifted, uint32_t colour) { return !penLifted && colour != 0; }

// The drawing of one evaluated point of a curve, the pen already in its
// colour: the model point, the segment that ends there or the pen moved, and
// the observer told. Number is the point's in its curve, 1 for the first.
void DrawCurvePoint(TCanvas& canvas, TPointObserver* observer, int32_t curve, int32_t number, bool penDown,
                    long double counter, uint32_t colour, const TCurvePosition& p);
// The observer told of a point drawn.
void TellDrawnPoint(TPointObserver& observer, int32_t curve, int32_t number, bool penDown, long double counter,
                    uint32_t colour, const TCurvePosition& p);

} // namespace kv
