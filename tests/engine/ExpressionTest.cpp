// Bare expressions: built with the evaluator's names and its model's
// equations, outside the model; their build errors as values, their faults as
// the equations' are; built again when the names change; safe after their
// evaluator is gone.
#include "ModelFixture.h"
#include "kvMath/core/Strings.h"
#include "kvMath/model/Rebuild.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kv {

void PrintTo(const TBuildResult& r, std::ostream* os) { *os << r.Status << " at " << r.Position << ": " << r.Message; }

TEST(Expression, EvaluatesWithTheModelsNames)
{
    TModel m{"f(u;v): u*v-u", "Y: f(x;3)"};
    double d = 0.5;
    m.Evaluator.Variables().Add("d", &d);
    int calls = 0;
    m.Evaluator.Functions().Add("Counted", 1, [&calls](std::span<const TComplex> args) {
        ++calls;
        return args[0];
    });
    m.X = 2;
    TExpression e(m.Evaluator, "Counted(x^2+1) + f(2;d) + Y + pi*0 {a comment}");
    ASSERT_TRUE(e.BuildResult().Ok()) << e.BuildResult().Message;
    EXPECT_EQ(e.BuildResult(), (TBuildResult{scOk, 0, "Ok"}));
    EXPECT_EQ(e.EvaluateReal(), 5.0L - 1.0L + 4.0L);
    EXPECT_EQ(calls, 1);
    d = 1;
    m.X = 3;
    EXPECT_EQ(e.EvaluateReal(), 10.0L + 0.0L + 6.0L) << "the host's storage is read where it is";
    const TComplex z = TExpression(m.Evaluator, "(x+1j)*2j").Evaluate();
    EXPECT_EQ(z.Real, -2.0L);
    EXPECT_EQ(z.Imag, 6.0L);
    EXPECT_EQ(e.Text(), "Counted(x^2+1) + f(2;d) + Y + pi*0 {a comment}");
}

// The first error of a build, where it is and why: a value; an evaluation
// of it raises EBuildError carrying the same.
TEST(Expression, BuildErrorIsAValueWithItsPosition)
{
    TModel m{"f(u): u"};
    const struct {
        const char* text;
        int32_t status, position;
    } cases[] = {
        {"x^^2", scSymbolNotAllowed, 3},
        {"1+", scIncompleteExpression, 3},
        {"", scIncompleteExpression, 1},
        {"   ", scIncompleteExpression, 4},
        {"q*2", scIdentifierNotDefined, 2},
        {"Sin(x", scParenthesisNotClosed, 4},
        {"Y: x", scInvalidIdentifier, 2},
        {"f", scNeedsParameters, 1},
        {"2*()", scEmptyBlock, 3},
    };
    for (const auto& c : cases) {
        TExpression e(m.Evaluator, c.text);
        const TBuildResult expected{c.status, c.position, StatusMessage(c.status)};
        EXPECT_EQ(e.BuildResult(), expected) << '"' << c.text << "\": " << e.BuildResult().Message << " at "
                                             << e.BuildResult().Position;
        try {
            e.Evaluate();
            ADD_FAILURE() << c.text << " evaluated";
        } catch (const EBuildError& error) {
            EXPECT_EQ(error.Result(), expected) << c.text;
            EXPECT_EQ(error.Message(), expected.Message);
        }
        EXPECT_THROW(e.EvaluateReal(), EBuildError);
        if (std::string(c.text).find_first_not_of(' ') == std::string::npos)
            continue;
        const TEquation& line = m.Add(std::string("a: ") + c.text);
        EXPECT_EQ(line.BuildResult(), (TBuildResult{c.status, c.position + 3, expected.Message}))
            << "the line's error is the expression's, three columns on: " << c.text;
    }
    EXPECT_EQ(m.Shown, "") << "nothing is shown to the user";
}

