#include "app/plot/AxesLayout.h"

#include "app/plot/Ticks.h"
#include "kvMath/core/NumberText.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// About this many units between ticks at most.
constexpr int TickSpacingX = 60;
constexpr int TickSpacingY = 25;
// Labels stand this far from their line and the edge.
constexpr double LabelGap = 2;

// A number's width at most, in the painter's units: digits, signs and the
// point are narrower than this share of the face's size in common faces.
constexpr double LabelAdvance = 0.65;

// Model units per pixel step along an axis of the given pixel length.
long double Units(long double start, long double end, int32_t pixels) { return (end - start) / (pixels - 1.0L); }

} // namespace

TAxesLayout LayOutAxes(const TAxesView& view, double scale, const TLabelFont& font, char separator)
{
    TAxesLayout layout{view.Width / scale, view.Height / scale, font, {}, {}};
    const double bottomRow = layout.Height - font.Descent - 1; // the X labels' baseline
    double firstX = layout.Width; // the leftmost X label's left end
    const int ticksX = std::max(2, static_cast<int>(layout.Width) / TickSpacingX);
    const int ticksY = std::max(2, static_cast<int>(layout.Height) / TickSpacingY);
    for (const long double x : TickValues(view.XStart, view.XEnd, NiceStep(view.XEnd - view.XStart, ticksX))) {
        const double at = static_cast<double>((x - view.XStart) / Units(view.XStart, view.XEnd, view.Width)) / scale;
        layout.Lines.push_back({true, at, x == 0});
        layout.Labels.push_back({FormatGeneral(x, 15, separator), at + LabelGap, bottomRow});
        firstX = std::min(firstX, at + LabelGap);
    }
    for (const long double y : TickValues(view.YStart, view.YEnd, NiceStep(view.YEnd - view.YStart, ticksY))) {
        const double at = static_cast<double>((view.YEnd - y) / Units(view.YStart, view.YEnd, view.Height)) / scale;
        layout.Lines.push_back({false, at, y == 0});
        // Above its line, or below it at the top edge; none in the bottom
        // row where it would meet the leftmost X label.
        const bool roomAbove = at - font.Height >= 0;
        const double baseline = roomAbove ? at - font.Descent - 1 : at + font.Ascent + 1;
        std::string text = FormatGeneral(y, 15, separator);
        const double right = LabelGap + text.size() * font.PixelSize * LabelAdvance;
        if (std::abs(baseline - bottomRow) < font.Ascent + font.Descent && right + LabelGap > firstX)
            continue;
        layout.Labels.push_back({std::move(text), LabelGap, baseline});
    }
    return layout;
}

} // namespace kv
