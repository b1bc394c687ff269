#pragma once

#include <cstdint>
#include <string>

namespace kv {

class TkvMathEvaluator;
class TMathModel;
struct TAxesLayout;
struct TPlotFaults;

// Plots the built model at the given size into the file at path, in the
// format its extension names. The file appears only when written whole: an
// unknown extension, an error of the plot or of the disk leaves it as it was.
// Axes, if given, are drawn over the curve in the vector formats. With
// faults, the plot carries on past them (see DrawGraphic).
void WritePlotFile(TkvMathEvaluator& evaluator, TMathModel& model, int32_t width, int32_t height,
                   const std::string& path, const TAxesLayout* axes = nullptr, TPlotFaults* faults = nullptr);

} // namespace kv
