// Builds the input's lines as one model and evaluates every equation that
// built. KV_FUZZ_SYNTAX: the first seven bytes are the syntax characters.
#include "Lines.h"
#include "app/document/MathModel.h"
#include "app/document/BoundModel.h"
#include "kvMath/kvMath.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

namespace {

void Require(bool holds)
{
    if (!holds)
        std::abort();
}

void SetSyntax(TkvMathEvaluator& e, std::string_view& text)
{
    if (text.size() < 7)
        return;
    e.SetDecimalPoint(text[0]);
    e.SetImaginary(text[1]);
    e.SetOpenParentesis(text[2]);
    e.SetCloseParentesis(text[3]);
    e.SetSeparator(text[4]);
    e.SetOpenComment(text[5]);
    e.SetCloseComment(text[6]);
    text.remove_prefix(7);
}

// What every build leaves, whatever the text.
void CheckBuild(const TEquation& eq)
{
    const auto length = static_cast<int32_t>(eq.Text().size());
    Require(eq.Message() == StatusMessage(eq.Status()));
    if (eq.Status() == scOk) {
        Require(eq.Text().empty() || eq.CharClasses().size() == eq.Text().size());
        return;
    }
    Require(eq.Position() >= 1 && eq.Position() <= length + 1);
    Require(eq.CharClasses().size() <= eq.Text().size());
}

} // namespace

// The fuzzer's entry point: C linkage, so its name stands unmangled in the namespace.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    TStringList lines;
    TBoundModel model;
    model.Document.Model = &lines;
    model.Document.SetDesignDefaults();
    TkvMathEvaluator& evaluator = model.Evaluator;
#ifdef KV_FUZZ_SYNTAX
    SetSyntax(evaluator, text);
#endif
    evaluator.OnShowMessage = [](TEquation*, const std::string&) {};
    long budget = 20000; // call boundaries and long runs: expensive models end instead of timing out
    evaluator.OnCancelQuery = [&budget] { return --budget < 0; };

    for (const std::string& line : Lines(text)) {
        TEquation* eq = evaluator.Equations().Add(line);
        eq->Build();
        CheckBuild(*eq);
    }
    for (int i = 0; i < evaluator.Equations().Count(); ++i) {
        TEquation& eq = *evaluator.Equations().Items(i);
        if (eq.Status() != scOk)
            continue;
        try {
            eq.Evaluate();
        } catch (const Exception&) {
            // faults, refused complex arguments, cycles and the spent budget are results here
        }
    }
    return 0;
}

} // namespace kv
