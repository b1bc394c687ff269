#include "app/plot/ThreadedPlot.h"

#include "app/document/BoundModel.h"
#include "app/plot/Canvas.h"
#include "app/plot/Curve.h"
#include "app/plot/CurveDrawing.h"
#include "app/plot/ImageCanvas.h"
#include "app/plot/PlotError.h"
#include "app/plot/PlotFaults.h"
#include "app/plot/PlotProgress.h"
#include "app/plot/SegmentPixels.h"
#include "kvMath/fpu/FloatingPoint.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace kv {

namespace {

// Points per chunk: enough for the handing over to cost nothing, few enough
// that every thread gets several chunks of a short plot.
constexpr int32_t LargestChunk = 4096;
constexpr int32_t ChunksPerThread = 8;
// Chunks evaluated ahead of the drawing, per thread: what bounds the memory.
constexpr int32_t ChunksAheadPerThread = 4;
// The longest segment, in pixels along its longer axis, that the evaluating
// threads lay out: a short one costs the drawing far less as pixels to lay in
// than as a line to draw; a long one costs about the same either way, and
// laying it out would take the memory and the time of its pixels twice.
constexpr int64_t LongestLaidOutSegment = 16;
// How often the drawing, waiting for a chunk, looks whether the run was cancelled.
constexpr auto CancelPollInterval = std::chrono::milliseconds(20);
// What one thread writes often lies on cache lines of its own, away from what
// the others read: a line written by two cores costs each a miss per write.
constexpr std::size_t CacheLine = 64;

bool CallsRand(const TkvMathEvaluator& evaluator)
{
    const int rand = evaluator.Functions().IndexOf("Rand");
    const TEquations& equations = evaluator.Equations();
    for (int i = 0; i < equations.Count(); ++i) {
        for (const TInstruction* n = equations.Items(i)->First(); n; n = n->Next) {
            if (n->Kind == ikFunction && n->Index == rand)
                return true;
        }
    }
    return false;
}

// Where an evaluated chunk ended early: the step of its last point that failed.
enum class TFault : uint8_t { None, Colour, Position, Advance };

// A point with all its values, for a canvas that takes every call or for the
// observer; carrying on past faults, a point left out keeps the step that
// raised (its colour is known when that is the position).
struct TEvaluatedPoint {
    long double Counter;
    uint32_t Colour;
    TCurvePosition Position;
    TFault LeftOut = TFault::None;
};

// A point as an image takes it: its colour, its pixel, and where the pixels
// of the segment that ends there end in the chunk's list. The segment of a
// chunk's first point, which starts in the chunk before, and the long ones are
// left to the drawing, which draws them on the canvas.
struct TImagePoint {
    uint32_t Colour;
    int32_t PixelX;
    int32_t PixelY;
    uint32_t PixelsEnd;
    bool Left;
    TFault LeftOut; // carrying on past faults, the step that raised: no point, its colour known past Colour
};

// Whether the segment can light no pixel of the image: both its ends lie
// beyond the same edge.
bool Beside(const TImageCanvas& image, const TImagePoint& from, const TCurvePosition& to)
{
    const int32_t w = image.ClientWidth(), h = image.ClientHeight();
    return (from.PixelX < 0 && to.PixelX < 0) || (from.PixelX >= w && to.PixelX >= w) ||
           (from.PixelY < 0 && to.PixelY < 0) || (from.PixelY >= h && to.PixelY >= h);
}

bool Long(const TImagePoint& from, const TCurvePosition& to)
{
    const int64_t dx = std::llabs(int64_t(to.PixelX) - from.PixelX), dy = std::llabs(int64_t(to.PixelY) - from.PixelY);
    return std::max(dx, dy) > LongestLaidOutSegment;
}

// What the drawing takes of the points: every point's values, and for a
// plain image its segments' pixels, laid out by the evaluating threads.
struct TChunkForm {
    bool Points;
    TImageCanvas* Image;
};

struct alignas(CacheLine) TChunk {
    long double Start = 0; // the counter of its first point
    std::vector<TEvaluatedPoint> Points;
    std::vector<TImagePoint> ImagePoints;
    std::vector<uint32_t> Pixels; // offsets into the image, in drawing order
    int32_t Count = 0;            // points evaluated, a failing one included
    long double Next = 0;         // the counter after its last point
    TFault Fault = TFault::None;
    std::exception_ptr Error;
    std::exception_ptr FirstLeftOut; // the error of its first point left out
    bool Ready = false;
};

// The counter after count checked additions of the step, as the points
// advance it; a fault leaves its flags to the point that meets it.
long double Advanced(long double counter, int32_t count, long double step)
{
    for (int32_t i = 0; i < count; ++i) {
        counter = counter + step;
        Fpu::Settle(counter);
    }
    Fpu::ClearIfSet();
    return counter;
}

// Runs one step of a point; false when it raised, the error kept in the chunk
// with the step, for the drawing to raise where one thread raises it.
template <class TStep>
bool Succeeds(TChunk& chunk, TFault step, TStep run)
{
    try {
        run();
        return true;
    } catch (...) {
        chunk.Fault = step;
        chunk.Error = std::current_exception();
        return false;
    }
}

// One thread's twin of the model with its curve set up; its own cache lines.
struct alignas(CacheLine) TTwin {
    TTwin(const TkvMathEvaluator& evaluator, const TMathModel& model, int32_t width, int32_t height)
    {
        Model.CopyFrom(evaluator, model);
        Curve.emplace(Model.Evaluator, Model.Document, width, height);
    }
    TBoundModel Model;
    std::optional<TCurve> Curve;
};

// The chunks in flight between the evaluating threads and the drawing one.
class TChunkQueue {
public:
    TChunkQueue(int32_t points, int32_t threads, long double start, long double step, TChunkForm form,
                int32_t curve, bool carryOn)
        : FCurve(curve), FCarryOn(carryOn), FPoints(points), FChunkSize(std::clamp(points / (threads * ChunksPerThread), 1, LargestChunk)),
          FChunks((points + FChunkSize - 1) / FChunkSize), FStep(step), FForm(form),
          FSlots(static_cast<std::size_t>(threads * ChunksAheadPerThread)), FNextStart(start)
    {
    }

