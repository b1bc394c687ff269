/*
 * Evaluates the curve at a single counter step and turns the result into a plain record or a
 * display text. The document's counter is set for the evaluation and put back afterwards, and
 * errors derived from std::exception end up in the record instead of reaching the caller.
 */
#include "app/explore/CounterPoint.h"

#include "app/document/MathModel.h"
#include "app/plot/Curve.h"
#include "app/plot/PlotError.h"
#include "kvMath/core/NumberText.h"
#include "kvMath/fpu/FloatingPoint.h"

namespace kv {

namespace {

// The document's Counter as it was, whatever the evaluation leaves there.
class TCounterKept {
public:
    explicit TCounterKept(TMathModel& model) : FModel(model), FCounter(model.Counter) {}
    // Restoring in the destructor covers the normal return and an exception alike.
    ~TCounterKept() { FModel.Counter = FCounter; }
    TCounterKept(const TCounterKept&) = delete;
    TCounterKept& operator=(const TCounterKept&) = delete;

private:
    TMathModel& FModel;
    long double FCounter;
};

long double CounterAtStep(const TCurve& curve, int32_t step)
{
    const long double counter = curve.Model().CounterStart + step * curve.Step();
    // Both calls come before the counter is returned, so an error raised by them stops the work
    // before any equation is evaluated.
    Fpu::Settle(counter);
    Fpu::Check();
    return counter;
}

void Evaluate(TCounterPoint& point, TkvMathEvaluator& evaluator, TMathModel& model, int32_t step, int32_t width,
              int32_t height)
{
    const TCurve curve(evaluator, model, width, height);
    point.Counter = CounterAtStep(curve, step);
    // The equations read the counter from the document, so it must be set before Colour and
    // Position are called.
    model.Counter = point.Counter;
    point.Colour = curve.Colour();
    const TCurvePosition position = curve.Position();
    point.X = position.X;
    point.Y = position.Y;
    point.PixelX = position.PixelX;
    point.PixelY = position.PixelY;
}

} // namespace

TCounterPoint EvaluateCounterPoint(TkvMathEvaluator& evaluator, TMathModel& model, int32_t step, int32_t width,
                                   int32_t height)
{
    const TCounterKept kept(model);
    TCounterPoint point;
    // EPlotError is caught first because it also carries a place. Fields filled before the error
    // keep their values, so callers should test Error first.
    try {
        Evaluate(point, evaluator, model, step, width, height);
    } catch (const EPlotError& e) {
        point.Error = e.what();
        point.ErrorPlace = e.Place();
    } catch (const std::exception& e) {
        point.Error = e.what();
    }
    return point;
}

std::string CounterPointText(const TCounterPoint& point, char separator)
{
    // Red is the lowest byte: 0x0080FF prints as "255, 128, 0".
    return "C = " + FormatGeneral(point.Counter, 15, separator) + "   colour " + std::to_string(point.Colour & 0xFF) +
           ", " + std::to_string((point.Colour >> 8) & 0xFF) + ", " + std::to_string((point.Colour >> 16) & 0xFF) +
           "\nX = " + FormatGeneral(point.X, 15, separator) + "   Y = " + FormatGeneral(point.Y, 15, separator);
}

} // namespace kv
