// The equation editor with a 2,000-line model: a rebuild with its colouring
// against loading the same text, the way the document loads it (line by line
// through the editor's line list) and as one text; a rebuild without colouring
// (plain text) tells the engine's share. Each includes the repaint that
// follows. A rebuild of a chain of as many lines, each calling the one before,
// is what typing in a long dependent model costs after each pause. Runs on
// Qt's offscreen platform unless another one is asked for.
#include "kvMath/editor/EquationMemo.h"
#include "kvMath/kvMath.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace kv {

namespace {

constexpr int ModelLines = 2000;

// Lines of the usual kinds in turn: a variable expression with a remark, a
// function of two parameters, calls of both, a choice; names refer back.
std::vector<std::string> MixedModel()
{
    std::vector<std::string> lines;
    for (int i = 0; i < ModelLines; ++i) {
        const std::string n = std::to_string(i);
        switch (i % 4) {
        case 0: lines.push_back("x" + n + ": 0.5*Cos(C/" + n + ") + 1.5e-3j {part " + n + "}"); break;
        case 1: lines.push_back("f" + n + "(u;v): u*v - u"); break;
        case 2: lines.push_back("y" + n + ": f" + std::to_string(i - 1) + "(x" + std::to_string(i - 2) + "; 2.5) + Sin(C)"); break;
        default: lines.push_back("z" + n + ": If(C < " + n + "; y" + std::to_string(i - 1) + "; -1) {choose}"); break;
        }
    }
    return lines;
}

// a1: Sin(C*2)*0.001, a2: a1*0.999+Sin(C*2)*0.001, ...: each line calls the one before.
std::vector<std::string> ChainModel()
{
    std::vector<std::string> lines{"a1: Sin(C*2)*0.001"};
    for (int i = 2; i <= ModelLines; ++i)
        lines.push_back("a" + std::to_string(i) + ": a" + std::to_string(i - 1) + "*0.999+Sin(C*2)*0.001");
    return lines;
}

struct TEditorFixture {
    TkvMathEvaluator Evaluator;
    long double C = 0;
    TkvEquationMemo Memo;
    std::vector<std::string> Lines;
    QString Text;

    explicit TEditorFixture(std::vector<std::string> lines) : Lines(std::move(lines))
    {
        Evaluator.Variables().Add("C", &C, nullptr);
        Memo.SetkvMathEvaluator(&Evaluator);
        Memo.SetRefreshDelay(0); // only the measured calls rebuild
        Memo.resize(640, 480);
        Memo.show();
        for (const std::string& line : Lines)
            Text += QString::fromStdString(line) + '\n'; // the model is ASCII
        LoadLines();
    }

    void LoadLines()
    {
        Memo.Lines().Clear();
        for (const std::string& line : Lines)
            Memo.Lines().Add(line);
        QCoreApplication::processEvents();
    }

    void LoadText()
    {
        Memo.Editor()->setPlainText(Text);
        QCoreApplication::processEvents();
    }
};

void LoadLines(benchmark::State& state, TEditorFixture* fixture)
{
    for (auto _ : state)
        fixture->LoadLines();
}

void LoadText(benchmark::State& state, TEditorFixture* fixture)
{
    for (auto _ : state)
        fixture->LoadText();
}

void Rebuild(benchmark::State& state, TEditorFixture* fixture, bool plainText)
{
    TEditorFixture& f = *fixture;
    f.LoadText();
    f.Memo.SetPlainText(plainText);
    for (auto _ : state) {
        f.Memo.Rebuild();
        QCoreApplication::processEvents();
    }
    if (f.Memo.ErrorLine() != 0 || f.Evaluator.Equations().Count() != ModelLines)
        state.SkipWithError("the model did not build");
}

} // namespace

} // namespace kv

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kv::TEditorFixture fixture(kv::MixedModel());
    kv::TEditorFixture chain(kv::ChainModel());
    benchmark::RegisterBenchmark("editor/load_lines", kv::LoadLines, &fixture)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("editor/load_text", kv::LoadText, &fixture)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("editor/rebuild_plain", kv::Rebuild, &fixture, true)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("editor/rebuild_and_colour", kv::Rebuild, &fixture, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("editor/rebuild_chain", kv::Rebuild, &chain, false)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