    int32_t Chunks() const { return FChunks; }
    bool Stopping() const { return FStop.load(std::memory_order_relaxed); }

    // An evaluating thread: its twin of the model set up, then the next chunk
    // in counter order while the drawing is near enough. A twin that cannot be
    // set up stops the run with its error.
    void Evaluate(const TkvMathEvaluator& evaluator, const TMathModel& model, int32_t width, int32_t height)
    {
        std::optional<TTwin> twin;
        try {
            twin.emplace(evaluator, model, width, height);
        } catch (...) {
            Fail(std::current_exception());
            return;
        }
        // The twin stops when the drawing no longer needs its points: after an
        // error, or when the drawing saw the run cancelled (it looks at least
        // every poll interval), so that no twin reads what the drawing writes.
        twin->Model.Evaluator.OnCancelQuery = [this] { return Stopping(); };
        for (;;) {
            int32_t count;
            long double start;
            TChunk* chunk;
            {
                std::unique_lock lock(FMutex);
                FWork.wait(lock, [this] { return Stopping() || FClaimed >= FChunks || FClaimed < FDrawn + Slots(); });
                if (Stopping() || FClaimed >= FChunks)
                    return;
                chunk = &Slot(FClaimed);
                count = std::min(FChunkSize, FPoints - FClaimed * FChunkSize);
                start = FNextStart;
                FNextStart = Advanced(start, count, FStep);
                ++FClaimed;
            }
            EvaluateChunk(*twin, *chunk, start, count);
            const std::lock_guard lock(FMutex);
            chunk->Ready = true;
            FDone.notify_one();
        }
    }

    // The drawing thread's wait for chunk number index; nullptr when the run
    // is cancelled meanwhile.
    TChunk* Await(int32_t index, const TPlotProgress* progress)
    {
        std::unique_lock lock(FMutex);
        TChunk& chunk = Slot(index);
        while (!chunk.Ready) {
            if (FSetUpError)
                std::rethrow_exception(FSetUpError);
            if (progress && progress->CancelRequested())
                return nullptr;
            FDone.wait_for(lock, CancelPollInterval);
        }
        return &chunk;
    }

    void Drawn(TChunk& chunk)
    {
        const std::lock_guard lock(FMutex);
        chunk.Ready = false;
        ++FDrawn;
        FWork.notify_all();
    }

    void Stop()
    {
        const std::lock_guard lock(FMutex);
        FStop = true;
        FWork.notify_all();
    }

private:
    void Fail(std::exception_ptr error)
    {
        const std::lock_guard lock(FMutex);
        if (!FSetUpError)
            FSetUpError = std::move(error);
        FStop = true;
        FWork.notify_all();
        FDone.notify_one();
    }

