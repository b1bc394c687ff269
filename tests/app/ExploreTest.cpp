#include "app/explore/PlotView.h"
#include "app/explore/PointStore.h"
#include "app/explore/Readout.h"
#include "app/plot/Ticks.h"
#include "app/explore/ViewHistory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kv {

namespace {

struct TPixel {
    int32_t X, Y;
};

// A run of points at the given pixels, the counter of point n being n / 2 and
// its model values its pixel's, so that a test reads them back; lines join
// them, or with the pen up they stand alone.
void Draw(TPointStore& store, const std::vector<TPixel>& pixels, bool penDown = false, int32_t width = 100,
          int32_t height = 50)
{
    store.BeginRun(static_cast<int64_t>(pixels.size()), width, height);
    int32_t number = 0;
    for (const TPixel& p : pixels) {
        ++number;
        store.Point({number, number / 2.0L, p.X + 0.0L, p.Y + 0.0L, p.X, p.Y, penDown ? 255 : 0, penDown && number > 1});
    }
    store.Finish();
}

// The counters of the passes nearest to a place, "" when none is in reach.
std::string NearestCounters(const TPointStore& store, double x, double y, double reach = 4)
{
    const auto nearest = store.Nearest(x, y, reach);
    if (!nearest)
        return "";
    std::string counters;
    for (const TStoredPoint& p : nearest->Passes)
        counters += (counters.empty() ? "" : " ") + std::to_string(p.Counter).substr(0, 3);
    return counters;
}

TEST(PointStore, NearestPointWithinReach)
{
    TPointStore store;
    // A curve that crosses pixel (10, 10) twice: by points 2 and 3, then by 6.
    Draw(store, {{0, 0}, {10, 10}, {10, 10}, {20, 10}, {30, 30}, {10, 10}, {99, 49}, {-8, -8}, {-9, 0}});
    struct TCase {
        double X, Y;
        double Reach;
        std::string Counters;
    };
    const TCase cases[] = {
        {0, 0, 4, "0.5"},          // on a point
        {2.8, 2.8, 4, "0.5"},      // 3.96 pixels away
        {3, 3, 4, ""},             // 4.24 pixels away: out of reach
        {11, 12, 4, "1.0 3.0"},    // a pixel crossed by two passes lists one counter each
        {15, 10, 4, ""},           // between two points, 5 away from both: out of reach
        {16, 10, 4, "2.0"},        // nearer to the later point
        {15, 10, 5, "1.0 3.0"},    // a tie goes to the point drawn first
        {98.6, 49.4, 4, "3.5"},    // the canvas's last pixel
        {-7, -7, 4, "4.0"},        // in the margin around the canvas
        {50, 40, 4, ""},           // nothing near
        {1e12, -1e12, 4, ""},      // far away
    };
    for (const TCase& c : cases)
        EXPECT_EQ(NearestCounters(store, c.X, c.Y, c.Reach), c.Counters) << c.X << "," << c.Y;
    ASSERT_TRUE(store.Nearest(2, 0, 4));
    EXPECT_DOUBLE_EQ(store.Nearest(2, 0, 4)->Distance, 2);
}

// Each curve's passes are its own and named by it: a curve that starts where
// the one before ended begins a pass of its own there, and ties go to the
// curve drawn first.
TEST(PointStore, EachCurveHasItsOwnPasses)
{
    TPointStore store;
    store.BeginRun(5, 100, 50);
    store.BeginCurve(0, "");
    store.Point({1, 0.0L, 0, 0, 10, 10, 255, false});
    store.Point({2, 1.0L, 0, 0, 20, 10, 255, true});
    store.BeginCurve(1, "b");
    store.Point({1, 0.0L, 0, 0, 20, 10, 255, false, 1});
    store.Point({2, 1.0L, 0, 0, 20, 30, 255, true, 1});
    store.Point({3, 2.0L, 0, 0, 10, 10, 255, true, 1});
    store.Finish();
    const auto end = store.Nearest(20, 10, 1);
    ASSERT_TRUE(end);
    ASSERT_EQ(end->Passes.size(), 2u);
    EXPECT_EQ(end->Curves, (std::vector<std::string>{"", "b"}));
    EXPECT_EQ(end->Passes[1].Curve, 1u);
    EXPECT_EQ(CountersText(*end, '.', 3), "C = 1; b: C = 0");
    EXPECT_EQ(CountersText(*store.Nearest(20, 30, 1), '.', 3), "b: C = 1");
    EXPECT_EQ(CountersText(*store.Nearest(15, 20, 4), '.', 3), "b: C = 1"); // the line's nearer end
    EXPECT_EQ(CountersText(*store.Nearest(10, 10, 1), '.', 3), "C = 0; b: C = 2");
}

// The pixels that lines are drawn through: each line a pass there, its nearer
// end standing for it.
TEST(PointStore, LinesReachThePixelsTheyCross)
{
    TPointStore store;
    // A long line, a short one, a long one, one towards a point beyond the
    // kept area and one back from it, then a long line drawn three times over.
    Draw(store, {{0, 10}, {60, 10}, {63, 12}, {90, 40}, {200, 40}, {10, 40}, {10, 49}, {10, 40}, {10, 49}}, true);
    struct TCase {
        double X, Y;
        std::string Counters;
        double Distance;
    };
    const TCase cases[] = {
        {20, 12, "0.5", 2},                 // nearer the line's start
        {45, 8, "1.0", 2},                  // nearer its end
        {30, 14, "0.5", 4},                 // at the reach; a tie of the ends goes to the first
        {31, 14.5, "", 0},                  // beyond it
        {61, 15, "1.5", std::sqrt(13.0)},   // (63, 12), the short line's end and the long one's start
        {76.5, 26, "2.0", 0.5},             // on the long line's middle: its nearer end
        {105, 40, "2.0 2.5", 0},            // out towards a point not kept and back: two passes
        {12, 44, "3.0 4.0 4.0", 2},         // down, up and down again: three passes
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(NearestCounters(store, c.X, c.Y), c.Counters) << c.X << "," << c.Y;
        if (const auto nearest = store.Nearest(c.X, c.Y, 4)) {
            EXPECT_NEAR(nearest->Distance, c.Distance, 1e-12) << c.X << "," << c.Y;
        }
    }
}

// However many points a pass has in a pixel, it is one pass; coming back
// to the pixel is another.
TEST(PointStore, ManyPointsInAPixelAreOnePass)
{
    TPointStore store;
    // Three points in pixel (5, 5), one in (6, 5), three in (5, 5) again, then (6, 5) and (7, 5).
    Draw(store, {{5, 5}, {5, 5}, {5, 5}, {6, 5}, {5, 5}, {5, 5}, {5, 5}, {6, 5}, {7, 5}}, true);
    EXPECT_EQ(NearestCounters(store, 5, 5), "0.5 2.5");
    EXPECT_EQ(NearestCounters(store, 6, 5), "2.0 4.0");
    EXPECT_EQ(NearestCounters(store, 7, 5), "4.5");
    std::vector<TPixel> dense(100000, TPixel{5, 5});
    dense.push_back({9, 5});
    Draw(store, dense, true);
    EXPECT_EQ(NearestCounters(store, 5, 5), "0.5");
    EXPECT_EQ(store.Nearest(5, 5, 4)->MorePasses, 0u);
}

// Lines back and forth through a pixel far more often than listed: the first
// passes listed, the others counted; memory bounded by the canvas.
TEST(PointStore, PassesListedAreBoundedByTheCanvas)
{
    TPointStore store;
    std::vector<TPixel> pixels;
    for (int i = 0; i < 1000; ++i)
        pixels.push_back(i % 2 ? TPixel{27, 17} : TPixel{-8, -8});
    Draw(store, pixels, true, 20, 10);
    const auto nearest = store.Nearest(6, 2, 4); // on every line
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->Passes.size(), std::size_t{TPointStore::MostPassesListed});
    EXPECT_EQ(nearest->Passes.size() + nearest->MorePasses, 999u);

