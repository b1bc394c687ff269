#include "app/document/BoundModel.h"
#include "app/plot/Canvas.h"
#include "app/plot/PlotError.h"
#include "app/plot/PlotFaults.h"
#include "app/plot/PlotProgress.h"
#include "app/plot/Plotter.h"
#include "app/plot/PointObserver.h"
#include "app/viewer/ModelTree.h"
#include "kvMath/model/Rebuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kv {

namespace {

// Records what the plotter asks of a canvas, one word per call.
class TRecordingCanvas : public TCanvas {
public:
    int32_t ClientWidth() const override { return Width; }
    int32_t ClientHeight() const override { return Height; }
    void FillBackground() override { Calls.push_back("fill"); }
    void SetPenColor(int32_t colour) override { Calls.push_back("pen " + std::to_string(colour)); }
    void MoveTo(int32_t x, int32_t y) override { Calls.push_back("move " + Point(x, y)); }
    void LineTo(int32_t x, int32_t y) override { Calls.push_back("line " + Point(x, y)); }

    static std::string Point(int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); }

    // With axes from -1 to 1 this size gives 420 / 2 = 210 pixels per unit across and 135 / 2 =
    // 67.5 down. The origin falls at 210,67.5, which rounds to 210,68, the start of many
    // expectations below.
    int32_t Width = 421;
    int32_t Height = 136;
    std::vector<std::string> Calls;
};

// The application's model with its design settings: counter 0 to 99 in 100 points, axes -1 to 1.
class Plot : public ::testing::Test {
protected:
    Plot()
    {
        // The document keeps a pointer to the lines, so they have to live as long as it does.
        Document.Model = &Lines;
        Document.SetDesignDefaults();
    }

    // Runs the plot command; returns the error's message, or "" when none.
    std::string Run(std::vector<std::string> lines, TPlotProgress* progress = nullptr,
                    TPointObserver* observer = nullptr)
    {
        Lines.Clear();
        for (const std::string& l : lines)
            Lines.Add(l);
        // Each run records afresh, while the document's settings carry over from the run before.
        Canvas.Calls.clear();
        try {
            // The result is not looked at here: DrawGraphic finds the failed equation itself and
            // raises the error that Run returns.
            RebuildEquations(Evaluator, Lines);
            DrawGraphic(Evaluator, Document, Canvas, progress, observer);
        } catch (const Exception& e) {
            return e.Message();
        }
        return "";
    }

    std::vector<std::string> FirstCalls(std::size_t count) const
    {
        // The minimum keeps the range inside the list when fewer calls were made than asked for.
        return {Canvas.Calls.begin(), Canvas.Calls.begin() + static_cast<long>(std::min(count, Canvas.Calls.size()))};
    }

    // Declared before the model, so it is built first and destroyed last.
    TStringList Lines;
    TBoundModel Model;
    // These two references point into Model and therefore have to follow it.
    TMathModel& Document = Model.Document;
    TkvMathEvaluator& Evaluator = Model.Evaluator;
    TRecordingCanvas Canvas;
};

using Calls = std::vector<std::string>; // expected canvas calls

TEST_F(Plot, FirstSegmentsMapAsTheDesignSizeScalesSay)
{
    ASSERT_EQ(Run({"X: C", "Y: C", "Red: 255"}), "");
    // At C = 0 the point is the origin; at C = 1 it is the top right corner, 420,0. Pixel rows
    // count downwards, so Y = 1 is row 0.
    EXPECT_EQ(FirstCalls(5), (Calls{"fill", "pen 255", "move 210,68", "pen 255", "line 420,0"}));
    // One fill, then a pen call and a move or line for each of the 100 points.
    EXPECT_EQ(Canvas.Calls.size(), 1u + 2 * 100);
    EXPECT_EQ(Document.Counter, 100.0L); // one step past the end
}

TEST_F(Plot, ResolutionTwoDrawsOneSegmentFromStartToEnd)
{
    Document.SetCounterResolution(2);
    Document.CounterEnd = 1;
    ASSERT_EQ(Run({"X: C-1", "Y: C", "Green: 1"}), "");
    // The two points are C = 0, with X = -1 in column 0, and C = 1, with X = 0 in column 210.
    // Green 1 is 256 in the colour.
    EXPECT_EQ(Canvas.Calls, (Calls{"fill", "pen 256", "move 0,68", "pen 256", "line 210,0"}));
}