    int32_t Slots() const { return static_cast<int32_t>(FSlots.size()); }
    TChunk& Slot(int32_t index) { return FSlots[static_cast<std::size_t>(index % Slots())]; }

    // Points of one chunk until its end or its first error, which ends it.
    void EvaluateChunk(TTwin& twin, TChunk& chunk, long double counter, int32_t count)
    {
        TCurve& curve = *twin.Curve;
        TMathModel& document = twin.Model.Document;
        chunk.Start = counter;
        chunk.Points.clear();
        chunk.ImagePoints.clear();
        chunk.Pixels.clear();
        chunk.Count = 0;
        chunk.Fault = TFault::None;
        chunk.Error = nullptr;
        chunk.FirstLeftOut = nullptr;
        while (chunk.Count < count && !Stopping()) {
            document.Counter = counter;
            TEvaluatedPoint point{counter, 0, {}};
            ++chunk.Count;
            if (!Evaluated(chunk, point, TFault::Colour, [&] { point.Colour = curve.Colour(FCurve); }))
                return;
            const bool placed = point.LeftOut != TFault::None ||
                                Evaluated(chunk, point, TFault::Position, [&] { point.Position = curve.Position(FCurve); });
            Keep(chunk, point, placed);
            if (!placed || !Succeeds(chunk, TFault::Advance, [&] { counter = curve.NextCounter(counter); }))
                return;
        }
        chunk.Next = counter;
    }

    // Runs a step of a point's evaluation: false when it raised an error that
    // ends the run; carrying on past faults, the point is left out instead.
    template <class TStep>
    bool Evaluated(TChunk& chunk, TEvaluatedPoint& point, TFault step, TStep run)
    {
        if (!FCarryOn)
            return Succeeds(chunk, step, run);
        try {
            run();
        } catch (const EPlotError&) {
            point.LeftOut = step;
            if (!chunk.FirstLeftOut)
                chunk.FirstLeftOut = std::current_exception();
        }
        return true;
    }

    // A point kept in the chunk's form: for an image, with the pixels of the
    // segment that ends there when it is placed, the pen is down and the
    // segment is short.
    void Keep(TChunk& chunk, const TEvaluatedPoint& point, bool placed)
    {
        if (FForm.Points)
            chunk.Points.push_back(point);
        if (!FForm.Image)
            return;
        const TCurvePosition& p = point.Position;
        const bool first = chunk.ImagePoints.empty();
        const TFault leftOut = point.LeftOut;
        bool left = first;
        const TImageCanvas& image = *FForm.Image;
        if (placed && leftOut == TFault::None &&
            PenDown(first || chunk.ImagePoints.back().LeftOut != TFault::None, point.Colour) &&
            !Beside(image, chunk.ImagePoints.back(), p)) {
            const TImagePoint& before = chunk.ImagePoints.back();
            left = Long(before, p);
            if (!left)
                ForEachSegmentPixel(image.ClientWidth(), image.ClientHeight(), before.PixelX, before.PixelY, p.PixelX,
                                    p.PixelY, [&chunk](std::size_t offset) {
                                        chunk.Pixels.push_back(static_cast<uint32_t>(offset));
                                    });
        }
        chunk.ImagePoints.push_back(
            {point.Colour, p.PixelX, p.PixelY, static_cast<uint32_t>(chunk.Pixels.size()), left, leftOut});
    }

    const int32_t FCurve;
    const bool FCarryOn;
    const int32_t FPoints;
    const int32_t FChunkSize;
    const int32_t FChunks;
    const long double FStep;
    const TChunkForm FForm;
    std::vector<TChunk> FSlots; // chunk n in slot n modulo their number
    // Read by every twin at each evaluation, written once.
    alignas(CacheLine) std::atomic<bool> FStop{false};
    alignas(CacheLine) std::mutex FMutex;
    long double FNextStart;
    int32_t FClaimed = 0; // chunks handed to the evaluating threads
    int32_t FDrawn = 0;   // chunks drawn
    std::exception_ptr FSetUpError;
    std::condition_variable FWork;
    std::condition_variable FDone;
};

// Draws the evaluated points in counter order as one thread would have drawn
// them as it evaluated: on a plain image, the pixels laid out by the threads
// laid in and the other segments drawn here; on another canvas, every call.
// The canvas's pen and the document's Counter end as one thread leaves them.
class TChunkDrawing {
public:
    TChunkDrawing(TMathModel& model, TPlotPass pass, TCanvas& canvas, TPlotProgress* progress,
                  TPointObserver* observer, TPlotFaults* faults, TImageCanvas* image, long double step)
        : FModel(model), FPass(pass), FCanvas(canvas), FProgress(progress), FObserver(observer), FFaults(faults),
          FImage(image), FStep(step)
    {
    }

