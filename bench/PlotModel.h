#pragma once

#include "app/document/BoundModel.h"

#include <string>
#include <vector>

namespace kv {

// The plot benchmarks' model: four equations of sines and cosines, the counter
// from 0 to 1000 in the given number of points, the design axes.
struct TPlotModel : TBoundModel {
    explicit TPlotModel(int32_t points)
    {
        Document.SetDesignDefaults();
        Document.CounterStart = 0;
        Document.CounterEnd = 1000;
        Document.SetCounterResolution(points);
        for (const char* line : {"X: Sin(C*3)*Cos(C/7)*0.9", "Y: Cos(C*2)/(1.5+Sin(C/5))*0.8", "Red: 127+127*Sin(C/50)",
                                 "Green: 255*Abs(Cos(C/80))"})
            Evaluator.Equations().Add(line);
    }
};

} // namespace kv