    std::vector<TPixel> sweep;
    for (int32_t i = 0; i < 200000; ++i)
        sweep.push_back({i % 20, (i / 20) % 10});
    Draw(store, sweep, true, 20, 10);
    const std::size_t cells = (20 + 2 * TPointStore::Margin) * (10 + 2 * TPointStore::Margin);
    EXPECT_LE(store.Size(), cells * TPointStore::PassesPerPixel);
    // A pass's point and its place (the vector's growth included), the
    // index, the count of each pixel.
    EXPECT_LE(store.MemoryBytes(), store.Size() * (sizeof(TStoredPoint) + 2 * 8 + 4) + (2 * cells + 1) * 4);
}

TEST(PointStore, KeepsPointsNearTheCanvasAndTheBoundsOfAll)
{
    TPointStore store;
    Draw(store, {{-8, 0}, {-9, 0}, {107, 57}, {108, 58}, {50, -300}, {5000, 20}});
    EXPECT_EQ(store.Size(), 2u); // -9, 108 and the rest lie beyond the margin
    ASSERT_TRUE(store.Bounds());
    EXPECT_EQ(store.Bounds()->XMin, -9);
    EXPECT_EQ(store.Bounds()->XMax, 5000);
    EXPECT_EQ(store.Bounds()->YMin, -300);
    EXPECT_EQ(store.Bounds()->YMax, 58);
}