TEST_F(Plot, ResolutionBelowOneClearsAndDrawsNothing)
{
    Document.SetCounterResolution(0);
    Document.Counter = 42;
    ASSERT_EQ(Run({"X: C", "Y: C", "Red: 255"}), "");
    EXPECT_EQ(Canvas.Calls, Calls{"fill"});
    // Even with no points the counter is put back to its start, away from the 42 set above.
    EXPECT_EQ(Document.Counter, 0.0L);
}

// What draws nothing without an error gets a hint of why; a plot that draws none.
TEST_F(Plot, NothingToPlotSaysWhy)
{
    Run({});
    EXPECT_EQ(NothingToPlot(Evaluator, Document), "the model is empty: nothing to plot");
    Run({"X: C", "Y: C", "Red: 255"});
    EXPECT_EQ(NothingToPlot(Evaluator, Document), "");
    for (const int32_t resolution : {0, -5}) {
        Document.SetCounterResolution(resolution);
        EXPECT_EQ(NothingToPlot(Evaluator, Document), "resolution below 1: nothing to plot");
    }
    Document.SetCounterResolution(1);
    EXPECT_EQ(NothingToPlot(Evaluator, Document), "");
}

TEST_F(Plot, ColourComponentsAreAddedWithoutClamping)
{
    ASSERT_EQ(Run({"X: 0", "Y: 0", "Blue: 255"}), "");
    // Calls[0] is the fill, so Calls[1] is the first pen colour: 255 * 65536 = 16711680.
    EXPECT_EQ(Canvas.Calls[1], "pen 16711680");
    ASSERT_EQ(Run({"X: 0", "Y: 0", "Red: 256"}), "");
    // Red 256 runs over into the green byte and gives the same colour as Green 1.
    EXPECT_EQ(Canvas.Calls[1], "pen 256");
    ASSERT_EQ(Run({"X: 0", "Y: 0", "Red: 1", "Green: 2", "Blue: -1"}), "");
    // 1 + 512 - 65536 = -65023: a negative component lowers the sum instead of counting as 0.
    EXPECT_EQ(Canvas.Calls[1], "pen " + std::to_string(1 + 2 * 256 - 65536));
}

TEST_F(Plot, BlackPointLiftsThePen)
{
    Document.SetCounterResolution(4);
    Document.CounterEnd = 3;
    ASSERT_EQ(Run({"X: C/10", "Y: 0", "Red: If(C=2;0;9)"}), "");
    // At C = 2 the colour is 0: the pen call is still made, but the point is reached by a move.
    // The next line then starts from 252,68, leaving a gap between 231 and 252.
    EXPECT_EQ(Canvas.Calls, (Calls{"fill", "pen 9", "move 210,68", "pen 9", "line 231,68", "pen 0", "move 252,68",
                                   "pen 9", "line 273,68"}));
}

// Keeps what an observer of the plot is told, one word per point.
class TRecordingObserver : public TPointObserver {
public:
    void BeginRun(int64_t points, int32_t width, int32_t height) override
    {
        Calls.push_back("begin " + std::to_string(points) + " " + TRecordingCanvas::Point(width, height));
    }
    void BeginCurve(int32_t number, const std::string& name) override
    {
        Calls.push_back("curve " + std::to_string(number) + " " + name);
    }
    void Point(const TDrawnPoint& p) override
    {
        Calls.push_back(std::to_string(p.Number) + " C" + std::to_string(static_cast<double>(p.Counter)) + " " +
                        std::to_string(static_cast<double>(p.X)) + "," + std::to_string(static_cast<double>(p.Y)) +
                        " at " + TRecordingCanvas::Point(p.PixelX, p.PixelY) + " colour " +
                        std::to_string(p.Colour) + (p.PenDown ? " down" : " up") +
                        (p.Curve ? " curve " + std::to_string(p.Curve) : ""));
    }
    std::vector<std::string> Calls;
};

