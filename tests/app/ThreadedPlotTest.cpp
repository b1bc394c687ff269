#include "app/document/BoundModel.h"
#include "app/plot/ImageCanvas.h"
#include "app/plot/PlotError.h"
#include "app/plot/PlotProgress.h"
#include "app/plot/Plotter.h"
#include "app/plot/PointObserver.h"
#include "app/plot/ThreadedPlot.h"
#include "kvMath/builtins/Random.h"
#include "kvMath/model/Rebuild.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace kv {

namespace {

// The pixels of a plot and every call that drew them; after a number of
// segments, if asked, it cancels the run as a user would.
class TWatchedCanvas : public TImageCanvas {
public:
    TWatchedCanvas() : TImageCanvas(421, 136) {}
    void SetPenColor(int32_t colour) override
    {
        Calls.push_back("pen " + std::to_string(colour));
        TImageCanvas::SetPenColor(colour);
    }
    void MoveTo(int32_t x, int32_t y) override
    {
        Calls.push_back("move " + std::to_string(x) + "," + std::to_string(y));
        TImageCanvas::MoveTo(x, y);
    }
    void LineTo(int32_t x, int32_t y) override
    {
        Calls.push_back("line " + std::to_string(x) + "," + std::to_string(y));
        TImageCanvas::LineTo(x, y);
        if (++Segments == CancelAfter)
            Progress->Cancelled = true;
    }
    std::vector<std::string> Calls;
    int Segments = 0;
    int CancelAfter = -1;
    TPlotProgress* Progress = nullptr;
};

using TPointTuple = std::tuple<int32_t, long double, long double, long double, int32_t, int32_t, int32_t, bool>;

class TPointList : public TPointObserver {
public:
    void BeginRun(int32_t points, int32_t width, int32_t height) override
    {
        Begin = std::to_string(points) + " " + std::to_string(width) + "x" + std::to_string(height);
    }
    void Point(const TDrawnPoint& p) override
    {
        Points.emplace_back(p.Number, p.Counter, p.X, p.Y, p.PixelX, p.PixelY, p.Colour, p.PenDown);
    }
    std::string Begin;
    std::vector<TPointTuple> Points;
};

// Everything a run leaves that a user or a caller can see.
struct TRun {
    std::vector<uint32_t> Pixels;
    std::vector<std::string> Calls;
    std::vector<TPointTuple> Points;
    std::string Begin;
    std::string Error;
    std::string Place;
    long double Counter = 0;
    int32_t Done = 0;
    bool OwnEvaluator = false; // the model's evaluator computed points (its hook was asked)
};

struct TModelCase {
    const char* Name;
    std::vector<std::string> Lines;
    int CancelAfter = -1; // segments drawn before the user cancels
    long double CounterEnd = 999;
    int32_t Resolution = 1000;
};

TRun Plot(const TModelCase& c, int32_t threads)
{
    TBoundModel model;
    model.Document.SetDesignDefaults();
    model.Document.CounterEnd = c.CounterEnd;
    model.Document.SetCounterResolution(c.Resolution);
    TStringList lines(c.Lines);
    RebuildEquations(model.Evaluator, lines);
    TWatchedCanvas canvas;
    TPlotProgress progress;
    canvas.Progress = &progress;
    canvas.CancelAfter = c.CancelAfter;
    TPointList observer;
    TRun run;
    model.Evaluator.OnCancelQuery = [&run] {
        run.OwnEvaluator = true;
        return false;
    };
    RandomState() = 0;
    try {
        DrawGraphic(model.Evaluator, model.Document, canvas, &progress, &observer, threads);
    } catch (const EPlotError& e) {
        run.Error = e.Message();
        run.Place = e.Place();
    } catch (const Exception& e) {
        run.Error = e.Message();
    }
    run.Pixels.assign(canvas.Pixels(), canvas.Pixels() + 421 * 136);
    run.Calls = std::move(canvas.Calls);
    run.Points = std::move(observer.Points);
    run.Begin = observer.Begin;
    run.Counter = model.Document.Counter;
    run.Done = progress.Done;
    return run;
}

// Models whose plots on 2 to 4 threads must be those of one thread, call for
// call, point for point, down to the error and the counter left behind.
const TModelCase Models[] = {
    {"lissajous",
     {"X: 0.9*Cos(C/10)", "Y: 0.9*Sin(C/7)", "Red: 255*Abs(Sin(C/60))", "Green: 128", "Blue: 255"}, -1, 600, 1200},
    {"pen up where black", {"X: Sin(C/50)", "Y: Cos(C/31)", "Red: If(Sin(C/3)<0;0;255)", "Green: C"}},
    {"error in Y midway", {"X: C/1000", "Y: 1/(C-613)", "Red: 255"}},
    {"error in a colour midway", {"X: C/1000", "Y: 0", "Red: If(C>700;3e9;1)"}},
    {"error in the pixels midway", {"X: If(C>411;1e20;C/1000)", "Y: 0", "Red: 255"}},
    {"error at the last point", {"X: C/1000", "Y: 1/(C-999)", "Red: 255"}},
    {"cancelled midway", {"X: Sin(C)", "Y: Cos(C/3)", "Red: 200"}, 437},
    {"cancelled at once", {"X: Sin(C)", "Y: Cos(C/3)", "Red: 200"}, 1},
    {"Rand", {"X: Rand(2)-1", "Y: Rand(2)-1", "Red: 255"}},
    {"two points", {"X: C", "Y: C", "Red: 1"}, -1, 1, 2},
};

TEST(ThreadedPlot, DrawsWhatOneThreadDraws)
{
    for (const TModelCase& c : Models) {
        SCOPED_TRACE(c.Name);
        const TRun one = Plot(c, 1);
        ASSERT_FALSE(one.Points.empty());
        for (int32_t threads = 2; threads <= 4; ++threads) {
            SCOPED_TRACE(threads);
            const TRun many = Plot(c, threads);
            EXPECT_TRUE(many.Pixels == one.Pixels);
            EXPECT_EQ(many.Calls, one.Calls);
            EXPECT_TRUE(many.Points == one.Points);
            EXPECT_EQ(many.Begin, one.Begin);
            EXPECT_EQ(many.Error, one.Error);
            EXPECT_EQ(many.Place, one.Place);
            EXPECT_EQ(many.Counter, one.Counter);
            EXPECT_EQ(many.Done, one.Done);
        }
    }
}

// The faults and cancels of the table happen where they were meant to: the
// comparison above is not between runs that all completed.
TEST(ThreadedPlot, TheTableReachesItsFaultsAndCancels)
{
    EXPECT_EQ(Plot(Models[2], 2).Place, "in \"Y\" at C = 613");
    EXPECT_EQ(Plot(Models[3], 3).Place, "in \"Red\" at C = 701");
    EXPECT_EQ(Plot(Models[4], 4).Place, "at C = 412");
    EXPECT_EQ(Plot(Models[5], 2).Place, "in \"Y\" at C = 999");
    EXPECT_FALSE(Plot(Models[0], 2).OwnEvaluator) << "the threads' twins computed the points";
    EXPECT_TRUE(Plot(Models[8], 2).OwnEvaluator) << "Rand's draws stayed in counter order";
    EXPECT_TRUE(Plot(Models[0], 1).OwnEvaluator);
    const TRun cancelled = Plot(Models[6], 2);
    EXPECT_EQ(cancelled.Error, "");
    EXPECT_EQ(cancelled.Done, 438);
    EXPECT_EQ(cancelled.Counter, 438.0L);
}

TEST(ThreadedPlot, OnlyModelsWhoseValuesDoNotDependOnTheOrderGoOnThreads)
{
    struct TCase {
        std::vector<std::string> Lines;
        bool OnThreads;
    };
    const TCase cases[] = {
        {{"X: C", "Y: Sin(C)*X_end", "Red: 1"}, true},
        {{"X: Rand(1)", "Y: C", "Red: 1"}, false},
        {{"r(u): u*Rand(1)", "X: r(C)", "Y: C", "Red: 1"}, false}, // Rand reached through a call
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Lines.front());
        TBoundModel model;
        TStringList lines(c.Lines);
        ASSERT_TRUE(RebuildEquations(model.Evaluator, lines).Ok());
        EXPECT_EQ(PlotsOnThreads(model.Evaluator, model.Document), c.OnThreads);
    }
}

