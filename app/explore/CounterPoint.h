#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class TkvMathEvaluator;
class TMathModel;

// A curve's point at one step of the counter, as the counter's scrubber
// marks it: the curve's name (empty for the main curve), the counter, the
// values of X and Y, the colour of the segment that ends there and the pixel
// of a plot area of the given size; or the error that its evaluation raised,
// with where it arose.
struct TCounterPoint {
    std::string Curve;
    long double Counter = 0;
    long double X = 0;
    long double Y = 0;
    uint32_t Colour = 0;
    int32_t PixelX = 0;
    int32_t PixelY = 0;
    std::string Error;      // empty when the point was evaluated
    std::string ErrorPlace; // in the engine's 8-bit text; empty when unknown
};

// Evaluates each of the model's curves once at the counter's step-th step,
// CounterStart plus step times the plot's step (the plot adds the step up
// point by point, which may differ in the last bits), with the plot's
// equations, order and pixel rules and the document's settings: the main
// curve's point, then each further curve's. The first that raises an error is
// the last, with its error (one alone, with no curve, when the set-up fails).
// The document's Counter is left as it was.
std::vector<TCounterPoint> EvaluateCounterPoints(TkvMathEvaluator& evaluator, TMathModel& model, int32_t step,
                                                 int32_t width, int32_t height);

// "C = 12.5   colour 255, 128, 0", a line break, "X = 0.25   Y = -1" for the
// main curve's evaluated point, and a line for each further curve's,
// "b: X = 0.5   Y = 0   colour 0, 255, 0": the numbers in the general format
// with the given decimal separator (lines of their own, as the numbers may be
// long), the colour's three bytes red first, as the plot area shows them.
// Points with an error are left out.
std::string CounterPointText(const std::vector<TCounterPoint>& points, char separator = '.');

} // namespace kv
