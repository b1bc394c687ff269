/*
 * Moves an index along a list of shown views, where Back and Forward step only if Previous or Next
 * has a view to give.
 */
#include "app/explore/ViewHistory.h"

namespace kv {

void TViewHistory::Visit(const TPlotView& view)
{
    if (Current() == view)
        return;
    // Drops the views ahead: with four views and FCurrent at 1, two stay and the new one becomes
    // index 2.
    if (!FViews.empty())
        FViews.resize(FCurrent + 1);
    FViews.push_back(view);
    FCurrent = FViews.size() - 1;
}

std::optional<TPlotView> TViewHistory::Back()
{
    const std::optional<TPlotView> view = Previous();
    if (view)
        --FCurrent;
    return view;
}

std::optional<TPlotView> TViewHistory::Forward()
{
    const std::optional<TPlotView> view = Next();
    if (view)
        ++FCurrent;
    return view;
}

std::optional<TPlotView> TViewHistory::Current() const
{
    if (FViews.empty())
        return std::nullopt;
    return FViews[FCurrent];
}

std::optional<TPlotView> TViewHistory::Previous() const
{
    if (!CanGoBack())
        return std::nullopt;
    return FViews[FCurrent - 1];
}

std::optional<TPlotView> TViewHistory::Next() const
{
    if (!CanGoForward())
        return std::nullopt;
    return FViews[FCurrent + 1];
}

} // namespace kv