TEST_F(Plot, ObserverIsToldEachPointAsTheCanvasDrawsIt)
{
    Document.SetCounterResolution(4);
    Document.CounterEnd = 3;
    TRecordingObserver observer;
    ASSERT_EQ(Run({"X: C/10", "Y: -C/2", "Red: If(C=2;0;9)"}, nullptr, &observer), "");
    EXPECT_EQ(observer.Calls,
              (Calls{"begin 4 421,136", "curve 0 ", "1 C0.000000 0.000000,-0.000000 at 210,68 colour 9 up",
                     "2 C1.000000 0.100000,-0.500000 at 231,101 colour 9 down",
                     "3 C2.000000 0.200000,-1.000000 at 252,135 colour 0 up",
                     "4 C3.000000 0.300000,-1.500000 at 273,169 colour 9 down"}));
}

TEST_F(Plot, ObserverHearsNothingOfARunThatStopsBeforeItsPoints)
{
    TRecordingObserver observer;
    // No canvas function uses "Bad", but one failed equation is enough to stop the run, before
    // even BeginRun is called.
    ASSERT_EQ(Run({"X: C", "Y: C", "Red: 255", "Bad: (("}, nullptr, &observer), "Equations are not valid");
    EXPECT_TRUE(observer.Calls.empty());
}

TEST_F(Plot, FirstEquationOfANameIsUsed)
{
    Document.SetCounterResolution(2);
    ASSERT_EQ(Run({"x: 1", "X: -1", "Y: 0", "Red: 1"}), "");
    // Names match in any letter case, so "x: 1" wins over the later "X: -1" and gives column 2 *
    // 210 = 420.
    EXPECT_EQ(Canvas.Calls[2], "move 420,68");
}

TEST_F(Plot, FailuresEndTheRunWithTheirMessages)
{
    EXPECT_EQ(Run({}), "");
    EXPECT_TRUE(Canvas.Calls.empty()); // an empty model leaves the area as it was
    EXPECT_EQ(Run({"X: C", "Y: C+", "Red: 1"}), "Equations are not valid");
    // The area is cleared before the equations are checked, so a failed model leaves it blank.
    EXPECT_EQ(Canvas.Calls, Calls{"fill"});
    // X is looked for first, then Y, then the colours; one colour of the three is enough.
    EXPECT_EQ(Run({"Y: C", "Red: 1"}), "\"X\" function not defined");
    EXPECT_EQ(Run({"X: C", "Red: 1"}), "\"Y\" function not defined");
    EXPECT_EQ(Run({"X: C", "Y: C"}), "\"RED\",\"GREEN\" and \"BLUE\" not defined");
    EXPECT_EQ(Run({"X: C", "Y: C", "Red: Ln(C)"}), "Floating point division by zero");
    // 1e20 is a fine real number, but its pixel position does not fit the 32-bit coordinate.
    EXPECT_EQ(Run({"X: 1e20", "Y: 0", "Red: 1"}), "Invalid floating point operation");
    // 3e9 is above 2147483647, the largest 32-bit value.
    EXPECT_EQ(Run({"X: 0", "Y: 0", "Red: 3e9"}), "Invalid floating point operation");
    // The pixel arithmetic in its order: x's, its rounding, then y's.
    EXPECT_EQ(Run({"X: 1e4932", "Y: 0", "Red: 1"}), "Floating point overflow");
    EXPECT_EQ(Run({"X: 1e20", "Y: -1e4932", "Red: 1"}), "Invalid floating point operation");
    // 1e4932 is close to the largest extended real, so scaling it to pixels overflows before any
    // rounding. With X at 1e20 in the run above, x's failed rounding came first and hid this.
    EXPECT_EQ(Run({"X: 0", "Y: -1e4932", "Red: 1"}), "Floating point overflow");
    // One point leaves no interval to divide by: the step is 99 / 0. With the end also at 0 it
    // becomes 0 / 0, which has the other message.
    Document.SetCounterResolution(1);
    EXPECT_EQ(Run({"X: C", "Y: C", "Red: 1"}), "Floating point division by zero");
    Document.CounterEnd = 0;
    Document.Counter = 5;
    EXPECT_EQ(Run({"X: C", "Y: C", "Red: 1"}), "Invalid floating point operation");
    EXPECT_EQ(Document.Counter, 5.0L); // the failure came before the counter was set
    Document.SetCounterResolution(10);
    // The X axis now has no length: 420 / 0 divides by zero, and with a width of 1 it is 0 / 0, an
    // invalid operation.
    Document.XAxisEnd = -1;
    EXPECT_EQ(Run({"X: C", "Y: C", "Red: 1"}), "Floating point division by zero");
    Canvas.Width = 1;
    EXPECT_EQ(Run({"X: C", "Y: C", "Red: 1"}), "Invalid floating point operation");
}