TEST(PointStore, AStoreWithoutARunFindsNothing)
{
    TPointStore store;
    EXPECT_FALSE(store.Nearest(0, 0, 4));
    EXPECT_FALSE(store.Bounds());
}

// The design's plot area with the design's axes.
constexpr TAreaSize Design{421, 136};
const TPlotView Square{-1, 1, -1, 1};

void ExpectView(const TPlotView& actual, const TPlotView& expected, const std::string& what)
{
    const long double tolerance = 1e-15L;
    EXPECT_NEAR(static_cast<double>(actual.XStart), static_cast<double>(expected.XStart), tolerance) << what;
    EXPECT_NEAR(static_cast<double>(actual.XEnd), static_cast<double>(expected.XEnd), tolerance) << what;
    EXPECT_NEAR(static_cast<double>(actual.YStart), static_cast<double>(expected.YStart), tolerance) << what;
    EXPECT_NEAR(static_cast<double>(actual.YEnd), static_cast<double>(expected.YEnd), tolerance) << what;
}

TEST(PlotView, PixelsAndModelMapByThePlottersRule)
{
    struct TCase {
        long double Column, Row, X, Y;
    };
    const TCase cases[] = {{0, 0, -1, 1}, {420, 135, 1, -1}, {210, 67.5L, 0, 0}, {105, 33.75L, -0.5L, 0.5L}};
    for (const TCase& c : cases) {
        EXPECT_NEAR(static_cast<double>(ModelX(Square, Design, c.Column)), static_cast<double>(c.X), 1e-15);
        EXPECT_NEAR(static_cast<double>(ModelY(Square, Design, c.Row)), static_cast<double>(c.Y), 1e-15);
        EXPECT_NEAR(static_cast<double>(ColumnOf(Square, Design, c.X)), static_cast<double>(c.Column), 1e-12);
        EXPECT_NEAR(static_cast<double>(RowOf(Square, Design, c.Y)), static_cast<double>(c.Row), 1e-12);
    }
}

