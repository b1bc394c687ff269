// The point at one step of the counter, as the scrubber evaluates it: the
// plot's equations, colour and pixel rules at a counter of its own, the
// plot's errors with their places, and the document's counter left alone.
#include "app/document/BoundModel.h"
#include "app/explore/CounterPoint.h"
#include "app/plot/Canvas.h"
#include "app/plot/CurveDrawing.h"
#include "app/plot/PlotError.h"
#include "app/plot/Plotter.h"
#include "kvMath/model/Rebuild.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {

namespace {

constexpr int32_t Width = 421;  // the design's plot area: x scale 210,
constexpr int32_t Height = 136; // y scale 67.5 on axes from -1 to 1

// The design settings (counter 0 to 99 in 100 points, axes -1 to 1) and a model.
class CounterPoint : public ::testing::Test {
protected:
    CounterPoint()
    {
        Document.Model = &Lines;
        Document.SetDesignDefaults();
    }

    void Use(const std::vector<std::string>& lines)
    {
        Lines.Clear();
        for (const std::string& line : lines)
            Lines.Add(line);
        RebuildEquations(Evaluator, Lines);
    }

    std::vector<TCounterPoint> Points(int32_t step)
    {
        return EvaluateCounterPoints(Evaluator, Document, step, Width, Height);
    }
    // The main curve's point.
    TCounterPoint At(int32_t step) { return Points(step).front(); }

    TBoundModel Model;
    TMathModel& Document = Model.Document;
    TkvMathEvaluator& Evaluator = Model.Evaluator;
    TStringList Lines;
};

// The pixel and the model point of every MoveTo and LineTo, in order.
class TPointCanvas : public TCanvas {
public:
    struct TPoint {
        long double Counter, X, Y;
        int32_t PixelX, PixelY;
        uint32_t Colour;
        bool operator==(const TPoint&) const = default;
    };

    int32_t ClientWidth() const override { return Width; }
    int32_t ClientHeight() const override { return Height; }
    void FillBackground() override {}
    void SetPenColor(int32_t colour) override { FColour = static_cast<uint32_t>(colour); }
    void ModelPoint(long double counter, long double x, long double y, long double, long double) override
    {
        FCounter = counter;
        FX = x;
        FY = y;
    }
    void MoveTo(int32_t x, int32_t y) override { Add(x, y); }
    void LineTo(int32_t x, int32_t y) override { Add(x, y); }

    std::vector<TPoint> Points;

private:
    void Add(int32_t x, int32_t y)
    {
        Points.push_back({FCounter, FX, FY, x, y, FColour});
    }

    uint32_t FColour = 0;
    long double FCounter = 0, FX = 0, FY = 0;
};

TPointCanvas::TPoint PointOf(const TCounterPoint& p) { return {p.Counter, p.X, p.Y, p.PixelX, p.PixelY, p.Colour}; }

} // namespace

TEST_F(CounterPoint, EvaluatesTheModelAtTheStepsCounter)
{
    struct TCase {
        std::vector<std::string> Lines;
        int32_t Step;
        long double Counter, X, Y;
        uint32_t Colour;
        int32_t PixelX, PixelY;
    };
    const TCase cases[] = {
        {{"X: C/100", "Y: -C/100", "Red: 255"}, 50, 50, 0.5L, -0.5L, 255, 315, 101},
        {{"X: C/100", "Y: -C/100", "Red: 255"}, 0, 0, 0, 0, 255, 210, 68},
        {{"X: C/100", "Y: -C/100", "Red: 255"}, 99, 99, 0.99L, -0.99L, 255, 418, 134},
        // Every part of the colour, added as the plot adds them; 0 lifts the pen but has a point.
        {{"X: 0", "Y: 0", "Red: 1", "Green: 2", "Blue: 3"}, 7, 7, 0, 0, 1 + 2 * 256 + 3 * 65536, 210, 68},
        {{"X: 0", "Y: 0", "Red: C-C"}, 3, 3, 0, 0, 0, 210, 68},
        // Outside the axes: the pixel falls outside the area, as in the plot (-67.5 to even).
        {{"X: C", "Y: C", "Blue: 1"}, 2, 2, 2, 2, 65536, 630, -68},
        // The first equation of a name, as in the plot.
        {{"x: 1", "X: -1", "Y: 1", "Red: 1"}, 0, 0, 1, 1, 1, 420, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Lines.front() + " at step " + std::to_string(c.Step));
        Use(c.Lines);
        const TCounterPoint p = At(c.Step);
        EXPECT_EQ(p.Error, "");
        EXPECT_EQ(p.Counter, c.Counter);
        EXPECT_EQ(p.X, c.X);
        EXPECT_EQ(p.Y, c.Y);
        EXPECT_EQ(p.Colour, c.Colour);
        EXPECT_EQ(p.PixelX, c.PixelX);
        EXPECT_EQ(p.PixelY, c.PixelY);
    }
}

