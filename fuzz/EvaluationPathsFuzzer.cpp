// Builds the input's lines as one model and evaluates every equation that
// built through each evaluation path of the machine: with real programs (as
// machine code where it is generated, and interpreted) and cached calls, with
// either, with neither (the complex programs alone, the reference), the
// complex programs as machine code, and nested in a routine of the host's (a
// checked run). All must
// agree bit for bit: the value's two parts, the message of the error, the
// messages shown, and the parameters a successful evaluation left bound.
//
// Random text seldom makes a chain of calls, and what a called equation's
// value carries into its caller (the sign of a zero imaginary part, taken by
// a product or a quotient whose value is zero) makes no new coverage for the
// fuzzer to follow. So the last equation without parameters that built is
// also called two calls deep (its first caller inlines it, the second calls
// that one) by a product and a quotient with x, which +0 and -0 make zero.
#include "Lines.h"
#include "kvMath/builtins/Random.h"
#include "kvMath/evaluator/EvaluatorContext.h"
#include "kvMath/kvMath.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

namespace {

// What one evaluation gives.
struct TObserved {
    std::string Error; // empty for a value
    TComplex Value{};
    std::string Shown;
    std::vector<TComplex> Parameters; // every equation's, after it

    bool operator==(const TObserved& o) const
    {
        if (Error != o.Error || Shown != o.Shown || !Same(Value, o.Value))
            return false;
        // After an error the parameters are as far as the run that found it bound them.
        return !Error.empty() || std::equal(Parameters.begin(), Parameters.end(), o.Parameters.begin(),
                                            o.Parameters.end(), Same);
    }
    static bool Same(const TComplex& a, const TComplex& b)
    {
        return std::memcmp(&a.Real, &b.Real, 10) == 0 && std::memcmp(&a.Imag, &b.Imag, 10) == 0;
    }
};

const char* const Cancelled = "The evaluation was cancelled";
constexpr uint32_t RandomStart = 12345; // Rand's state as every evaluation starts
constexpr long Budget = 3000;           // questions to the cancellation hook per evaluation

class TDifferential {
public:
    TDifferential()
    {
        FEvaluator.Variables().Add("x", &FX, nullptr);
        FEvaluator.Variables().Add("y", &FY, nullptr);
        FEvaluator.Variables().Add("w", &FW[0], &FW[1]);
        FEvaluator.Functions().Add("Nest", 1, Nest);
        // A routine with state: u plus the number of its calls before this one
        // in the evaluation, so that every path must call it as often, in order.
        FEvaluator.Functions().Add("Tally", 1, [this](std::span<const TComplex> args) {
            return Complex(args[0].Real + static_cast<long double>(FTallied++), args[0].Imag);
        });
        FEvaluator.OnShowMessage = [this](TEquation*, const std::string& message) { FShown += message + "|"; };
        FEvaluator.OnCancelQuery = [this] { return --FBudget < 0; };
        Self = this;
    }

    void Run(std::string_view text)
    {
        for (const std::string& line : Lines(text))
            FEvaluator.Equations().Add(line)->Build();
        const int32_t lines = FEvaluator.Equations().Count();
        std::vector<TEquation*> tested;
        for (int32_t i = 0; i < lines; ++i) {
            if (FEvaluator.Equations().Items(i)->Status() == scOk)
                tested.push_back(FEvaluator.Equations().Items(i));
        }
        AddCallers(tested);
        TEquation* outer = FEvaluator.Equations().Add("nest_outer: Nest(0)");
        outer->Build();
        for (TEquation* equation : tested) {
            for (const long double x :
                 {0.75L, 0.0L, -0.0L, -2.5L, 3.0e9L, std::numeric_limits<long double>::infinity()}) {
                FX = x;
                FY = -x / 3;
                FW[0] = 1 - x;
                FW[1] = x < 0 ? -0.0L : 0.0L;
                Compare(*equation, *outer);
            }
        }
    }

private:
    // The callers of the last equation without parameters that built, which
    // are tested too.
    void AddCallers(std::vector<TEquation*>& tested)
    {
        const auto callee = std::find_if(tested.rbegin(), tested.rend(), [](TEquation* e) {
            return e->Locals().Count() == 0 && !e->Name().empty();
        });
        if (callee == tested.rend())
            return;
        const std::string name = (*callee)->Name();
        FEvaluator.Equations().Add("call_once: " + name)->Build();
        FEvaluator.Equations().Add("call_twice: call_once")->Build();
        for (const char* caller : {"called_product: call_twice*x", "called_quotient: x/call_twice"}) {
            TEquation* equation = FEvaluator.Equations().Add(caller);
            if (equation->Build())
                tested.push_back(equation);
        }
    }