TEST(PlotView, TransformsOfTheView)
{
    struct TCase {
        std::string What;
        TPlotView Result;
        TPlotView Expected;
    };
    const TCase cases[] = {
        {"zoom in about the centre", ZoomedAbout(Square, Design, 210, 67.5L, 0.5L), {-0.5L, 0.5L, -0.5L, 0.5L}},
        {"zoom in about the top left", ZoomedAbout(Square, Design, 0, 0, 0.5L), {-1, 0, 0, 1}},
        {"zoom out about the bottom right", ZoomedAbout(Square, Design, 420, 135, 2), {-3, 1, -1, 3}},
        {"zoom keeps a mirrored axis mirrored", ZoomedAbout({1, -1, -1, 1}, Design, 210, 67.5L, 0.5L),
         {0.5L, -0.5L, -0.5L, 0.5L}},
        {"drag right by half the width", Panned(Square, Design, 210, 0), {-2, 0, -1, 1}},
        {"drag down by half the height", Panned(Square, Design, 0, 67.5L), {-1, 1, 0, 2}},
        {"box from top left to centre", Boxed(Square, Design, 0, 0, 210, 67.5L), {-1, 0, 0, 1}},
        {"box drawn backwards", Boxed(Square, Design, 210, 67.5L, 0, 0), {-1, 0, 0, 1}},
        {"frame bounds", Framing({0, 2, -1, 3}), {0, 2, -1, 3}},
        {"frame a vertical line", Framing({1, 1, 0, 4}), {0, 2, 0, 4}},
        {"frame a point", Framing({5, 5, -2, -2}), {4, 6, -3, -1}},
        {"aspect widens X", AspectLocked(Square, Design), {-420 / 135.0L, 420 / 135.0L, -1, 1}},
        {"aspect widens Y", AspectLocked({-10, 10, -1, 1}, Design), {-10, 10, -135 / 42.0L, 135 / 42.0L}},
        {"aspect keeps a square view of a square area", AspectLocked({0, 4, 2, 6}, {101, 101}), {0, 4, 2, 6}},
    };
    for (const TCase& c : cases)
        ExpectView(c.Result, c.Expected, c.What);
}

TEST(PlotView, PlottableViewsHaveLimitsTheFieldsTellApart)
{
    struct TCase {
        TPlotView View;
        bool Plottable;
    };
    const TCase cases[] = {
        {Square, true},
        {{1, 1 + 1e-9L, -1, 1}, true},
        {{1, 1 + 1e-13L, -1, 1}, false},           // 15 digits show one limit twice
        {{-1, 1, 5e-300L, 6e-300L}, true},         // tiny, but apart
        {{-1, 1, 2, 2}, false},
        {{-1e4932L, 1e4932L, -1, 1}, false},       // the span overflows
        {{1, -1, 1, -1}, true},                    // mirrored
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Plottable(c.View), c.Plottable) << static_cast<double>(c.View.XEnd);
}