// The steps follow the document's settings: its start, end and resolution.
TEST_F(CounterPoint, TheStepIsThePlotsStepFromTheStart)
{
    Use({"X: 0", "Y: 0", "Red: 1"});
    Document.CounterStart = -2;
    Document.CounterEnd = 2;
    Document.SetCounterResolution(5);
    EXPECT_EQ(At(0).Counter, -2.0L);
    EXPECT_EQ(At(3).Counter, 1.0L);
    EXPECT_EQ(At(4).Counter, 2.0L);
    Document.SetCounterResolution(9);
    EXPECT_EQ(At(3).Counter, -0.5L);
}

// The scrubber marks the plot's own points: the same values and pixels as
// the plot drew at each step.
TEST_F(CounterPoint, EveryStepIsThePointThePlotDrew)
{
    Use({"X: Sin(C/10)*0.9", "Y: Cos(C/7)*0.8", "Red: 127+127*Sin(C/9)", "Green: C"});
    TPointCanvas plot;
    DrawGraphic(Evaluator, Document, plot);
    ASSERT_EQ(plot.Points.size(), 100u);
    for (int32_t step = 0; step < 100; ++step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(PointOf(At(step)), plot.Points[std::size_t(step)]);
    }
}

// Each curve's point at the step, in the plot's order of curves: the points
// the plot drew there, the first that raises the last, with its error.
TEST_F(CounterPoint, EveryCurveHasItsPointAtTheStep)
{
    Use({"X: Sin(C/10)*0.9", "Y: Cos(C/7)*0.8", "Red: 255", "X.b: C/100", "Y.b: Sin(C/9)", "Green.b: C",
         "X.c: 0", "Y.c: 1/(C-50)", "Blue.c: 1"});
    TPointCanvas plot;
    EXPECT_THROW(DrawGraphic(Evaluator, Document, plot), EPlotError); // curve c at C = 50
    ASSERT_EQ(plot.Points.size(), 250u);
    for (const int32_t step : {0, 37, 99}) {
        SCOPED_TRACE(step);
        const std::vector<TCounterPoint> points = Points(step);
        ASSERT_EQ(points.size(), 3u);
        EXPECT_EQ(points[1].Curve, "b");
        EXPECT_EQ(PointOf(points[0]), plot.Points[std::size_t(step)]);
        EXPECT_EQ(PointOf(points[1]), plot.Points[std::size_t(100 + step)]);
        EXPECT_EQ(points[2].Error, "");
    }
    const std::vector<TCounterPoint> failing = Points(50);
    ASSERT_EQ(failing.size(), 3u);
    EXPECT_EQ(failing[0].Error, "");
    EXPECT_EQ(failing[2].Curve, "c");
    EXPECT_EQ(failing[2].ErrorPlace, "in \"Y.c\" at C = 50");
}

