#pragma once

#include "app/plot/Curve.h"

#include <cstdint>

namespace kv {

class TCanvas;
class TPointObserver;

// Draws the model's curve on a canvas one point at a time, in counter order:
// the plot draws them all at once, the counter's play a few at each frame.
// Each point sets the pen to its colour and draws the segment that ends
// there, or only moves the pen for the first point and for a colour of 0.
// The counter lives here between points and is written into the document's
// Counter before each, so that other evaluations in between do not move it.
// The equations and the document must outlive the drawing, and the
// equations must not be rebuilt while it lasts.
class TCurveDrawing {
public:
    // The curve's set-up (see TCurve) at the canvas's size; draws nothing.
    // With an observer, each point is told to it as it is drawn.
    TCurveDrawing(TkvMathEvaluator& evaluator, TMathModel& model, TCanvas& canvas, TPointObserver* observer = nullptr);

    // CounterResolution as the curve was set up; nothing to draw below 1.
    int32_t Points() const { return FPoints; }
    const TCurve& Curve() const { return FCurve; }
    int32_t Drawn() const { return FDrawn; }
    bool Finished() const { return FDrawn >= FPoints; }
    // Draws the next point; an error leaves it undrawn and the document's
    // Counter at its value.
    void DrawNext();

private:
    TCanvas& FCanvas;
    TPointObserver* FObserver;
    TCurve FCurve;
    int32_t FPoints;
    int32_t FDrawn = 0;
    long double FCounter;
};

// Whether a point draws the segment that ends there: not the first point,
// whose number drawn is 0, nor where the colour is 0 (the pen only moves).
constexpr bool PenDown(int32_t drawn, uint32_t colour) { return drawn != 0 && colour != 0; }

// The drawing of one evaluated point, the pen already in its colour: the
// model point, the segment that ends there or the pen moved, and the observer told.
void DrawCurvePoint(TCanvas& canvas, TPointObserver* observer, int32_t drawn, long double counter, uint32_t colour,
                    const TCurvePosition& p);
// The observer told of a point drawn.
void TellDrawnPoint(TPointObserver& observer, int32_t drawn, long double counter, uint32_t colour,
                    const TCurvePosition& p);

} // namespace kv