TEST(PlotView, PixelsFitWhereTheBoundsMapIntoThe32BitRange)
{
    const TModelBounds bounds{-1, 99, -2, 2};
    struct TCase {
        TPlotView View;
        bool Fit;
    };
    const TCase cases[] = {
        {Square, true},
        {{0, 1e-6L, -1, 1}, false},        // 99 lies 4.2e10 columns to the right
        {{0, 1e-4L, -1, 1}, true},         // 4.2e8 columns
        {{-1, 1, 0, 1e-7L}, false},        // 2 lies 2.7e9 rows up
        {{-1, 1, 0, 1e-6L}, true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PixelsFit(c.View, Design, bounds), c.Fit) << static_cast<double>(c.View.XEnd);
}

TEST(PlotView, ZoomingInAndOutAboutOnePlaceReturns)
{
    const TPlotView zoomed = ZoomedAbout(Square, Design, 300, 20, 0.8L);
    ExpectView(ZoomedAbout(zoomed, Design, 300, 20, 1 / 0.8L), Square, "round trip");
}

// The window at its minimum leaves the plot area one pixel high; squeezed
// further, none.
constexpr TAreaSize Flat{186, 1};
constexpr TAreaSize NoHeight{186, 0};

TEST(PlotView, OnlyAnAreaOfTwoPixelsEachWayMaps)
{
    const std::pair<TAreaSize, bool> cases[] = {{Design, true},    {{2, 2}, true},  {Flat, false},  {NoHeight, false},
                                                {{0, 136}, false}, {{1, 1}, false}, {{-5, 9}, false}};
    for (const auto& [area, mappable] : cases)
        EXPECT_EQ(Mappable(area), mappable) << area.Width << "x" << area.Height;
}

TEST(PlotView, ShowableViewsFitTheCanvasTheFieldsAndThePixelRange)
{
    const TModelBounds bounds{-1, 99, -2, 2};
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    struct TCase {
        std::string What;
        TPlotView View;
        TAreaSize Canvas;
        const TModelBounds* Bounds;
        bool Lock;
        std::optional<TPlotView> Expected;
    };
    const TCase cases[] = {
        {"as asked", Square, Design, &bounds, false, Square},
        {"locked to 1:1", Square, Design, &bounds, true, AspectLocked(Square, Design)},
        {"locked on the canvas asked about", {-1, 1, -1, 1}, {101, 101}, nullptr, true, TPlotView{-1, 1, -1, 1}},
        {"a flat canvas", Square, Flat, &bounds, false, std::nullopt},
        {"a flat canvas, locked", Square, Flat, &bounds, true, std::nullopt},
        {"a canvas with no height", Square, NoHeight, nullptr, true, std::nullopt},
        {"limits the fields show as one", {1, 1, -1, 1}, Design, nullptr, false, std::nullopt},
        {"limits that are no numbers", {nan, 1, -1, 1}, Design, nullptr, true, std::nullopt},
        {"points beyond the pixel range", {0, 1e-6L, -1, 1}, Design, &bounds, false, std::nullopt},
        {"no points known", {0, 1e-6L, -1, 1}, Design, nullptr, false, TPlotView{0, 1e-6L, -1, 1}},
    };
    for (const TCase& c : cases) {
        const std::optional<TPlotView> shown = Showable(c.View, c.Canvas, c.Bounds, c.Lock);
        ASSERT_EQ(shown.has_value(), c.Expected.has_value()) << c.What;
        if (shown)
            ExpectView(*shown, *c.Expected, c.What);
    }
}

TEST(PlotView, NearTheCanvasWithinAMargin)
{
    struct TCase {
        long double Column, Row;
        bool Near;
    };
    const long double inf = std::numeric_limits<long double>::infinity();
    const TCase cases[] = {{0, 0, true},      {421, 136, true}, {-50, 186, true},    {-51, 0, false},
                           {0, 187, false},   {1e30L, 0, false}, {inf, 0, false},    {0, std::nanl(""), false}};
    for (const TCase& c : cases)
        EXPECT_EQ(NearCanvas(Design, c.Column, c.Row, 50), c.Near) << static_cast<double>(c.Column);
}

TEST(ViewChange, MovesAndScalesTheKeptPlotOntoTheNewView)
{
    struct TCase {
        std::string What;
        TPlotView To;
        double ScaleX, ScaleY, OffsetX, OffsetY;
    };
    const TCase cases[] = {
        {"unmoved", Square, 1, 1, 0, 0},
        {"zoomed in twice about the centre", {-0.5L, 0.5L, -0.5L, 0.5L}, 2, 2, -210, -67.5},
        {"dragged right by half the width", Panned(Square, Design, 210, 0), 1, 1, 210, 0},
        {"mirrored", {1, -1, -1, 1}, -1, 1, 420, 0},
        {"zoomed out near the scale's end", {-5e3L, 5e3L, -5e3L, 5e3L}, 2e-4, 2e-4, 210 - 420e-4, 67.5 - 135e-4},
    };
    for (const TCase& c : cases) {
        const std::optional<TViewChange> change = TViewChange::Between(Square, c.To, Design);
        ASSERT_TRUE(change) << c.What;
        EXPECT_NEAR(change->ScaleX(), c.ScaleX, 1e-12) << c.What;
        EXPECT_NEAR(change->ScaleY(), c.ScaleY, 1e-12) << c.What;
        EXPECT_NEAR(change->OffsetX(), c.OffsetX, 1e-9) << c.What;
        EXPECT_NEAR(change->OffsetY(), c.OffsetY, 1e-9) << c.What;
    }
    const TViewChange unmoved;
    EXPECT_EQ(unmoved.ScaleX(), 1);
    EXPECT_EQ(unmoved.OffsetY(), 0);
}

// What a painter cannot draw never comes out: on a flat area the old change
// gave a scale that was no number, and the raster engine read outside the image.
TEST(ViewChange, NoneWhereThePreviewCannotShow)
{
    struct TCase {
        std::string What;
        TPlotView From, To;
        TAreaSize Canvas;
    };
    const TCase cases[] = {
        {"a canvas one pixel high", Square, {-0.5L, 0.5L, -1, 1}, Flat},
        {"a canvas one pixel high, unmoved", Square, Square, Flat},
        {"a canvas with no height", Square, Square, NoHeight},
        {"a canvas with no width", Square, Square, {0, 136}},
        {"to limits the fields show as one", Square, {0, 0, -1, 1}, Design},
        {"from limits the fields show as one", {-1, 1, 2, 2}, Square, Design},
        {"zoomed in beyond the scale's end", Square, {-1e-5L, 1e-5L, -1, 1}, Design},
        {"zoomed out beyond the scale's end", Square, {-1, 1, -1e5L, 1e5L}, Design},
        {"beyond a double's range", {-1e4000L, 1e4000L, -1, 1}, Square, Design},
        {"from absurd limits to a box in them", {-1e300L, 1e300L, -1, 1}, {0, 1e-300L, -1, 1}, Design},
        {"dragged off the canvas", Square, Panned(Square, Design, 500, 0), Design},
        {"dragged off the canvas upwards", Square, Panned(Square, Design, 0, -140), Design},
    };
    for (const TCase& c : cases)
        EXPECT_FALSE(TViewChange::Between(c.From, c.To, c.Canvas)) << c.What;
}

TEST(ViewHistory, WalksBackAndForthAndForgetsWhatIsAheadOfANewView)
{
    const TPlotView a{0, 1, 0, 1}, b{0, 2, 0, 2}, c{0, 3, 0, 3}, d{0, 4, 0, 4};
    TViewHistory history;
    EXPECT_FALSE(history.Back());
    history.Visit(a);
    history.Visit(a); // the same view again adds nothing
    history.Visit(b);
    history.Visit(c);
    EXPECT_EQ(history.Previous(), b); // looked at, not gone to
    EXPECT_EQ(history.Current(), c);
    EXPECT_FALSE(history.Next());
    EXPECT_EQ(history.Back(), b);
    EXPECT_EQ(history.Next(), c);
    EXPECT_EQ(history.Back(), a);
    EXPECT_FALSE(history.CanGoBack());
    EXPECT_FALSE(history.Previous());
    EXPECT_FALSE(history.Back());
    EXPECT_EQ(history.Current(), a);
    EXPECT_EQ(history.Forward(), b);
    history.Visit(d); // c is dropped
    EXPECT_FALSE(history.CanGoForward());
    EXPECT_EQ(history.Back(), b);
    EXPECT_EQ(history.Forward(), d);
    EXPECT_FALSE(history.Forward());
}

TEST(Ticks, NiceStepsAreOneTwoOrFiveTimesAPowerOfTen)
{
    struct TCase {
        long double Span;
        int MaxTicks;
        long double Step;
    };
    const TCase cases[] = {{2, 10, 0.2L},  {1, 10, 0.1L},  {7, 5, 2},        {100, 4, 50},
                           {0.3L, 3, 0.1L}, {-2, 10, 0.2L}, {3e-7L, 3, 1e-7L}, {2e9L, 3, 1e9L},
                           {0, 5, 1},       {1, 0, 1}};
    for (const TCase& c : cases) {
        const long double step = NiceStep(c.Span, c.MaxTicks);
        EXPECT_NEAR(static_cast<double>(step / c.Step), 1.0, 1e-12) << static_cast<double>(c.Span);
    }
}

TEST(Ticks, ValuesAreTheMultiplesOfTheStepBetweenTheLimits)
{
    struct TCase {
        long double Start, End, Step;
        std::vector<double> Ticks;
    };
    const TCase cases[] = {{-1, 1, 0.5L, {-1, -0.5, 0, 0.5, 1}},
                           {1, -1, 0.5L, {-1, -0.5, 0, 0.5, 1}},
                           {0.05L, 0.31L, 0.1L, {0.1, 0.2, 0.3}},
                           {0.01L, 0.09L, 0.1L, {}}};
    for (const TCase& c : cases) {
        std::vector<double> ticks;
        for (const long double t : TickValues(c.Start, c.End, c.Step))
            ticks.push_back(static_cast<double>(t));
        ASSERT_EQ(ticks.size(), c.Ticks.size());
        for (std::size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i], c.Ticks[i], 1e-15);
    }
}

