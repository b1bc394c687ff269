// Routines the host registers may have effects: each routine node runs at most
// once per evaluation, and none runs after the step that faulted.
#include "ModelFixture.h"
#include "kvMath/vm/Listing.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace kv {

namespace {

int Calls = 0;

TComplex Count1(TComplex z)
{
    ++Calls;
    return z;
}

TComplex Count2(TComplex a, TComplex)
{
    ++Calls;
    return a;
}

TComplex CountOperator(TComplex a, TComplex b)
{
    ++Calls;
    return Complex(a.Real + b.Real, 0.0L);
}

// The two forms a host registers a function in: a pointer, or a routine
// with state.
enum class TForm { Pointer, Routine };

std::string FormName(TForm form) { return form == TForm::Pointer ? "pointer" : "routine"; }
void PrintTo(TForm form, std::ostream* os) { *os << FormName(form); }

// A model with the host's counting routines: the functions Cnt(u) and
// Cnt2(u;v), which return u, in the form asked for, and the word operator
// "cnt", which adds the real parts. A routine counts in its own state, a
// pointer in Calls.
class THostModel : public TModel {
public:
    explicit THostModel(TForm form = TForm::Pointer)
    {
        if (form == TForm::Pointer) {
            Evaluator.Functions().Add("Cnt", 1, Count1);
            Evaluator.Functions().Add("Cnt2", 2, Count2);
        } else {
            const TFunctionRoutine first = [this](std::span<const TComplex> args) {
                ++RoutineCalls;
                return args[0];
            };
            Evaluator.Functions().Add("Cnt", 1, first);
            Evaluator.Functions().Add("Cnt2", 2, first);
        }
        Evaluator.Operators().Add("cnt", 2, CountOperator);
        Calls = 0;
    }

