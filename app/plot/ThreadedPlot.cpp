#include "app/plot/ThreadedPlot.h"

#include "app/document/BoundModel.h"
#include "app/plot/Canvas.h"
#include "app/plot/Curve.h"
#include "app/plot/CurveDrawing.h"
#include "app/plot/PlotProgress.h"
#include "kvMath/fpu/FloatingPoint.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kv {

namespace {

// Points per chunk: enough for the handing over to cost nothing, few enough
// that every thread gets several chunks of a short plot.
constexpr int32_t LargestChunk = 4096;
constexpr int32_t ChunksPerThread = 8;
// Chunks evaluated ahead of the drawing, per thread: what bounds the memory.
constexpr int32_t ChunksAheadPerThread = 4;
// How often the drawing, waiting for a chunk, looks whether the run was cancelled.
constexpr auto CancelPollInterval = std::chrono::milliseconds(20);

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

struct TEvaluatedPoint {
    long double Counter;
    uint32_t Colour;
    TCurvePosition Position;
};

struct TChunk {
    std::vector<TEvaluatedPoint> Points;
    long double Next = 0; // the counter after its last point
    TFault Fault = TFault::None;
    std::exception_ptr Error;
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

// One thread's twin of the model with its curve set up.
struct TTwin {
    TTwin(const TkvMathEvaluator& evaluator, const TMathModel& model, const TCanvas& canvas)
    {
        Model.CopyFrom(evaluator, model);
        Curve.emplace(Model.Evaluator, Model.Document, canvas.ClientWidth(), canvas.ClientHeight());
    }
    TBoundModel Model;
    std::optional<TCurve> Curve;
};

// The chunks in flight between the evaluating threads and the drawing one.
class TChunkQueue {
public:
    TChunkQueue(int32_t points, int32_t threads, long double start, long double step)
        : FPoints(points), FChunkSize(std::clamp(points / (threads * ChunksPerThread), 1, LargestChunk)),
          FChunks((points + FChunkSize - 1) / FChunkSize), FSlots(static_cast<std::size_t>(threads * ChunksAheadPerThread)),
          FStep(step), FNextStart(start)
    {
    }

    int32_t Chunks() const { return FChunks; }
    bool Stopping() const { return FStop.load(std::memory_order_relaxed); }

    // An evaluating thread's loop: the next chunk in counter order, while the
    // drawing is near enough.
    void Evaluate(TTwin& twin)
    {
        for (;;) {
            int32_t first, count;
            long double start;
            TChunk* chunk;
            {
                std::unique_lock lock(FMutex);
                FWork.wait(lock, [this] { return Stopping() || FClaimed >= FChunks || FClaimed < FDrawn + Slots(); });
                if (Stopping() || FClaimed >= FChunks)
                    return;
                chunk = &Slot(FClaimed);
                first = FClaimed * FChunkSize;
                count = std::min(FChunkSize, FPoints - first);
                start = FNextStart;
                FNextStart = Advanced(start, count, FStep);
                ++FClaimed;
            }
            EvaluateChunk(twin, *chunk, start, count);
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
            if (progress && progress->CancelRequested())
                return nullptr;
            FDone.wait_for(lock, CancelPollInterval);
        }
        return &chunk;
    }

    void Drawn(TChunk& chunk)
    {
        const std::lock_guard lock(FMutex);
        chunk.Points.clear();
        chunk.Fault = TFault::None;
        chunk.Error = nullptr;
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
    int32_t Slots() const { return static_cast<int32_t>(FSlots.size()); }
    TChunk& Slot(int32_t index) { return FSlots[static_cast<std::size_t>(index % Slots())]; }

    // Points of one chunk until its end or its first error, which ends it.
    void EvaluateChunk(TTwin& twin, TChunk& chunk, long double counter, int32_t count)
    {
        TCurve& curve = *twin.Curve;
        TMathModel& document = twin.Model.Document;
        for (int32_t i = 0; i < count && !Stopping(); ++i) {
            document.Counter = counter;
            TEvaluatedPoint& point = chunk.Points.emplace_back(TEvaluatedPoint{counter, 0, {}});
            chunk.Fault = TFault::Colour;
            try {
                point.Colour = curve.Colour();
                chunk.Fault = TFault::Position;
                point.Position = curve.Position();
                chunk.Fault = TFault::Advance;
                counter = curve.NextCounter(counter);
            } catch (...) {
                chunk.Error = std::current_exception();
                return;
            }
            chunk.Fault = TFault::None;
        }
        chunk.Next = counter;
    }

    const int32_t FPoints;
    const int32_t FChunkSize;
    const int32_t FChunks;
    std::vector<TChunk> FSlots; // chunk n in slot n modulo their number
    const long double FStep;
    long double FNextStart;
    int32_t FClaimed = 0; // chunks handed to the evaluating threads
    int32_t FDrawn = 0;   // chunks drawn
    std::atomic<bool> FStop{false};
    std::mutex FMutex;
    std::condition_variable FWork;
    std::condition_variable FDone;
};

// Draws the evaluated points in counter order as one thread would have drawn
// them as it evaluated; the document's Counter follows.
class TChunkDrawing {
public:
    TChunkDrawing(TMathModel& model, TCanvas& canvas, TPlotProgress* progress, TPointObserver* observer)
        : FModel(model), FCanvas(canvas), FProgress(progress), FObserver(observer)
    {
    }

