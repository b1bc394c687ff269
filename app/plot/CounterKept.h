#pragma once

#include "app/document/MathModel.h"

namespace kv {

// The document's Counter as it was, whatever evaluations at other counters
// (the scrubbed point, an extreme's search) leave there.
class TCounterKept {
public:
    explicit TCounterKept(TMathModel& model) : FModel(model), FCounter(model.Counter) {}
    ~TCounterKept() { FModel.Counter = FCounter; }
    TCounterKept(const TCounterKept&) = delete;
    TCounterKept& operator=(const TCounterKept&) = delete;

private:
    TMathModel& FModel;
    long double FCounter;
};

} // namespace kv