// An error at a point says where it arose: the top equation being evaluated
// (not one it calls) and the counter's value; the plotter's own arithmetic
// gives the counter alone; errors before the first point have no place.
TEST_F(Plot, AnErrorAtAPointSaysWhere)
{
    struct TCase {
        std::vector<std::string> Lines;
        const char* Message;
        const char* Place;
    };
    // The Green case passes through Ln of negative values from C = 0 on without an error and fails
    // at Ln(0). In the 1e20*C case the point at C = 0 is still drawable, so the first failure is
    // one step later, at 0.25, and belongs to no equation.
    const TCase cases[] = {
        {{"X: C", "Y: 1/(C-50)", "Red: 255"}, "Invalid floating point operation", "in \"Y\" at C = 50"},
        {{"X: C", "Y: C", "Red: 255", "Green: Ln(C-12.5)"}, "Floating point division by zero", "in \"Green\" at C = 12.5"},
        {{"f(u): 1/(u-3)", "X: f(C)", "Y: C", "Blue: 1"}, "Invalid floating point operation", "in \"X\" at C = 3"},
        {{"X: C", "Y: C", "Red: 3e9"}, "Invalid floating point operation", "in \"Red\" at C = 0"},
        {{"X: 1e20*C", "Y: 0", "Red: 1"}, "Invalid floating point operation", "at C = 0.25"},
        {{"X: C", "Y: C+", "Red: 1"}, "Equations are not valid", ""},
    };
    Document.CounterEnd = 99;
    // 397 points make 396 steps, and 99 / 396 = 0.25, which binary fractions hold exactly; 12.5
    // and 50 are therefore hit without rounding error.
    Document.SetCounterResolution(397); // steps of a quarter
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Lines.back());
        Lines.Clear();
        for (const std::string& l : c.Lines)
            Lines.Add(l);
        RebuildEquations(Evaluator, Lines);
        try {
            DrawGraphic(Evaluator, Document, Canvas);
            ADD_FAILURE() << "no error";
        } catch (const EPlotError& e) {
            // The handler for EPlotError stands first, since the general one below would also
            // catch it and lose the place.
            EXPECT_EQ(e.Message(), c.Message);
            EXPECT_EQ(e.Place(), c.Place);
        } catch (const Exception& e) {
            // An error of the general kind carries no place, so it is right just for cases that
            // expect an empty one.
            EXPECT_EQ(e.Message(), c.Message);
            EXPECT_STREQ("", c.Place);
        }
    }
}

TEST_F(Plot, ProgressCountsThePointsAndACancelStopsBeforeTheNext)
{
    TPlotProgress progress;
    ASSERT_EQ(Run({"X: C", "Y: C", "Red: 255"}, &progress), "");
    EXPECT_EQ(progress.Points, 100);
    EXPECT_EQ(progress.Done, 100);

    // Cancelled once the third point is drawn (its segment, as the canvas records it).
    class TCancellingCanvas : public TRecordingCanvas {
    public:
        void LineTo(int32_t x, int32_t y) override
        {
            TRecordingCanvas::LineTo(x, y);
            // The first point is a move, so the second segment belongs to the third point.
            if (++Segments == 2)
                Progress->Cancelled = true;
        }
        TPlotProgress* Progress = nullptr;
        int Segments = 0;
    } canvas;
    TPlotProgress cancelled;
    canvas.Progress = &cancelled;
    Lines.Clear();
    for (const char* line : {"X: C/100", "Y: 0", "Red: 255"})
        Lines.Add(line);
    RebuildEquations(Evaluator, Lines);
    DrawGraphic(Evaluator, Document, canvas, &cancelled); // no error: what was drawn stays
    // A step of 0.01 is 2.1 pixels: 212.1 and 214.2 round to 212 and 214.
    EXPECT_EQ(canvas.Calls, (Calls{"fill", "pen 255", "move 210,68", "pen 255", "line 212,68", "pen 255",
                                   "line 214,68"}));
    EXPECT_EQ(cancelled.Done, 3);
    // The counter has already advanced when the cancel is noticed, so it is one step past the last
    // point drawn.
    EXPECT_EQ(Document.Counter, 3.0L); // the point that was not drawn
}

