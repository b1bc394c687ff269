// A host changes the model between or during evaluations: linked code never
// outlives what it was made from, and Build reports instead of raising.
#include "ModelFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kv {

namespace {

const char* const Stale = "The model changed after this equation was built; build it again";
const char* const ChangedDuring = "The model changed during its evaluation";

TEquation& Equation(TModel& m, int index) { return *m.Evaluator.Equations().Items(index); }

// The callee holds no parameters and an empty list after Clear: the call is
// a parameterless equation's (0, 0), whatever the caller had inlined.
TEST(ModelChange, CallerOfAClearedCalleeSeesWhatTheCalleeHoldsNow)
{
    TModel m{"f(p): p*2", "g: f(21)"};
    EXPECT_EQ(m.Last().EvaluateReal(), 42.0L);
    Equation(m, 0).Clear();
    const TComplex v = m.Last().Evaluate();
    EXPECT_EQ(v.Real, 0.0L);
    EXPECT_EQ(v.Imag, 0.0L);
}

TEST(ModelChange, ClearedEquationOfAParameterlessCalleeIsSeenToo)
{
    TModel m{"k: 2", "a: k*3"};
    EXPECT_EQ(m.Last().EvaluateReal(), 6.0L);
    Equation(m, 0).Clear();
    EXPECT_EQ(m.Last().EvaluateReal(), 0.0L);
}

TEST(ModelChange, DeletedParameterIsRefusedNotRead)
{
    TModel m{"f(p): p*2", "g: f(21)"};
    TEquation& f = Equation(m, 0);
    const TComplex three[] = {{3, 0}};
    EXPECT_EQ(f.Evaluate(three).Real, 6.0L);
    EXPECT_EQ(m.Last().EvaluateReal(), 42.0L);
    delete f.Locals().Items(0);
    EXPECT_EQ(ErrorOf(f), Stale);
    EXPECT_EQ(ErrorOf(m.Last()), Stale);
    f.Build(); // the parameter is back
    EXPECT_EQ(m.Last().EvaluateReal(), 42.0L);
}

TEST(ModelChange, BuildOfACallerWhoseCalleeLostARegistryItemReportsAtEvaluation)
{
    TModel m;
    TConstant* c = m.Evaluator.Constants().Add("c", 3, 0);
    m.Add("f: c*2");
    m.Add("h(u): u*c");
    delete c;
    TEquation* g = m.Evaluator.Equations().Add("g: f+1");
    EXPECT_NO_THROW(EXPECT_TRUE(g->Build()));
    EXPECT_EQ(g->Status(), scOk);
    EXPECT_EQ(ErrorOf(*g), Stale);
    TEquation* k = m.Evaluator.Equations().Add("k: h(2)");
    EXPECT_NO_THROW(EXPECT_TRUE(k->Build()));
    EXPECT_EQ(ErrorOf(*k), Stale);
}

// The host's message hook rebuilds the model while a failed callee's message
// is shown: the evaluation ends with an error, and nothing of the old model is
// touched afterwards (AddressSanitizer would see it).
struct TChangeCase {
    const char* name;
    bool flagsLeftByTheHook; // the hook's own work leaves a floating-point flag set
    bool rebuild;            // new equations instead of an empty list
};

class ChangeDuringMessage : public ::testing::TestWithParam<TChangeCase> {};

TEST_P(ChangeDuringMessage, EndsTheEvaluationWithoutTouchingTheOldModel)
{
    const TChangeCase& c = GetParam();
    TModel m{"bad: 1", "g: bad*2", "h: g+1"};
    m.Evaluator.SetOpenComment(' ');
    Equation(m, 0).Build(); // "bad" fails now; g and h keep their code
    m.Evaluator.SetOpenComment('{');
    int shown = 0;
    m.Evaluator.OnShowMessage = [&](TEquation*, const std::string&) {
        ++shown;
        if (c.flagsLeftByTheHook) {
            volatile long double huge = 1e4000L;
            volatile double narrowed = static_cast<double>(huge); // sets the overflow flag
            (void)narrowed;
        }
        m.Evaluator.Equations().Clear();
        if (c.rebuild) {
            m.Add("bad: 5");
            m.Add("g: bad*2");
            m.Add("h: g+1");
        }
    };
    EXPECT_EQ(ErrorOf(m.Last()), ChangedDuring);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(m.Evaluator.Evaluating());
    m.Evaluator.OnShowMessage = nullptr;
    EXPECT_EQ(m.Add("z: 2+3").EvaluateReal(), 5.0L);
    if (c.rebuild) {
        EXPECT_EQ(Equation(m, 2).EvaluateReal(), 11.0L);
    }
}

const TChangeCase ChangeCases[] = {
    {"cleared", false, false},
    {"rebuilt", false, true},
    {"cleared_with_flags_set", true, false},
    {"rebuilt_with_flags_set", true, true},
};

INSTANTIATE_TEST_SUITE_P(ModelChange, ChangeDuringMessage, ::testing::ValuesIn(ChangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Control also comes back from the host through its routines and its
// cancellation hook: a model changed there ends the evaluation the same way,
// even when the routine caught the error of an evaluation it started itself.
std::function<void()> HostAction;

TComplex Act(TComplex z)
{
    HostAction();
    return z;
}

struct THostChangeCase {
    const char* name;
    bool fromCancelHook; // else from a routine of the host's
    bool throughCaughtMessage; // the change happens in a message hook, and its error is caught
};

class ChangeInHostCode : public ::testing::TestWithParam<THostChangeCase> {};

TEST_P(ChangeInHostCode, EndsTheEvaluationWithoutTouchingTheOldModel)
{
    const THostChangeCase& c = GetParam();
    TModel m;
    m.Evaluator.Functions().Add("Act", 1, Act);
    TEquation& bad = m.Add("bad: 1");
    m.Add(c.fromCancelHook ? "g: bad*0+3" : "g: Act(3)*2");
    m.Add("h: g+1");
    m.Evaluator.SetOpenComment(' ');
    bad.Build(); // fails now; g and h keep their code
    m.Evaluator.SetOpenComment('{');
    bool changed = false;
    auto change = [&] {
        if (changed)
            return;
        changed = true;
        m.Evaluator.Equations().Clear();
        m.Add("k: 7");
    };
    HostAction = [&] {
        if (!c.throughCaughtMessage)
            return change();
        m.Evaluator.OnShowMessage = [&](TEquation*, const std::string&) { change(); };
        try {
            bad.Evaluate();
        } catch (const Exception&) {
        }
    };
    if (c.fromCancelHook)
        m.Evaluator.OnCancelQuery = [&] {
            HostAction();
            return false;
        };
    EXPECT_EQ(ErrorOf(m.Last()), ChangedDuring);
    EXPECT_TRUE(changed);
    EXPECT_FALSE(m.Evaluator.Evaluating());
    m.Evaluator.OnCancelQuery = nullptr;
    EXPECT_EQ(m.Last().EvaluateReal(), 7.0L);
}

const THostChangeCase HostChangeCases[] = {
    {"routine_changes_the_model", false, false},
    {"routine_catches_the_change_in_a_message_hook", false, true},
    {"cancel_hook_changes_the_model", true, false},
};

INSTANTIATE_TEST_SUITE_P(ModelChange, ChangeInHostCode, ::testing::ValuesIn(HostChangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace kv
