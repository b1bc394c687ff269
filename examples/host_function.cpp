// A function of the host's called from equations: Gain(f) looks the gain up
// in a calibration table the host fills and may change between evaluations,
// interpolating linearly between its points.
#include "kvMath/core/NumberText.h"
#include "kvMath/kvMath.h"

#include <iostream>
#include <iterator>
#include <map>
#include <span>

namespace {

using TCalibration = std::map<long double, long double>; // frequency to gain

kv::TComplex Gain(const TCalibration& calibration, long double f)
{
    const auto above = calibration.lower_bound(f);
    if (above == calibration.end())
        return kv::Complex(calibration.rbegin()->second, 0);
    if (above == calibration.begin() || above->first == f)
        return kv::Complex(above->second, 0);
    const auto below = std::prev(above);
    const long double t = (f - below->first) / (above->first - below->first);
    return kv::Complex(below->second + t * (above->second - below->second), 0);
}

} // namespace

int main()
{
    TCalibration calibration = {{100, 1}, {1000, 0.5L}, {10000, 0.1L}};

    kv::TkvMathEvaluator evaluator;
    // The routine keeps its state: here a reference to the host's table.
    evaluator.Functions().Add("Gain", 1, [&calibration](std::span<const kv::TComplex> args) {
        return Gain(calibration, args[0].Real);
    });
    kv::TEquation* level = evaluator.Equations().Add("level(f): 20*Gain(f)");
    kv::TEquation* y = evaluator.Equations().Add("Y: level(550)");
    for (kv::TEquation* equation : {level, y}) {
        if (!equation->Build()) {
            std::cerr << equation->Text() << ": " << equation->Message() << '\n';
            return 1;
        }
    }
    std::cout << "Y = " << kv::FormatGeneral(y->EvaluateReal()) << '\n';

    // A new calibration shows at the next evaluation; the model stays built.
    calibration[1000] = 0.75L;
    std::cout << "Y = " << kv::FormatGeneral(y->EvaluateReal()) << '\n';
    return 0;
}