// Further curves follow the main one, each named by its X line and drawn in
// the order those lines stand, its other lines anywhere in any letter case,
// the counter run from its start again for each.
TEST_F(Plot, FurtherCurvesFollowTheMainOneInTheOrderOfTheirXLines)
{
    Document.SetCounterResolution(2);
    TRecordingObserver observer;
    TPlotProgress progress;
    ASSERT_EQ(Run({"Y.b: 1", "X.a: 0.5+C-C", "X: 0", "Y: 0", "Red: 1", "X.b: -1", "Green.b: 1", "y.A: -1",
                   "BLUE.a: 1", "X.: 7"},
                  &progress, &observer),
              "");
    EXPECT_EQ(Canvas.Calls, (Calls{"fill", "pen 1", "move 210,68", "pen 1", "line 210,68", "pen 65536",
                                   "move 315,135", "pen 65536", "line 315,135", "pen 256", "move 0,0", "pen 256",
                                   "line 0,0"}));
    EXPECT_EQ(observer.Calls, (Calls{"begin 6 421,136", "curve 0 ", "1 C0.000000 0.000000,0.000000 at 210,68 colour 1 up",
                                     "2 C99.000000 0.000000,0.000000 at 210,68 colour 1 down", "curve 1 a",
                                     "1 C0.000000 0.500000,-1.000000 at 315,135 colour 65536 up curve 1",
                                     "2 C99.000000 0.500000,-1.000000 at 315,135 colour 65536 down curve 1",
                                     "curve 2 b", "1 C0.000000 -1.000000,1.000000 at 0,0 colour 256 up curve 2",
                                     "2 C99.000000 -1.000000,1.000000 at 0,0 colour 256 down curve 2"}));
    EXPECT_EQ(progress.Points, 6);
    EXPECT_EQ(progress.Done, 6);
    EXPECT_EQ(Document.Counter, 198.0L); // one step past the end, as after one curve
}

// A further curve needs what the main one needs; the messages name what it lacks.
TEST_F(Plot, AFurtherCurveMissingAnEquationIsAnErrorNamingIt)
{
    const std::vector<std::string> main = {"X: C", "Y: C", "Red: 1"};
    const auto with = [&main](std::vector<std::string> lines) {
        lines.insert(lines.begin(), main.begin(), main.end());
        return lines;
    };
    EXPECT_EQ(Run(with({"X.b: 0", "Green.b: 1"})), "\"Y.b\" function not defined");
    EXPECT_EQ(Run(with({"X.b: 0", "Y.b: 0"})), "\"RED.b\",\"GREEN.b\" and \"BLUE.b\" not defined");
    EXPECT_EQ(Run(with({"Y.b: 0", "Red.b: 1"})), "\"X.b\" function not defined");
    EXPECT_EQ(Run(with({"Blue.cos: 0"})), "\"X.cos\" function not defined");
    EXPECT_EQ(Run({"X.b: 0", "Y.b: 0", "Red.b: 1"}), "\"X\" function not defined");
    EXPECT_EQ(Run(with({"X.b: 0", "Y.b: 1/(C-50)", "Red.b: 1"})), "Invalid floating point operation");
    // Names with a point that name no curve are helpers, as before.
    EXPECT_EQ(Run(with({"X.: 1", "Xb.c: 1", "Red.: 2"})), "");
    EXPECT_EQ(Canvas.Calls.size(), 1u + 2 * 100);
}

