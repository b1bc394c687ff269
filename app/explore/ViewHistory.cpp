/*
 * Keeps the visited views in one vector, with an index to the current one that Visit, Back and
 * Forward move.
 */
#include "app/explore/ViewHistory.h"

namespace kv {

void TViewHistory::Visit(const TPlotView& view)
{
    if (Current() == view)
        return;
    // With three views and FCurrent at 1, two remain before the new one is added.
    if (!FViews.empty())
        FViews.resize(FCurrent + 1);
    FViews.push_back(view);
    FCurrent = FViews.size() - 1;
}

std::optional<TPlotView> TViewHistory::Back()
{
    if (!CanGoBack())
        return std::nullopt;
    return FViews[--FCurrent];
}

std::optional<TPlotView> TViewHistory::Forward()
{
    if (!CanGoForward())
        return std::nullopt;
    return FViews[++FCurrent];
}

std::optional<TPlotView> TViewHistory::Current() const
{
    if (FViews.empty())
        return std::nullopt;
    return FViews[FCurrent];
}

} // namespace kv