// An expression gives what a line of the same text gives, faults and all, on
// every evaluation path.
TEST(Expression, GivesWhatTheLineOfItsTextGivesOnEveryPath)
{
    const char* const texts[] = {"x^2+1", "Sin(x)*Cos(3*x)+x^2", "Ln(x-2)", "1/(x-2)", "(x+1j)^3", "x\\0",
                                 "Sqrt(x-3)", "g(x)+e1*e1"};
    for (const uint8_t paths : {uint8_t{0}, uint8_t{epRealPrograms}, uint8_t{epGeneratedCode}, AllEvaluationPaths}) {
        TModel m{"g(u): u*u", "e0: x*2", "e1: e0+1"};
        SetEvaluationPaths(m.Evaluator, paths);
        for (const long double x : {2.0L, 0.5L, -1.0L}) {
            m.X = x;
            for (const char* text : texts) {
                TEquation& line = m.Add(std::string("a: ") + text);
                TExpression e(m.Evaluator, text);
                for (int twice = 0; twice < 2; ++twice) { // the second after what the first linked
                    std::string expected = ErrorOf(line), got;
                    try {
                        const TComplex v = e.Evaluate();
                        const TComplex w = line.Evaluate();
                        EXPECT_EQ(std::memcmp(&v.Real, &w.Real, 10), 0) << text << " at " << double(x);
                        EXPECT_EQ(std::memcmp(&v.Imag, &w.Imag, 10), 0) << text << " at " << double(x);
                        got = "no error";
                    } catch (const Exception& error) {
                        got = error.Message();
                    }
                    EXPECT_EQ(got, expected) << text << " at " << double(x) << ", paths " << int(paths);
                }
            }
        }
    }
}

// The model's own list never holds an expression; a rebuild of the model
// (the editor's) leaves it be, and it follows what the new lines name.
TEST(Expression, StandsOutsideTheModelAndFollowsItsNames)
{
    TModel m{"Y: 2"};
    TExpression e(m.Evaluator, "Y*10");
    EXPECT_EQ(m.Evaluator.Equations().Count(), 1);
    EXPECT_EQ(m.Evaluator.Equations().IndexOf(""), -1);
    EXPECT_EQ(e.EvaluateReal(), 20.0L);

    const TStringList lines(std::vector<std::string>{"Z: 1", "Y: Z+2"});
    ASSERT_TRUE(RebuildEquations(m.Evaluator, lines).Ok());
    EXPECT_EQ(e.EvaluateReal(), 30.0L) << "Y is the new line's, at another place";
    ASSERT_TRUE(RebuildEquations(m.Evaluator, TStringList(std::vector<std::string>{"Z: 1"})).Ok());
    EXPECT_THROW(e.EvaluateReal(), EBuildError);
    EXPECT_EQ(e.BuildResult().Status, scIdentifierNotDefined);
    ASSERT_TRUE(RebuildEquations(m.Evaluator, TStringList(std::vector<std::string>{"Y: 4"})).Ok());
    EXPECT_EQ(e.EvaluateReal(), 40.0L);

    long double y = 7;
    m.Evaluator.Equations().Clear();
    m.Evaluator.Variables().Add("Y", &y, nullptr);
    EXPECT_EQ(e.EvaluateReal(), 70.0L) << "a variable now";
}

// Expressions do not move the model's revision as they are built: two of
// them evaluated in turn are built once each, and the model's programs stay
// linked.
TEST(Expression, ItsBuildLeavesTheModelLinked)
{
    TModel m{"Y: x+1"};
    int asked = 0;
    m.Evaluator.OnAcceptLabel = [&asked](TEquation*, const std::string&, TLabelType, int32_t&) { ++asked; };
    const uint64_t revision = ContextOf(m.Evaluator).CodeRevision();
    TExpression a(m.Evaluator, "Y*2"), b(m.Evaluator, "x*3");
    EXPECT_EQ(ContextOf(m.Evaluator).CodeRevision(), revision);
    const int builds = asked;
    for (int i = 0; i < 3; ++i) {
        a.EvaluateReal();
        b.EvaluateReal();
    }
    EXPECT_EQ(asked, builds) << "neither was built again";
    a.Build();
    EXPECT_GT(asked, builds);
}

// After its evaluator is gone, or once moved from, an expression refuses to
// evaluate, and still tells its text and last build.
TEST(Expression, OutlivesItsEvaluatorSafely)
{
    auto evaluator = std::make_unique<TkvMathEvaluator>();
    TExpression e(*evaluator, "1+");
    TExpression moved(*evaluator, "2*3");
    TExpression taken(std::move(moved));
    EXPECT_EQ(taken.EvaluateReal(), 6.0L);
    EXPECT_THROW(moved.Evaluate(), EkvMathEvaluatorError);
    EXPECT_EQ(moved.Text(), "");
    evaluator.reset();
    try {
        taken.Evaluate();
        ADD_FAILURE() << "evaluated without an evaluator";
    } catch (const EkvMathEvaluatorError& error) {
        EXPECT_EQ(error.Message(), "The expression has no evaluator");
    }
    EXPECT_THROW(e.Build(), EkvMathEvaluatorError);
    EXPECT_EQ(e.Text(), "1+");
    EXPECT_EQ(e.BuildResult().Status, scIncompleteExpression);
    EXPECT_EQ(taken.Text(), "2*3");
}

} // namespace kv