// Carrying on past faults, a point whose evaluation raises an error is left
// out: no call for it, the next point only moves the pen, and the run notes
// the first such error and how many there were.
TEST_F(Plot, CarryingOnPastFaultsLeavesThePointsOutAndCountsThem)
{
    Document.CounterEnd = 100;
    Document.SetCounterResolution(101);
    const std::vector<std::string> model = {"X: C/50-1", "Y: Ln(C-50)/5", "Red: 255"};
    EXPECT_EQ(Run(model), "Floating point division by zero");
    TPlotFaults faults;
    Lines.Clear();
    for (const std::string& l : model)
        Lines.Add(l);
    Canvas.Calls.clear();
    RebuildEquations(Evaluator, Lines);
    DrawGraphic(Evaluator, Document, Canvas, nullptr, nullptr, 1, &faults);
    EXPECT_EQ(faults.Count, 1);
    EXPECT_EQ(faults.Message, "Floating point division by zero");
    EXPECT_EQ(faults.Place, "in \"Y\" at C = 50");
    // Both halves: every point but C = 50, whose pen was set before its Y raised.
    EXPECT_EQ(Canvas.Calls.size(), 1u + 2 * 100 + 1);
    EXPECT_EQ(std::count_if(Canvas.Calls.begin(), Canvas.Calls.end(),
                            [](const std::string& c) { return c.starts_with("move"); }),
              2);
    EXPECT_EQ(Canvas.Calls[1 + 2 * 51], "move 214,68"); // C = 51, after the pen lifted
    EXPECT_EQ(Document.Counter, 101.0L);

    // In a colour and in the pixels too, on every curve; the first in drawing order is noted.
    TPlotFaults more;
    Lines.Clear();
    for (const char* l : {"X: If(C=3;1e20;0)", "Y: 0", "Red: 255", "X.b: 0", "Y.b: 0", "Red.b: Ln(C-2)"})
        Lines.Add(l);
    RebuildEquations(Evaluator, Lines);
    DrawGraphic(Evaluator, Document, Canvas, nullptr, nullptr, 1, &more);
    EXPECT_EQ(more.Count, 2);
    EXPECT_EQ(more.Place, "at C = 3");
    EXPECT_EQ(more.Message, "Invalid floating point operation");
    EXPECT_EQ(FaultCountText(more.Count), "2 points faulted and were left out");
    EXPECT_EQ(FaultCountText(1), "1 point faulted and was left out");
}

TEST_F(Plot, VariablesReadTheDocument)
{
    Document.SetCounterResolution(3);
    Lines.Add("R: C_resol + C_end*1000 + X_start*10");
    RebuildEquations(Evaluator, Lines);
    // Reads 3 for the resolution, 99 * 1000 for the end and -1 * 10 for the axis start; the
    // factors keep the three apart in one sum.
    EXPECT_EQ(Evaluator.Equations().Items(0)->EvaluateReal(), 3 + 99000 - 10);
}

