#pragma once

#include "app/explore/PlotView.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace kv {

// The views a plot has shown, for walking back and forth as a browser does:
// a new view after a step back drops the views ahead.
class TViewHistory {
public:
    // A view just shown; the same view as the current one adds nothing.
    void Visit(const TPlotView& view);
    bool CanGoBack() const { return FCurrent > 0; }
    bool CanGoForward() const { return FCurrent + 1 < FViews.size(); }
    // The view to show, and it becomes the current one; none at the end.
    std::optional<TPlotView> Back();
    std::optional<TPlotView> Forward();
    std::optional<TPlotView> Current() const;
    // The views that Back and Forward would give, staying where it is.
    std::optional<TPlotView> Previous() const;
    std::optional<TPlotView> Next() const;

private:
    std::vector<TPlotView> FViews;
    std::size_t FCurrent = 0;
};

} // namespace kv