TEST(Readout, PlaceIsShownToThePixelsResolution)
{
    struct TCase {
        TPlotView View;
        TAreaSize Area;
        long double Column, Row;
        char Separator;
        std::string Text;
    };
    const TCase cases[] = {
        {Square, Design, 210, 67.5L, '.', "X = 0  Y = 0"},
        {Square, Design, 300, 20, '.', "X = 0.429  Y = 0.7"},   // steps of 0.0048 and 0.015
        {Square, Design, 300, 20, ',', "X = 0,429  Y = 0,7"},   // the user's separator
        {{0, 4200, 0, 1e-6L}, Design, 1, 1, '.', "X = 10  Y = 9.93E-7"},
        {{-1e20L, 1e20L, 5, 6}, Design, 0, 135, '.', "X = -1E20  Y = 5"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PlaceText(c.View, c.Area, c.Column, c.Row, c.Separator), c.Text);
}

TEST(Readout, PointListsTheCounterOfEachPass)
{
    const TStoredPoint first{12.5, 0.5, -0.25, 10, 10, 0x0080FF, 26};
    const TStoredPoint second{40.5, 0.5001, -0.2501, 10, 10, 0x123456, 82};
    EXPECT_EQ(PointText({{first}, {""}, 0, 0}, '.'), "C = 12.5  X = 0.5  Y = -0.25  colour 255 128 0");
    EXPECT_EQ(PointText({{first, second}, {"", ""}, 1, 0}, ','), "C = 12,5 / 40,5  X = 0,5  Y = -0,25  colour 255 128 0");
    const TStoredPoint long_{260.216847372811, 0.567209380321, -1e-9, 1, 1, 0, 1};
    EXPECT_EQ(PointText({{long_}, {""}, 0, 0}, '.'), "C = 260.216847372811  X = 0.567209  Y = -1E-9  colour 0 0 0");
    EXPECT_EQ(CountersText({{long_, first}, {"", ""}, 0, 0}, '.', 6), "C = 260.217 / 12.5");
    EXPECT_EQ(CountersText({{long_, first}, {"", ""}, 0, 38}, '.', 6), "C = 260.217 / 12.5 (40 passes)"); // too many to list
    // Each further curve's passes after its name, in drawing order.
    const TStoredPoint b{3, 0.5, -0.25, 10, 10, 0x00FF00, 204, 1};
    const TStoredPoint b2{7, 0.5, -0.25, 10, 10, 0x00FF00, 208, 1};
    EXPECT_EQ(CountersText({{first, b, b2}, {"", "b", "b"}, 0, 0}, '.', 6), "C = 12.5; b: C = 3 / 7");
    EXPECT_EQ(PointText({{b}, {"b"}, 0, 0}, '.'), "b: C = 3  X = 0.5  Y = -0.25  colour 0 255 0");
    const TColourBytes carried = ColourBytes(0x01FF0102u); // a fourth byte is not shown
    EXPECT_EQ(carried.Red, 2);
    EXPECT_EQ(carried.Green, 1);
    EXPECT_EQ(carried.Blue, 255);
}

} // namespace

} // namespace kv
