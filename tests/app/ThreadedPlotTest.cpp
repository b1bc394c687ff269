#include "app/document/BoundModel.h"
#include "app/plot/ImageCanvas.h"
#include "app/plot/PlotError.h"
#include "app/plot/PlotFaults.h"
#include "app/plot/PlotProgress.h"
#include "app/plot/Plotter.h"
#include "app/plot/PointObserver.h"
#include "app/plot/ThreadedPlot.h"
#include "kvMath/builtins/Random.h"
#include "kvMath/model/Rebuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace kv {

namespace {

// The pixels of a plot and every call that drew them; after a number of
// segments, if asked, it cancels the run as a user would. Being a canvas of
// its own, it takes every call, in order, on the drawing thread.
class TWatchedCanvas : public TImageCanvas {
public:
    TWatchedCanvas() : TImageCanvas(Width, Height) {}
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
    static constexpr int32_t Width = 421;
    static constexpr int32_t Height = 136;
    std::vector<std::string> Calls;
    int Segments = 0;
    int CancelAfter = -1;
    TPlotProgress* Progress = nullptr;
};

using TPointTuple =
    std::tuple<int32_t, long double, long double, long double, int32_t, int32_t, int32_t, bool, int32_t>;

// Every point told, in order; after a number of points, if asked, it cancels the run.
class TPointList : public TPointObserver {
public:
    void BeginRun(int64_t points, int32_t width, int32_t height) override
    {
        Begin = std::to_string(points) + " " + std::to_string(width) + "x" + std::to_string(height);
    }
    void Point(const TDrawnPoint& p) override
    {
        Points.emplace_back(p.Number, p.Counter, p.X, p.Y, p.PixelX, p.PixelY, p.Colour, p.PenDown, p.Curve);
        if (p.Number == CancelAfter)
            Progress->Cancelled = true;
    }
    std::string Begin;
    std::vector<TPointTuple> Points;
    int CancelAfter = -1;
    TPlotProgress* Progress = nullptr;
};

// What the plot draws on: a canvas that takes every call (the threads' points
// drawn here one by one), or a plain image (the threads' pixels laid in),
// with the observer or without.
enum class TTarget { Calls, ImageAndObserver, Image };

// Everything a run leaves that a user or a caller can see.
struct TRun {
    std::vector<uint32_t> Pixels;
    std::vector<std::string> Calls;
    std::vector<TPointTuple> Points;
    std::string Begin;
    std::string Error;
    std::string Place;
    long double Counter = 0;
    int64_t Done = 0;
    bool OwnEvaluator = false; // the model's evaluator computed points (its hook was asked)
    TPlotFaults Faults;        // left out, when the run carries on past faults
};

// Enough points for 4 threads.
constexpr int32_t Points = 4 * PointsPerPlotThread;

struct TModelCase {
    const char* Name;
    std::vector<std::string> Lines;
    int CancelAfter = -1; // segments drawn (points told, to an observer) before the user cancels
    long double CounterStart = 0;
    long double CounterEnd = Points - 1;
    int32_t Resolution = Points;
    bool CarryOn = false; // past faults
};

TBoundModel& Prepared(TBoundModel& model, const TModelCase& c)
{
    model.Document.SetDesignDefaults();
    model.Document.CounterStart = c.CounterStart;
    model.Document.CounterEnd = c.CounterEnd;
    model.Document.SetCounterResolution(c.Resolution);
    TStringList lines(c.Lines);
    RebuildEquations(model.Evaluator, lines);
    return model;
}

TRun Plot(const TModelCase& c, int32_t threads, TTarget target = TTarget::Calls)
{
    TBoundModel model;
    Prepared(model, c);
    TWatchedCanvas watched;
    TImageCanvas plain(TWatchedCanvas::Width, TWatchedCanvas::Height);
    TImageCanvas& canvas = target == TTarget::Calls ? watched : plain;
    TPlotProgress progress;
    TPointList observer;
    watched.Progress = observer.Progress = &progress;
    (target == TTarget::Calls ? watched.CancelAfter : observer.CancelAfter) = c.CancelAfter;
    if (target == TTarget::Image && c.CancelAfter >= 0)
        progress.Cancelled = true; // no one draws before the threads: cancelled before the first point
    TRun run;
    model.Evaluator.OnCancelQuery = [&run] {
        run.OwnEvaluator = true;
        return false;
    };
    RandomState() = 0;
    try {
        DrawGraphic(model.Evaluator, model.Document, canvas, &progress, target == TTarget::Image ? nullptr : &observer,
                    threads, c.CarryOn ? &run.Faults : nullptr);
    } catch (const EPlotError& e) {
        run.Error = e.Message();
        run.Place = e.Place();
    } catch (const Exception& e) {
        run.Error = e.Message();
    }
    // The pen where the plot left it, in its colour: a segment from there shows both.
    canvas.LineTo(0, 0);
    run.Pixels.assign(canvas.Pixels(), canvas.Pixels() + TWatchedCanvas::Width * TWatchedCanvas::Height);
    run.Calls = std::move(watched.Calls);
    run.Points = std::move(observer.Points);
    run.Begin = observer.Begin;
    run.Counter = model.Document.Counter;
    run.Done = progress.Done;
    return run;
}

// The largest 80-bit float, about 1.18973e4932.
constexpr long double Largest = std::numeric_limits<long double>::max();

// Models whose plots on 2 to 4 threads must be those of one thread, call for
// call, point for point, pixel for pixel, down to the error, the pen and the
// counter left behind. Their chunks end unevenly (the points are no multiple
// of the chunks' sizes), and segments and pen lifts cross their boundaries.
const TModelCase Models[] = {
    {"lissajous",
     {"X: 0.9*Cos(C/100)", "Y: 0.9*Sin(C/70)", "Red: 255*Abs(Sin(C/600))", "Green: 128", "Blue: 255"}, -1, 0, 6000,
     12001},
    {"pen up where black", {"X: Sin(C/500)", "Y: Cos(C/310)", "Red: If(Sin(C/3)<0;0;255)", "Green: C"}},
    // Where the chunks of 2, 3 and 4 threads begin and end.
    {"pen up around the chunks' ends",
     {"X: Sin(C/500)", "Y: Cos(C/310)",
      "Red: If((C\\1000<2) or (C\\1000=999) or (C\\666<2) or (C\\666=665) or (C\\500<2) or (C\\500=499);0;255)"}},
    {"long segments", {"X: Sin(C*7)", "Y: Cos(C*5)", "Red: 255", "Blue: C"}},
    {"short and long segments", {"X: If(Sin(C/40)<0;Sin(C/300);Sin(C))", "Y: Cos(C/200)", "Green: 200"}},
    {"far outside and across", {"X: If(Sin(C/9)<0;3+Sin(C);1e6*Sin(C/10))", "Y: Sin(C/50)*1.2", "Red: 99"}},
    {"error in Y midway", {"X: C/16000", "Y: 1/(C-6131)", "Red: C"}},
    {"error in a colour midway", {"X: C/16000", "Y: Sin(C/300)", "Red: If(C>7001;3e9;1)"}},
    {"error in the pixels midway", {"X: If(C>4111;1e20;C/16000)", "Y: Sin(C/300)", "Red: 255"}},
    {"error at the last point", {"X: C/16000", "Y: 1/(C-15999)", "Red: 255"}},
    {"error in the last advance", {"X: (C*1e-4932-1)*5", "Y: Sin(C*1e-4928)", "Red: 255"}, -1, 6e4931L, 1.1897e4932L},
    {"cancelled midway", {"X: Sin(C)", "Y: Cos(C/3)", "Red: 200"}, 4370},
    {"cancelled at once", {"X: Sin(C)", "Y: Cos(C/3)", "Red: 200"}, 1},
    {"Rand", {"X: Rand(2)-1", "Y: Rand(2)-1", "Red: 255"}},
    // Further curves, each with the counter from its start again.
    {"two curves",
     {"X: Sin(C/500)", "Y: Cos(C/310)", "Red: 255", "X.b: 0.5*Sin(C/200)", "Y.b: 0.5*Cos(C/170)",
      "Green.b: If(Sin(C/3)<0;0;255)"}},
    {"error in a further curve", {"X: C/16000", "Y: 0", "Red: 255", "X.b: C/16000", "Y.b: 1/(C-9001)", "Blue.b: 9"}},
    {"cancelled in a further curve", {"X: Sin(C)", "Y: Cos(C/3)", "Red: 200", "X.b: C/16000", "Y.b: 0", "Red.b: 1"},
     Points + 2222},
    // Faults left out in Y, in a colour and in the pixels, some at the chunks' ends, the pen lifted after each.
    {"carried past faults",
     {"X: If(C\\13=0;1e20;C/16000)", "Y: 1/(C\\7)", "Red: 1+Ln(C\\11)", "X.b: C/16000", "Y.b: 1/(C\\1000)",
      "Green.b: 255"},
     -1, 0, Points - 1, Points, true},
    {"carried past a colour beyond 32 bits", {"X: C/16000", "Y: Sin(C/300)", "Red: If(C>7001;3e9;1)"}, -1, 0,
     Points - 1, Points, true},
    {"carried past every point of a curve", {"X: C/16000", "Y: Ln(0)", "Red: 1", "X.b: 0", "Y.b: C/16000", "Red.b: 1"},
     -1, 0, Points - 1, Points, true},
};

TEST(ThreadedPlot, DrawsWhatOneThreadDraws)
{
    for (const TTarget target : {TTarget::Calls, TTarget::ImageAndObserver, TTarget::Image}) {
        SCOPED_TRACE(static_cast<int>(target));
        for (const TModelCase& c : Models) {
            SCOPED_TRACE(c.Name);
            const TRun one = Plot(c, 1, target);
            ASSERT_EQ(one.Points.empty(), target == TTarget::Image);
            for (int32_t threads = 2; threads <= 4; ++threads) {
                SCOPED_TRACE(threads);
                const TRun many = Plot(c, threads, target);
                EXPECT_TRUE(many.Pixels == one.Pixels);
                EXPECT_EQ(many.Calls, one.Calls);
                EXPECT_TRUE(many.Points == one.Points);
                EXPECT_EQ(many.Begin, one.Begin);
                EXPECT_EQ(many.Error, one.Error);
                EXPECT_EQ(many.Place, one.Place);
                EXPECT_EQ(many.Counter, one.Counter);
                EXPECT_EQ(many.Done, one.Done);
                EXPECT_EQ(many.Faults.Count, one.Faults.Count);
                EXPECT_EQ(many.Faults.Message, one.Faults.Message);
                EXPECT_EQ(many.Faults.Place, one.Faults.Place);
            }
        }
    }
}

const TModelCase& Model(const std::string& name)
{
    for (const TModelCase& c : Models) {
        if (c.Name == name)
            return c;
    }
    throw std::logic_error("no model " + name);
}

// The faults and cancels of the table happen where they were meant to, on
// the threads: the comparison above is not between runs that all completed,
// nor between runs of one thread.
TEST(ThreadedPlot, TheTableReachesItsFaultsAndCancels)
{
    EXPECT_EQ(Plot(Model("error in Y midway"), 2).Place, "in \"Y\" at C = 6131");
    EXPECT_EQ(Plot(Model("error in a colour midway"), 3, TTarget::Image).Place, "in \"Red\" at C = 7002");
    EXPECT_EQ(Plot(Model("error in the pixels midway"), 4, TTarget::Image).Place, "at C = 4112");
    EXPECT_EQ(Plot(Model("error at the last point"), 2, TTarget::ImageAndObserver).Place, "in \"Y\" at C = 15999");
    const TRun advance = Plot(Model("error in the last advance"), 4, TTarget::Image);
    EXPECT_EQ(advance.Error, "Floating point overflow");
    EXPECT_EQ(advance.Done, Points - 1);
    EXPECT_FALSE(Plot(Model("lissajous"), 2).OwnEvaluator) << "the threads' twins computed the points";
    EXPECT_FALSE(Plot(Model("lissajous"), 4, TTarget::Image).OwnEvaluator);
    EXPECT_TRUE(Plot(Model("Rand"), 2).OwnEvaluator) << "Rand's draws stayed in counter order";
    EXPECT_TRUE(Plot(Model("lissajous"), 1).OwnEvaluator);
    // The first point draws no segment: the 4370th ends at the 4371st point.
    const TRun segments = Plot(Model("cancelled midway"), 2);
    EXPECT_EQ(segments.Error, "");
    EXPECT_EQ(segments.Done, 4371);
    EXPECT_EQ(segments.Counter, 4371.0L);
    const TRun points = Plot(Model("cancelled midway"), 2, TTarget::ImageAndObserver);
    EXPECT_EQ(points.Done, 4370);
    EXPECT_EQ(points.Counter, 4370.0L);
    EXPECT_EQ(Plot(Model("cancelled at once"), 3, TTarget::Image).Done, 0);
    // Further curves are drawn on the threads too, after the main one.
    EXPECT_FALSE(Plot(Model("two curves"), 3).OwnEvaluator);
    EXPECT_EQ(Plot(Model("two curves"), 3).Done, 2 * Points);
    EXPECT_EQ(Plot(Model("error in a further curve"), 2, TTarget::Image).Place, "in \"Y.b\" at C = 9001");
    // The main curve's Points - 1 segments, then as many of b's as its 2224th point ends.
    const TRun further = Plot(Model("cancelled in a further curve"), 4);
    EXPECT_EQ(further.Done, Points + 2224);
    EXPECT_EQ(further.Counter, 2224.0L);
    // Carried past: Y faults at every seventh point, Red at every eleventh,
    // the pixels at every thirteenth, Y.b at every thousandth.
    const TRun carried = Plot(Model("carried past faults"), 4, TTarget::Image);
    EXPECT_EQ(carried.Error, "");
    const auto multiples = [](int32_t of) { return (Points - 1) / of + 1; };
    const int64_t main = multiples(7) + multiples(11) + multiples(13) - multiples(7 * 11) - multiples(7 * 13) -
                         multiples(11 * 13) + multiples(7 * 11 * 13);
    EXPECT_EQ(carried.Faults.Count, main + multiples(1000));
    EXPECT_EQ(carried.Faults.Place, "in \"Red\" at C = 0"); // the colour is evaluated first
    EXPECT_EQ(carried.Faults.Message, "Floating point division by zero");
    const TRun colours = Plot(Model("carried past a colour beyond 32 bits"), 3, TTarget::Image);
    EXPECT_EQ(colours.Faults.Place, "in \"Red\" at C = 7002");
    EXPECT_EQ(colours.Faults.Count, Points - 7002);
    EXPECT_EQ(Plot(Model("carried past every point of a curve"), 2).Faults.Count, Points);
}

// A cancel that comes from another thread while the threads lay their pixels
// in leaves the picture of one thread that stopped after as many points.
TEST(ThreadedPlot, ACancelFromOutsideLeavesWhatOneThreadDrewSoFar)
{
    // Far more points than the cancel needs, however late it comes on a busy machine.
    const TModelCase c{"spiral", {"X: C/2e6*Cos(C/100)", "Y: C/2e6*Sin(C/100)", "Red: 255", "Green: C"}, -1, 0,
                       1999999, 2000000};
    TBoundModel model;
    Prepared(model, c);
    TImageCanvas canvas(TWatchedCanvas::Width, TWatchedCanvas::Height);
    TPlotProgress progress;
    std::jthread user([&progress] {
        while (progress.Done.load() < 3000)
            std::this_thread::yield();
        progress.Cancelled = true;
    });
    DrawGraphic(model.Evaluator, model.Document, canvas, &progress, nullptr, 4);
    user.join();
    const int32_t done = progress.Done;
    ASSERT_GE(done, 3000);
    ASSERT_LT(done, c.Resolution) << "the run ended before the cancel";

    TModelCase stopped = c;
    stopped.CancelAfter = done;
    const TRun one = Plot(stopped, 1, TTarget::ImageAndObserver);
    EXPECT_EQ(one.Done, done);
    canvas.LineTo(0, 0);
    EXPECT_TRUE(std::equal(one.Pixels.begin(), one.Pixels.end(), canvas.Pixels()));
    EXPECT_EQ(model.Document.Counter, one.Counter);
}

// A plot takes as many threads as its points keep busy, and one thread alone
// when it is too small to gain: its own evaluator computes it.
TEST(ThreadedPlot, SmallPlotsTakeFewerThreads)
{
    EXPECT_EQ(PlotThreads(8, 2 * PointsPerPlotThread - 1), 1);
    EXPECT_EQ(PlotThreads(8, 2 * PointsPerPlotThread), 2);
    EXPECT_EQ(PlotThreads(8, 5 * PointsPerPlotThread + 1), 5);
    EXPECT_EQ(PlotThreads(8, 100 * PointsPerPlotThread), 8);
    EXPECT_EQ(PlotThreads(1, 100 * PointsPerPlotThread), 1);
    EXPECT_EQ(PlotThreads(4, 0), 1);
    const TModelCase small{"small", {"X: Sin(C)", "Y: Cos(C)", "Red: 1"}, -1, 0, 99, 2 * PointsPerPlotThread - 1};
    EXPECT_TRUE(Plot(small, 4).OwnEvaluator);
    TModelCase enough = small;
    enough.Resolution = 2 * PointsPerPlotThread;
    EXPECT_FALSE(Plot(enough, 4).OwnEvaluator);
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