TComplex Twice(TComplex z) { return {2 * z.Real, 2 * z.Imag}; }

// A routine of the host's may count its calls or keep state: its model stays
// on the thread that holds the evaluator, as does an evaluator bound otherwise.
TEST(ThreadedPlot, AnEvaluatorWithMoreThanTheBoundModelStaysOnOneThread)
{
    TBoundModel host;
    host.Evaluator.Functions().Add("Twice", 1, TFunctionProc(Twice));
    EXPECT_FALSE(PlotsOnThreads(host.Evaluator, host.Document));
    TBoundModel other;
    EXPECT_FALSE(PlotsOnThreads(other.Evaluator, host.Document)); // variables read another document
    TBoundModel constant;
    constant.Evaluator.Constants().Add("k", 1, 0);
    EXPECT_FALSE(PlotsOnThreads(constant.Evaluator, constant.Document));
    TBoundModel hooked;
    hooked.Evaluator.OnAcceptLabel = [](TEquation*, const std::string&, TLabelType, int32_t&) {};
    EXPECT_FALSE(PlotsOnThreads(hooked.Evaluator, hooked.Document));
    TBoundModel plain;
    EXPECT_TRUE(PlotsOnThreads(plain.Evaluator, plain.Document));
}

} // namespace

} // namespace kv
