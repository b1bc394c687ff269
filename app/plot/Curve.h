#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class TEquation;
class TEquations;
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

// The equations of one curve: the main one's X, Y, Red, Green and Blue, or a
// further curve's X.name, Y.name, Red.name, Green.name and Blue.name. A
// colour equation may be missing (null), not all three.
struct TCurveEquations {
    std::string Name; // after the point, as the X. line spells it; empty for the main curve
    TEquation* X = nullptr;
    TEquation* Y = nullptr;
    TEquation* Red = nullptr;
    TEquation* Green = nullptr;
    TEquation* Blue = nullptr;
};

// The model's curves among built equations, each found once by name (the
// first equation of a name, in any letter case): the main curve, then each
// further curve in the order its X. line stands. A curve that lacks its X or
// Y, or all three colours, is an error naming what is missing ("X.b" where
// only Y.b stands).
std::vector<TCurveEquations> FindCurves(TEquations& equations);

// The model's curves on a canvas of a given size: their equations found and
// built, the counter's step and the mapping of model units to pixels, each
// computed once and kept, whatever the document's settings do afterwards.
// A point of one curve is then evaluated at the document's Counter in two
// parts, the colour first, then X and Y, so that a caller can set the pen
// between them as the plot does. Failures raise the plotter's errors; an
// error at a point leaves as an EPlotError that says where.
class TCurve {
public:
    // Builds every equation, finds the curves, computes the step, sets
    // Counter to CounterStart, then computes the scales.
    TCurve(TkvMathEvaluator& evaluator, TMathModel& model, int32_t width, int32_t height);

    TMathModel& Model() const { return FModel; }
    long double Step() const { return FStep; }
    // How many curves: 1 for the main one alone; curve 0 is the main one.
    int32_t Curves() const { return static_cast<int32_t>(FCurves.size()); }
    const std::string& Name(int32_t curve) const { return FCurves[static_cast<std::size_t>(curve)].Name; }

    // The sum of the rounded Red, Green times 256 and Blue times 65536, with
    // 32-bit wrap-around: red in the lowest byte.
    uint32_t Colour(int32_t curve) const;
    TCurvePosition Position(int32_t curve) const;
    // Counter plus the step, checked, with the place of the point on a fault.
    long double NextCounter(long double counter) const;

private:
    TMathModel& FModel;
    std::vector<TCurveEquations> FCurves;
    long double FStep = 0;
    long double FXStart = 0;
    long double FXScale = 0;
    long double FYEnd = 0;
    long double FYScale = 0;
};

} // namespace kv
