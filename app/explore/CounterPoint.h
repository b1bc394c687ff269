#pragma once

#include <cstdint>
#include <string>

namespace kv {

class TkvMathEvaluator;
class TMathModel;

// The curve's point at one step of the counter, as the counter's scrubber
// marks it: the counter, the values of X and Y, the colour of the segment
// that ends there and the pixel of a plot area of the given size; or the
// error that its evaluation raised, with where it arose.
struct TCounterPoint {
    long double Counter = 0;
    long double X = 0;
    long double Y = 0;
    uint32_t Colour = 0;
    int32_t PixelX = 0;
    int32_t PixelY = 0;
    std::string Error;      // empty when the point was evaluated
    std::string ErrorPlace; // in the engine's 8-bit text; empty when unknown
};

// Evaluates the model once at the counter's step-th step, CounterStart plus
// step times the plot's step (the plot adds the step up point by point, which
// may differ in the last bits), with the plot's equations, order and pixel
// rules and the document's settings. The document's Counter is left as it was.
TCounterPoint EvaluateCounterPoint(TkvMathEvaluator& evaluator, TMathModel& model, int32_t step, int32_t width,
                                   int32_t height);

// "C = 12.5   colour 255, 128, 0", a line break, "X = 0.25   Y = -1" for an
// evaluated point: the numbers in the general format with the given decimal
// separator (two lines, as the numbers may be long), the colour's three bytes
// red first, as the plot area shows them.
std::string CounterPointText(const TCounterPoint& point, char separator = '.');

} // namespace kv