    // False when the run was cancelled before the chunk's end; an error the
    // chunk ended with is raised where one thread raised it.
    bool Draw(const TChunk& chunk)
    {
        for (std::size_t i = 0; i < chunk.Points.size(); ++i) {
            const TEvaluatedPoint& point = chunk.Points[i];
            FModel.Counter = point.Counter;
            if (FProgress && FProgress->CancelRequested())
                return false;
            const bool last = i + 1 == chunk.Points.size();
            RaiseAt(chunk, last, TFault::Colour);
            FCanvas.SetPenColor(static_cast<int32_t>(point.Colour));
            RaiseAt(chunk, last, TFault::Position);
            DrawCurvePoint(FCanvas, FObserver, FDrawn, point.Counter, point.Colour, point.Position);
            RaiseAt(chunk, last, TFault::Advance);
            ++FDrawn;
            if (FProgress)
                FProgress->Done.store(FDrawn, std::memory_order_relaxed);
        }
        FModel.Counter = chunk.Next;
        return true;
    }

private:
    static void RaiseAt(const TChunk& chunk, bool last, TFault step)
    {
        if (last && chunk.Fault == step)
            std::rethrow_exception(chunk.Error);
    }

    TMathModel& FModel;
    TCanvas& FCanvas;
    TPlotProgress* FProgress;
    TPointObserver* FObserver;
    int32_t FDrawn = 0;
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

std::vector<std::unique_ptr<TTwin>> Twins(const TkvMathEvaluator& evaluator, const TMathModel& model,
                                          const TCanvas& canvas, int32_t count)
{
    std::vector<std::unique_ptr<TTwin>> twins;
    for (int32_t i = 0; i < count; ++i)
        twins.push_back(std::make_unique<TTwin>(evaluator, model, canvas));
    return twins;
}

} // namespace

int32_t MachineCores()
{
    return static_cast<int32_t>(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(MostPlotThreads)));
}

bool PlotsOnThreads(const TkvMathEvaluator& evaluator, const TMathModel& model)
{
    return BoundAsTwin(evaluator, model) && !CallsRand(evaluator);
}

void DrawOnThreads(const TkvMathEvaluator& evaluator, TMathModel& model, TCanvas& canvas, TPlotProgress* progress,
                   TPointObserver* observer, int32_t threads)
{
    // Every thread gets a chunk when there are at least as many points.
    const auto twins = Twins(evaluator, model, canvas, std::min(threads, model.CounterResolution()));
    TChunkQueue queue(model.CounterResolution(), threads, model.CounterStart, twins.front()->Curve->Step());
    TChunkDrawing drawing(model, canvas, progress, observer);
    // Each twin asks what the drawing's thread asks between points, and stops
    // when the drawing no longer needs its points.
    for (const auto& twin : twins)
        twin->Model.Evaluator.OnCancelQuery = [&queue, progress] {
            return queue.Stopping() || (progress && progress->CancelRequested());
        };
    TWorkers workers(queue);
    for (const auto& twin : twins)
        workers.Threads.emplace_back([&queue, &twin] { queue.Evaluate(*twin); });
    for (int32_t i = 0; i < queue.Chunks(); ++i) {
        TChunk* chunk = queue.Await(i, progress);
        if (!chunk || !drawing.Draw(*chunk))
            return;
        queue.Drawn(*chunk);
    }
}

} // namespace kv