    int CallsMade() const { return Calls + RoutineCalls; }

private:
    int RoutineCalls = 0;
};

struct TCallCase {
    std::vector<const char*> lines; // the last one is evaluated
    const char* error;              // nullptr: the evaluation succeeds
    int calls;
};

void PrintTo(const TCallCase& c, std::ostream* os) { *os << '"' << c.lines.back() << '"'; }

class HostCalls : public ::testing::TestWithParam<std::tuple<TCallCase, TForm>> {};

TEST_P(HostCalls, RunOncePerNodeAndNeverAfterTheFault)
{
    const auto& [c, form] = GetParam();
    THostModel m(form);
    for (const char* line : c.lines)
        ASSERT_EQ(m.Add(line).Status(), scOk) << line;
    EXPECT_EQ(ErrorOf(m.Last()), c.error ? c.error : "no error");
    EXPECT_EQ(m.CallsMade(), c.calls);
}

const char* const Invalid = "Invalid floating point operation";
const char* const NotReal = "Number must be real";

const TCallCase CallCases[] = {
    {{"a: Cnt(1) + Cnt(2)"}, nullptr, 2},
    {{"a: Cnt(1) + 1/0"}, Invalid, 1},
    {{"a: 1/0 + Cnt(1)"}, Invalid, 0},
    {{"a: Cnt2(1;2) * (0/0) + Cnt2(3;4)"}, Invalid, 1},
    {{"a: (2 cnt 3) + 1/0"}, Invalid, 1},
    {{"a: 1/0 + (2 cnt 3)"}, Invalid, 0},
    {{"a: (Cnt(1j) > 0) + Cnt(1)"}, NotReal, 1},
    {{"a: Exp(20000) + Cnt(1j) > 0"}, "Floating point overflow", 0},
    // through an inlined equation, and through one that is called
    {{"f(u): Cnt(u)", "a: f(1) + 1/0"}, Invalid, 1},
    {{"f(u): Cnt(u)", "g(u): f(u) * 2", "a: g(1) + 1/0"}, Invalid, 1},
    {{"f(u): Cnt(u)", "g(u): f(u) * 2", "a: 1/0 + g(1)"}, Invalid, 0},
    {{"f(u): u / 0", "a: Cnt(1) + f(0)"}, Invalid, 1},
    // an equation without parameters that calls one is computed at every call
    {{"h: Cnt(1)", "g: h*1", "a: g + g"}, nullptr, 2},
    {{"h: Cnt(1)", "s: h*1", "a: s + s + s"}, nullptr, 3},
};

INSTANTIATE_TEST_SUITE_P(HostRoutine, HostCalls,
                         ::testing::Combine(::testing::ValuesIn(CallCases),
                                            ::testing::Values(TForm::Pointer, TForm::Routine)),
                         [](const auto& info) {
                             return FormName(std::get<1>(info.param)) + "_" + std::to_string(info.index);
                         });

TEST(HostRoutine, FirstCleanEvaluationAfterAFaultCallsOnce)
{
    THostModel m;
    TEquation& fault = m.Add("a: 1/0");
    TEquation& count = m.Add("b: Cnt(1) + 1");
    EXPECT_THROW(fault.Evaluate(), EInvalidOp);
    EXPECT_EQ(count.EvaluateReal(), 2.0L);
    EXPECT_EQ(Calls, 1);
}

TEST(HostRoutine, FlagsLeftSetByTheHostDoNotRepeatACall)
{
    THostModel m;
    TEquation& count = m.Add("b: Cnt(1) + 1");
    volatile long double huge = 1e4000L;
    volatile double narrowed = static_cast<double>(huge); // the host's own overflow
    (void)narrowed;
    EXPECT_EQ(count.EvaluateReal(), 2.0L);
    EXPECT_EQ(Calls, 1);
}

// A routine reads the host's data it refers to as each evaluation runs: it is
// never taken from an earlier one.
TEST(HostRoutine, RoutineReadsTheHostDataItRefersTo)
{
    TModel m;
    long double scale = 2.0L;
    m.Evaluator.Functions().Add("Scaled", 1, [&scale](std::span<const TComplex> args) {
        return Complex(args[0].Real * scale, args[0].Imag * scale);
    });
    m.Add("s: Scaled(3)");
    TEquation& twice = m.Add("a: s + s");
    EXPECT_EQ(twice.EvaluateReal(), 12.0L);
    scale = 5.0L;
    EXPECT_EQ(twice.EvaluateReal(), 30.0L);
}

// A routine of every arity the machine calls gets exactly its arguments, in
// order. One of arity 0 registers, but no text calls it, as for a pointer.
TEST(HostRoutine, RoutineOfEveryArityGetsItsArguments)
{
    TModel m;
    for (int32_t arity = 0; arity <= MaxFunctionArity; ++arity)
        m.Evaluator.Functions().Add("F" + std::to_string(arity), arity, [](std::span<const TComplex> args) {
            TComplex weighted = Complex(0.0L, static_cast<long double>(args.size()));
            for (std::size_t k = 0; k < args.size(); ++k)
                weighted.Real += static_cast<long double>(k + 1) * args[k].Real;
            return weighted;
        });
    const struct {
        const char* line;
        int32_t status;
        long double weighted; // the sum of (k + 1) * argument k
        long double arity;
    } cases[] = {
        {"a: F0()", scEmptyBlock, 0, 0},
        {"a: F1(2)", scOk, 2, 1},
        {"a: F2(1;2)", scOk, 5, 2},
        {"a: F3(1;2;3)", scOk, 14, 3},
        {"a: F4(1;2;3;x)", scOk, 34, 4},
    };
    m.X = 5.0L;
    for (const auto& c : cases) {
        TEquation& eq = m.Add(c.line);
        ASSERT_EQ(eq.Status(), c.status) << c.line;
        if (c.status != scOk)
            continue;
        const TComplex value = eq.Evaluate();
        EXPECT_EQ(value.Real, c.weighted) << c.line;
        EXPECT_EQ(value.Imag, c.arity) << c.line;
    }
}

TComplex Refuse(TComplex) { throw Exception("The host refuses"); }

// What a routine throws ends the evaluation with its message, as for a
// pointer; the machine is free again afterwards.
TEST(HostRoutine, ErrorOfEitherFormEndsTheEvaluation)
{
    for (const TForm form : {TForm::Pointer, TForm::Routine}) {
        TModel m;
        if (form == TForm::Pointer)
            m.Evaluator.Functions().Add("No", 1, Refuse);
        else
            m.Evaluator.Functions().Add("No", 1, [](std::span<const TComplex> args) { return Refuse(args[0]); });
        TEquation& refused = m.Add("a: No(1) + 1");
        EXPECT_EQ(ErrorOf(refused), "The host refuses") << FormName(form);
        EXPECT_FALSE(m.Evaluator.Evaluating()) << FormName(form);
        EXPECT_EQ(m.Add("b: 2").EvaluateReal(), 2.0L) << FormName(form);
    }
}

// The host's own exceptions, of any type, leave Build and Evaluate as they
// were thrown: a routine's in either form, and the hooks' (the label hook's
// from Build, the cancellation and message hooks' from Evaluate).
TEST(HostRoutine, HostExceptionsLeaveUnchanged)
{
    struct THostError {
        int Code;
    };
    const auto expectHostError = [](auto&& run, const char* what) {
        try {
            run();
            ADD_FAILURE() << what << ": nothing was thrown";
        } catch (const THostError& e) {
            EXPECT_EQ(e.Code, 42) << what;
        } catch (...) {
            ADD_FAILURE() << what << ": another exception";
        }
    };
    {
        TModel m;
        m.Evaluator.Functions().Add("Pointer", 1, +[](TComplex) -> TComplex { throw THostError{42}; });
        m.Evaluator.Functions().Add("State", 1, [](std::span<const TComplex>) -> TComplex { throw THostError{42}; });
        TEquation& pointer = m.Add("a: Pointer(x) + 1");
        TEquation& state = m.Add("b: 1/x + State(1)");
        m.X = 1;
        expectHostError([&] { pointer.Evaluate(); }, "a pointer routine");
        expectHostError([&] { state.Evaluate(); }, "a routine with state");
        expectHostError([&] { TExpression(m.Evaluator, "State(2)").Evaluate(); }, "an expression's routine");
        EXPECT_FALSE(m.Evaluator.Evaluating());
    }
    {
        TModel m{"bad: 1", "a: bad + 1"};
        m.Evaluator.OnAcceptLabel = [](TEquation*, const std::string&, TLabelType, int32_t&) { throw THostError{42}; };
        expectHostError([&] { m.Last().Build(); }, "the label hook");
        m.Evaluator.OnAcceptLabel = nullptr;
        m.Last().Build();
        m.Evaluator.OnCancelQuery = [] () -> bool { throw THostError{42}; };
        expectHostError([&] { m.Last().Evaluate(); }, "the cancellation hook");
        m.Evaluator.OnCancelQuery = nullptr;
        m.Evaluator.SetOpenComment(' ');
        m.Evaluator.Equations().Items(0)->Build();
        m.Evaluator.OnShowMessage = [](TEquation*, const std::string&) { throw THostError{42}; };
        expectHostError([&] { m.Last().Evaluate(); }, "the message hook");
        EXPECT_FALSE(m.Evaluator.Evaluating());
    }
}

// A function removed after the model was built is refused, in either form.
TEST(HostRoutine, FunctionRemovedAfterBuildIsRefused)
{
    std::string messages[2];
    for (const TForm form : {TForm::Pointer, TForm::Routine}) {
        THostModel m(form);
        TEquation& eq = m.Add("a: Cnt(1) + 1");
        EXPECT_EQ(eq.EvaluateReal(), 2.0L) << FormName(form);
        delete m.Evaluator.Functions().Items(m.Evaluator.Functions().IndexOf("Cnt"));
        EXPECT_THROW(eq.Evaluate(), EkvMathEvaluatorError) << FormName(form);
        messages[static_cast<int>(form)] = ErrorOf(eq);
        EXPECT_EQ(m.CallsMade(), 1) << FormName(form);
    }
    EXPECT_EQ(messages[0], messages[1]);
}

// A routine that removes its own function ends the evaluation as any change
// of the model does; its state stays its own until it returns.
TEST(HostRoutine, RoutineThatRemovesItsOwnFunctionKeepsItsStateUntilItReturns)
{
    TModel m;
    long double seen = 0.0L;
    m.Evaluator.Functions().Add("Once", 1, [&m, &seen, state = std::vector<long double>{7.0L}](std::span<const TComplex> args) {
        delete m.Evaluator.Functions().Items(m.Evaluator.Functions().IndexOf("Once"));
        seen = state[0];
        return args[0];
    });
    TEquation& eq = m.Add("a: Once(1) * 2");
    EXPECT_EQ(ErrorOf(eq), "The model changed during its evaluation");
    EXPECT_EQ(seen, 7.0L);
    EXPECT_FALSE(m.Evaluator.Evaluating());
}

// The step listing names a routine as it names a pointer; neither form gets a
// real program, which would run without the checks a host's routine needs.
TEST(HostRoutine, ListingNamesTheRoutine)
{
    const struct {
        TForm form;
        const char* steps;
    } cases[] = {
        {TForm::Pointer, "CallOperand1 Cnt 2\nAddOperand 1"},
        {TForm::Routine, "Push 2\nCallRoutine Cnt\nAddOperand 1"},
    };
    for (const auto& c : cases) {
        THostModel m(c.form);
        TEquation& eq = m.Add("a: Cnt(2) + 1");
        EXPECT_EQ(StepListing(eq), c.steps) << FormName(c.form);
        EXPECT_EQ(RealStepListing(eq), "") << FormName(c.form);
    }
}

} // namespace

} // namespace kv