    // False when the run was cancelled before the chunk's end; an error the
    // chunk ended with is raised where one thread raised it.
    bool Draw(const TChunk& chunk)
    {
        for (int32_t i = 0; i < chunk.Count; ++i) {
            if (FProgress && FProgress->CancelRequested()) {
                PenAfter(chunk, i);
                FModel.Counter = CounterAt(chunk, i);
                return false;
            }
            const TFault fault = i + 1 == chunk.Count ? chunk.Fault : TFault::None;
            if (fault == TFault::Colour) {
                PenAfter(chunk, i);
                Raise(chunk, i);
            }
            if (LeftOut(chunk, i)) {
                LeaveOut(chunk, i);
            } else {
                SetPen(chunk, i, fault == TFault::Position);
                if (fault == TFault::Position)
                    Raise(chunk, i);
                DrawPoint(chunk, i);
            }
            if (fault == TFault::Advance) {
                PenAfter(chunk, i + 1);
                Raise(chunk, i);
            }
            ++FDrawn;
            if (FProgress)
                FProgress->Done.store(FPass.DoneBefore + FDrawn, std::memory_order_relaxed);
        }
        PenAfter(chunk, chunk.Count);
        FModel.Counter = chunk.Next;
        return true;
    }

private:
    bool LeftOut(const TChunk& chunk, int32_t i) const
    {
        return (FImage ? chunk.ImagePoints[Index(i)].LeftOut : chunk.Points[Index(i)].LeftOut) != TFault::None;
    }

    // A point left out, noted as one thread notes it (the first with its
    // error), the pen lifted; a canvas that takes every call has its pen set
    // where one thread set it before the position raised.
    void LeaveOut(const TChunk& chunk, int32_t i)
    {
        FPenLifted = true;
        if (!FImage && chunk.Points[Index(i)].LeftOut == TFault::Position)
            FCanvas.SetPenColor(static_cast<int32_t>(chunk.Points[Index(i)].Colour));
        if (FFaults->Count > 0) {
            ++FFaults->Count;
            return;
        }
        try {
            std::rethrow_exception(chunk.FirstLeftOut);
        } catch (const EPlotError& e) {
            FFaults->Note(e);
        }
    }

    // The pen's colour for point i: every point's on a canvas that takes every
    // call; on an image, only where this thread draws the segment or where the
    // point fails once its colour is known.
    void SetPen(const TChunk& chunk, int32_t i, bool failing)
    {
        if (!FImage) {
            FCanvas.SetPenColor(static_cast<int32_t>(chunk.Points[Index(i)].Colour));
            return;
        }
        const TImagePoint& p = chunk.ImagePoints[Index(i)];
        if (!p.Left && !failing)
            return;
        PenAfter(chunk, i);
        FImage->SetPenColor(static_cast<int32_t>(p.Colour));
    }

    void DrawPoint(const TChunk& chunk, int32_t i)
    {
        const bool penLifted = std::exchange(FPenLifted, false);
        if (!FImage) {
            const TEvaluatedPoint& p = chunk.Points[Index(i)];
            DrawCurvePoint(FCanvas, FObserver, FPass.Curve, FDrawn + 1, PenDown(penLifted, p.Colour), p.Counter,
                           p.Colour, p.Position);
            return;
        }
        const TImagePoint& p = chunk.ImagePoints[Index(i)];
        if (p.Left) {
            if (PenDown(penLifted, p.Colour))
                FImage->LineTo(p.PixelX, p.PixelY);
            else
                FImage->MoveTo(p.PixelX, p.PixelY);
        } else {
            const uint32_t pen = PenPixel(static_cast<int32_t>(p.Colour));
            uint32_t* pixels = FImage->Pixels();
            const uint32_t* offsets = chunk.Pixels.data();
            for (uint32_t k = chunk.ImagePoints[Index(i - 1)].PixelsEnd; k < p.PixelsEnd; ++k)
                pixels[offsets[k]] = pen;
        }
        if (FObserver) {
            const TEvaluatedPoint& q = chunk.Points[Index(i)];
            TellDrawnPoint(*FObserver, FPass.Curve, FDrawn + 1, PenDown(penLifted, q.Colour), q.Counter, q.Colour,
                           q.Position);
        }
    }