// An error is the plot's: its message, and where it arose: at a point, or the
// setting that made the set-up fail.
TEST_F(CounterPoint, ErrorsAreThePlotsWithTheirPlaces)
{
    struct TCase {
        std::vector<std::string> Lines;
        int32_t Resolution;
        int32_t Step;
        const char* Message;
        const char* Place;
    };
    const TCase cases[] = {
        {{"X: C", "Y: 1/(C-50)", "Red: 255"}, 100, 50, "Invalid floating point operation", "in \"Y\" at C = 50"},
        {{"X: C", "Y: C", "Green: Ln(C-12)"}, 100, 12, "Floating point division by zero", "in \"Green\" at C = 12"},
        {{"X: 1e20*C", "Y: 0", "Red: 1"}, 100, 1, "Invalid floating point operation", "at C = 1"},
        {{"X: C", "Y: C+", "Red: 1"}, 100, 0, "Equations are not valid", ""},
        {{"X: C", "Red: 1"}, 100, 0, "\"Y\" function not defined", ""},
        {{}, 100, 0, "\"X\" function not defined", ""},
        {{"X: C", "Y: C", "Red: 1"}, 1, 0, "Floating point division by zero",
         "in Resolution 1 (a plot needs 2 points to step from Start to End)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        Use(c.Lines);
        Document.SetCounterResolution(c.Resolution);
        const TCounterPoint p = At(c.Step);
        EXPECT_EQ(p.Error, c.Message);
        EXPECT_EQ(p.ErrorPlace, c.Place);
    }
    Use({"X: C", "Y: C", "Red: 1"});
    Document.SetCounterResolution(100);
    Document.XAxisEnd = Document.XAxisStart;
    EXPECT_EQ(At(0).ErrorPlace, "in the horizontal axis (X), whose Start equals its End");
    Document.XAxisEnd = 1;
    Document.YAxisStart = Document.YAxisEnd;
    EXPECT_EQ(At(0).ErrorPlace, "in the vertical axis (Y), whose Start equals its End");
    EXPECT_EQ(At(0).Error, "Floating point division by zero");
    Document.YAxisStart = -1;
    // A step that errs does not spoil the next one.
    Use({"X: C", "Y: 1/(C-50)", "Red: 255"});
    Document.SetCounterResolution(100);
    EXPECT_EQ(At(51).Error, "");
}

TEST_F(CounterPoint, LeavesTheDocumentsCounterAsItWas)
{
    for (const std::vector<std::string>& lines :
         {std::vector<std::string>{"X: C", "Y: C", "Red: 1"}, {"X: C", "Y: 1/(C-50)", "Red: 1"}, {"X: C"}}) {
        Use(lines);
        Document.Counter = 42;
        At(50);
        EXPECT_EQ(Document.Counter, 42.0L) << lines.back();
    }
}

// The play draws a few points at a time, and the window may evaluate the
// scrubbed point or plot elsewhere in between: the drawing keeps its own
// counter and draws what the plot draws.
TEST_F(CounterPoint, ADrawingInStepsDrawsThePlotsPoints)
{
    Use({"X: Sin(C/10)*0.9", "Y: Cos(C/7)*0.8", "Red: 255*Sin(C/9)^2"});
    TPointCanvas plot;
    DrawGraphic(Evaluator, Document, plot);

    TPointCanvas steps;
    const TCurve curve(Evaluator, Document, Width, Height);
    TCurveDrawing drawing(curve, 0, steps);
    EXPECT_EQ(drawing.Points(), 100);
    while (drawing.Drawn() < 40)
        drawing.DrawNext();
    At(90);
    Document.Counter = 1234;
    while (!drawing.Finished())
        drawing.DrawNext();
    EXPECT_EQ(steps.Points, plot.Points);
    EXPECT_EQ(Document.Counter, 100.0L); // one step past the end, as after the plot
}

TEST(CounterPointText, ShowsTheValuesAndTheColoursBytes)
{
    struct TCase {
        TCounterPoint Point;
        char Separator;
        const char* Text;
    };
    const TCase cases[] = {
        {{{}, 12.5L, 0.25L, -1, 255, 0, 0, {}, {}}, '.', "C = 12.5   colour 255, 0, 0\nX = 0.25   Y = -1"},
        {{{}, 12.5L, 0.25L, -1, 0x804020, 0, 0, {}, {}}, ',', "C = 12,5   colour 32, 64, 128\nX = 0,25   Y = -1"},
        // Beyond the three bytes nothing shows, as on the plot area.
        {{{}, 0, 1e20L, 1.0L / 3, 0xFF000001u, 0, 0, {}, {}}, '.', "C = 0   colour 1, 0, 0\nX = 1E20   Y = 0.333333333333333"},
        {{{}, -3, 0, 0, 0, 0, 0, {}, {}}, '.', "C = -3   colour 0, 0, 0\nX = 0   Y = 0"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(CounterPointText({c.Point}, c.Separator), c.Text);
    // A further curve's line names it; a point with an error ends the text.
    const TCounterPoint main{{}, 2, 0.5L, 0, 255, 0, 0, {}, {}};
    const TCounterPoint b{"b", 2, -1, 0.25L, 0x00FF00, 0, 0, {}, {}};
    const TCounterPoint failed{"c", 2, 0, 0, 0, 0, 0, "Floating point overflow", "in \"X.c\" at C = 2"};
    EXPECT_EQ(CounterPointText({main, b, failed}, '.'),
              "C = 2   colour 255, 0, 0\nX = 0.5   Y = 0\nb: X = -1   Y = 0.25   colour 0, 255, 0");
}

} // namespace kv
