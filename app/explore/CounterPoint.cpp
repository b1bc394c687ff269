/*
 * Works out where each curve of a model stands at one counter step and turns the results into
 * text. Evaluate fills the caller's list in place, so that points finished before a failure
 * survive it, while EvaluateCounterPoints guards the model's counter and turns an exception into
 * an entry's error. CounterPointText then reads the list up to the first entry with an error.
 */
#include "app/explore/CounterPoint.h"

#include "app/document/MathModel.h"
#include "app/plot/CounterKept.h"
#include "app/plot/Curve.h"
#include "app/plot/PlotError.h"
#include "kvMath/core/NumberText.h"
#include "kvMath/fpu/FloatingPoint.h"

namespace kv {

namespace {

long double CounterAtStep(const TCurve& curve, int32_t step)
{
    const long double counter = curve.Model().CounterStart + step * curve.Step();
    Fpu::Settle(counter);
    Fpu::Check();
    return counter;
}

// The point of each curve, the first with an error the last.
void Evaluate(std::vector<TCounterPoint>& points, TkvMathEvaluator& evaluator, TMathModel& model, int32_t step,
              int32_t width, int32_t height)
{
    const TCurve curve(evaluator, model, width, height);
    const long double counter = CounterAtStep(curve, step);
    for (int32_t number = 0; number < curve.Curves(); ++number) {
        // The entry joins the list before its curve is evaluated, so that an exception leaves it
        // last, with whatever was filled in, for the caller to mark as failed.
        TCounterPoint& point = points.emplace_back();
        point.Curve = curve.Name(number);
        point.Counter = counter;
        // Must come before the colour and the position are asked for, as the model's equations
        // read the counter from here.
        model.Counter = counter;
        point.Colour = curve.Colour(number);
        const TCurvePosition position = curve.Position(number);
        point.X = position.X;
        point.Y = position.Y;
        point.PixelX = position.PixelX;
        point.PixelY = position.PixelY;
    }
}

std::string ColourText(uint32_t colour)
{
    // Red is the low byte: 0x0080FF gives "255, 128, 0".
    return std::to_string(colour & 0xFF) + ", " + std::to_string((colour >> 8) & 0xFF) + ", " +
           std::to_string((colour >> 16) & 0xFF);
}

std::string ValuesText(const TCounterPoint& point, char separator)
{
    return "X = " + FormatGeneral(point.X, 15, separator) + "   Y = " + FormatGeneral(point.Y, 15, separator);
}

} // namespace

std::vector<TCounterPoint> EvaluateCounterPoints(TkvMathEvaluator& evaluator, TMathModel& model, int32_t step,
                                                 int32_t width, int32_t height)
{
    const TCounterKept kept(model);
    std::vector<TCounterPoint> points;
    const auto failed = [&points](const std::string& message, const std::string& place) {
        // The list is still empty when the curve's set-up or the counter's sum fails; an entry
        // without a curve name then carries the error.
        if (points.empty())
            points.emplace_back();
        points.back().Error = message;
        points.back().ErrorPlace = place;
    };
    try {
        Evaluate(points, evaluator, model, step, width, height);
    } catch (const EPlotError& e) {
        failed(e.what(), e.Place());
    } catch (const std::exception& e) {
        failed(e.what(), {});
    }
    return points;
}

std::string CounterPointText(const std::vector<TCounterPoint>& points, char separator)
{
    std::string text;
    for (const TCounterPoint& point : points) {
        if (!point.Error.empty())
            break;
        // Each further curve's line brings its own leading break, so the text never ends in one.
        if (point.Curve.empty())
            text += "C = " + FormatGeneral(point.Counter, 15, separator) + "   colour " + ColourText(point.Colour) +
                    "\n" + ValuesText(point, separator);
        else
            text += "\n" + point.Curve + ": " + ValuesText(point, separator) + "   colour " + ColourText(point.Colour);
    }
    return text;
}

} // namespace kv