    void Compare(TEquation& equation, TEquation& outer)
    {
        SetEvaluationPaths(FEvaluator, 0);
        const TObserved reference = Observe(equation);
        if (reference.Error == Cancelled)
            return; // the budget is spent differently by different paths
        // Without real programs, machine code runs every complex program.
        const uint8_t paths[] = {AllEvaluationPaths, AllEvaluationPaths & ~epGeneratedCode,
                                 epRealPrograms | epGeneratedCode, epRealPrograms, epCachedCalls,
                                 epCachedCalls | epGeneratedCode, epGeneratedCode};
        for (const uint8_t p : paths) {
            SetEvaluationPaths(FEvaluator, p);
            Check(equation, reference, Observe(equation), "paths " + std::to_string(p));
            // Code that computes called equations in place is made after the
            // first evaluation since the change, which links them.
            if (p & epGeneratedCode)
                Check(equation, reference, Observe(equation), "paths " + std::to_string(p) + ", again");
        }
        FNested = &equation;
        Observe(outer);
        Check(equation, reference, FNestedObserved, "nested");
    }

    void Check(TEquation& equation, const TObserved& reference, const TObserved& observed, const std::string& path)
    {
        if (observed.Error == Cancelled || observed == reference)
            return;
        std::fprintf(stderr, "%s differs from the complex programs at x = %Lg: %s\n", path.c_str(), FX,
                     equation.Text().c_str());
        Print("complex programs", reference);
        Print(path.c_str(), observed);
        std::abort();
    }

    static void Print(const char* what, const TObserved& o)
    {
        std::fprintf(stderr, "  %s: error \"%s\", value (%.21Lg, %.21Lg), shown \"%s\"\n", what, o.Error.c_str(),
                     o.Value.Real, o.Value.Imag, o.Shown.c_str());
        for (const TComplex& p : o.Parameters)
            std::fprintf(stderr, "    parameter (%.21Lg, %.21Lg)\n", p.Real, p.Imag);
    }

    TObserved Observe(TEquation& equation)
    {
        TObserved observed;
        FShown.clear();
        FBudget = Budget;
        FTallied = 0;
        RandomState().store(RandomStart);
        Evaluate(equation, observed);
        return observed;
    }

    void Evaluate(TEquation& equation, TObserved& observed)
    {
        try {
            observed.Value = equation.Evaluate();
        } catch (const Exception& e) {
            observed.Error = e.Message();
        }
        observed.Shown = FShown;
        for (int32_t i = 0; i < FEvaluator.Equations().Count(); ++i) {
            const TConstants& locals = FEvaluator.Equations().Items(i)->Locals();
            for (int32_t k = 0; k < locals.Count(); ++k)
                observed.Parameters.push_back(locals.Items(k)->Value());
        }
    }

    // The routine of the host's that evaluates the equation under test,
    // nested in the checked run of the one that calls it.
    static TComplex Nest(TComplex)
    {
        TDifferential& self = *Self;
        if (!self.FNested)
            return Complex(0.0L, 0.0L);
        const std::string shown = self.FShown;
        self.FShown.clear();
        self.FNestedObserved = TObserved{};
        self.Evaluate(*self.FNested, self.FNestedObserved);
        self.FShown = shown;
        return Complex(0.0L, 0.0L);
    }

    static inline TDifferential* Self = nullptr;
    long double FX = 0, FY = 0;
    long double FW[2] = {};
    TkvMathEvaluator FEvaluator;
    std::string FShown;
    long FBudget = Budget;
    long FTallied = 0; // Tally's calls in this evaluation
    TEquation* FNested = nullptr;
    TObserved FNestedObserved;
};

} // namespace

// The fuzzer's entry point: C linkage, so its name stands unmangled in the namespace.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    TDifferential differential;
    differential.Run(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

} // namespace kv