    // The image's pen where one thread leaves it with the chunk's first
    // count points drawn: at the last of them, in its colour. Points left out
    // move no pen, those whose position raised set its colour first; where
    // none of them did, the chunk before left it so.
    void PenAfter(const TChunk& chunk, int32_t count)
    {
        if (!FImage)
            return;
        int32_t placed = count - 1, coloured = count - 1;
        while (placed >= 0 && chunk.ImagePoints[Index(placed)].LeftOut != TFault::None)
            --placed;
        while (coloured >= 0 && chunk.ImagePoints[Index(coloured)].LeftOut == TFault::Colour)
            --coloured;
        if (coloured >= 0)
            FImage->SetPenColor(static_cast<int32_t>(chunk.ImagePoints[Index(coloured)].Colour));
        if (placed >= 0)
            FImage->MoveTo(chunk.ImagePoints[Index(placed)].PixelX, chunk.ImagePoints[Index(placed)].PixelY);
    }

    long double CounterAt(const TChunk& chunk, int32_t i) const { return Advanced(chunk.Start, i, FStep); }

    [[noreturn]] void Raise(const TChunk& chunk, int32_t i)
    {
        FModel.Counter = CounterAt(chunk, i);
        std::rethrow_exception(chunk.Error);
    }

    static std::size_t Index(int32_t i) { return static_cast<std::size_t>(i); }

    TMathModel& FModel;
    const TPlotPass FPass;
    TCanvas& FCanvas;
    TPlotProgress* FProgress;
    TPointObserver* FObserver;
    TPlotFaults* FFaults;
    TImageCanvas* FImage;
    long double FStep;
    int32_t FDrawn = 0;
    bool FPenLifted = true; // before the first point, and after a point left out
};

// The evaluating threads, however the drawing ends: told to stop, then joined.
struct TWorkers {
    explicit TWorkers(TChunkQueue& queue) : Queue(queue) {}
    ~TWorkers() { Queue.Stop(); }
    TWorkers(const TWorkers&) = delete;
    TWorkers& operator=(const TWorkers&) = delete;

    TChunkQueue& Queue;
    std::vector<std::jthread> Threads;
};

// The image whose pixels the threads may lay out: the canvas's plain image,
// when every pixel's offset fits the chunks' lists.
TImageCanvas* LaidOutImage(TCanvas& canvas)
{
    TImageCanvas* image = canvas.PlainImage();
    const auto pixels = static_cast<uint64_t>(canvas.ClientWidth()) * static_cast<uint64_t>(canvas.ClientHeight());
    return image && pixels <= std::numeric_limits<uint32_t>::max() ? image : nullptr;
}

} // namespace

int32_t MachineCores()
{
    return static_cast<int32_t>(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(MostPlotThreads)));
}

int32_t PlotThreads(int32_t threads, int32_t points) { return std::max(1, std::min(points / PointsPerPlotThread, threads)); }

bool PlotsOnThreads(const TkvMathEvaluator& evaluator, const TMathModel& model)
{
    return BoundAsTwin(evaluator, model) && !CallsRand(evaluator);
}

void DrawOnThreads(const TkvMathEvaluator& evaluator, const TCurve& curve, TPlotPass pass, TCanvas& canvas,
                   TPlotProgress* progress, TPointObserver* observer, int32_t threads, TPlotFaults* faults)
{
    TMathModel& model = curve.Model();
    TImageCanvas* image = LaidOutImage(canvas);
    TChunkQueue queue(model.CounterResolution(), threads, model.CounterStart, curve.Step(),
                      {observer != nullptr || image == nullptr, image}, pass.Curve, faults != nullptr);
    TChunkDrawing drawing(model, pass, canvas, progress, observer, faults, image, curve.Step());
    TWorkers workers(queue);
    const int32_t width = canvas.ClientWidth(), height = canvas.ClientHeight();
    // Every thread gets a chunk when there are at least as many points.
    for (int32_t i = 0; i < std::min(threads, queue.Chunks()); ++i)
        workers.Threads.emplace_back([&] { queue.Evaluate(evaluator, model, width, height); });
    for (int32_t i = 0; i < queue.Chunks(); ++i) {
        TChunk* chunk = queue.Await(i, progress);
        if (!chunk || !drawing.Draw(*chunk))
            return;
        queue.Drawn(*chunk);
    }
}

} // namespace kv
