#pragma once

#include <cstdint>

namespace kv {

class TEquation;
class TkvMathEvaluator;
class TMathModel;

// Where a point of the curve falls on the canvas, in pixels.
struct TCurvePosition {
    long double X = 0;
    long double Y = 0;
    long double Column = 0; // the place before rounding
    long double Row = 0;
    int32_t PixelX = 0;
    int32_t PixelY = 0;
};

// The model's curve on a canvas of a given size: its equations found and
// built, the counter's step and the mapping of model units to pixels, each
// computed once and kept, whatever the document's settings do afterwards.
// A point is then evaluated at the document's Counter in two parts, the
// colour first, then X and Y, so that a caller can set the pen between them
// as the plot does. Failures raise the plotter's errors; an error at a point
// leaves as an EPlotError that says where.
class TCurve {
public:
    // Builds every equation, finds X, Y, Red, Green and Blue, computes the
    // step, sets Counter to CounterStart, then computes the scales.
    TCurve(TkvMathEvaluator& evaluator, TMathModel& model, int32_t width, int32_t height);

    TMathModel& Model() const { return FModel; }
    long double Step() const { return FStep; }

    // The sum of the rounded Red, Green times 256 and Blue times 65536, with
    // 32-bit wrap-around: red in the lowest byte.
    uint32_t Colour() const;
    TCurvePosition Position() const;
    // Counter plus the step, checked, with the place of the point on a fault.
    long double NextCounter(long double counter) const;

private:
    TMathModel& FModel;
    TEquation* FX = nullptr;
    TEquation* FY = nullptr;
    TEquation* FRed = nullptr;
    TEquation* FGreen = nullptr;
    TEquation* FBlue = nullptr;
    long double FStep = 0;
    long double FXStart = 0;
    long double FXScale = 0;
    long double FYEnd = 0;
    long double FYScale = 0;
};

} // namespace kv