TEST(ModelTree, ListsRegistriesAndCompiledEquations)
{
    TBoundModel model;
    TkvMathEvaluator& evaluator = model.Evaluator;
    TStringList lines({"Y: 2*C", "", "f(u): -u+pi", "g: f(1)", "bad: 1+"});
    RebuildEquations(evaluator, lines);
    // The five groups come in a fixed order: constants, operators, functions, variables,
    // equations.
    const std::vector<TTreeNode> tree = ModelTree(evaluator, '.');
    ASSERT_EQ(tree.size(), 5u);
    EXPECT_EQ(tree[0].Caption, "Constants");
    EXPECT_EQ(tree[0].Children[1].Caption, "pi = (3.14159265358979,0)");
    EXPECT_EQ(tree[1].Children[0].Caption, "^ (level 0)");
    EXPECT_EQ(tree[2].Children[3].Caption, "Sin (1 parameters)");
    EXPECT_EQ(tree[2].Children[6].Caption, "If (3 parameters)");
    std::vector<std::string> variables;
    for (const TTreeNode& v : tree[3].Children)
        variables.push_back(v.Caption);
    EXPECT_EQ(variables, (std::vector<std::string>{"C", "C_start", "C_end", "C_resol", "X_start", "X_end",
                                                   "Y_start", "Y_end"}));
    const std::vector<TTreeNode>& equations = tree[4].Children;
    ASSERT_EQ(equations.size(), 4u); // the blank line is not listed
    auto captions = [](const TTreeNode& n) {
        std::vector<std::string> out;
        for (const TTreeNode& c : n.Children)
            out.push_back(c.Caption);
        return out;
    };
    EXPECT_EQ(equations[0].Caption, "Y: 2*C");
    // The children are in the order of evaluation, operands before their operator: 2, C, then the
    // product.
    EXPECT_EQ(captions(equations[0]), (std::vector<std::string>{"Real number: 2", "Variable: C", "Operator: *"}));
    // The leading minus is compiled as the function Neg, applied to u before pi is added.
    EXPECT_EQ(captions(equations[1]),
              (std::vector<std::string>{"Local variable: u", "Function: Neg", "Constant: pi", "Operator: +"}));
    EXPECT_EQ(captions(equations[2]), (std::vector<std::string>{"Real number: 1", "Local function: f"}));
    // A line that fails keeps what was compiled before the error, here the 1 in front of the plus.
    EXPECT_EQ(captions(equations[3]), (std::vector<std::string>{"Real number: 1"}));
}

TEST(Rebuild, StopsAtTheFirstFailingLineWhichStaysInTheList)
{
    TkvMathEvaluator evaluator;
    TStringList lines({"a: 1", "", "b: a+", "c: 2"});
    const TRebuildResult result = RebuildEquations(evaluator, lines);
    EXPECT_EQ(result.ErrorLine, 3);
    EXPECT_EQ(result.ErrorColumn, 6);
    // The equations are a, the blank line and the failed b; c was never reached.
    EXPECT_EQ(evaluator.Equations().Count(), 3);
    TStringList good({"a: 1", "", "b: a+1"});
    EXPECT_TRUE(RebuildEquations(evaluator, good).Ok());
    // Still three, because a rebuild replaces the earlier equations instead of adding to them.
    EXPECT_EQ(evaluator.Equations().Count(), 3);
    EXPECT_EQ(evaluator.Equations().Items(2)->EvaluateReal(), 2.0L);
}

} // namespace

// Every failing line with its place and message, the first as the rebuild
// found it; the equations stay as the rebuild left them.
TEST(Rebuild, FailingLinesListsEveryLineThatFailsAndLeavesTheEquations)
{
    struct TCase {
        std::vector<std::string> Lines;
        std::vector<std::pair<int32_t, int32_t>> Failing; // line, column
    };
    const TCase cases[] = {
        {{"a: 1", "b: a+1"}, {}},
        {{"a: 1", "b: a+", "c: 2", "d: (", "e: c*2"}, {{2, 6}, {4, 4}}},
        {{"a: )", "b: a", "c: 1"}, {{1, 4}, {2, 5}}}, // b calls a, which failed: b fails too
        {{"x: 1+", "y: 2+"}, {{1, 6}, {2, 6}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Lines.front() + " ...");
        TkvMathEvaluator evaluator;
        TStringList lines(c.Lines);
        const TRebuildResult rebuilt = RebuildEquations(evaluator, lines);
        // Taken before FailingLines, which has to go past this point to find later errors and must
        // then put the count back.
        const int kept = evaluator.Equations().Count();
        const std::vector<TLineError> failing = FailingLines(evaluator, lines, rebuilt);
        std::vector<std::pair<int32_t, int32_t>> places;
        for (const TLineError& error : failing) {
            places.emplace_back(error.Line, error.Column);
            EXPECT_FALSE(error.Message.empty());
        }
        EXPECT_EQ(places, c.Failing);
        if (!failing.empty()) {
            EXPECT_EQ(failing.front().Line, rebuilt.ErrorLine);
            // The rebuild stops at its first failure, so the last equation it kept is the one
            // whose message is expected.
            EXPECT_EQ(failing.front().Message, evaluator.Equations().Items(kept - 1)->Message());
        }
        EXPECT_EQ(evaluator.Equations().Count(), kept);
    }
}

} // namespace kv
