// The lines a slider may drive: one real number as the whole expression, the
// range written in a comment or about the value, and the number written back
// as the language reads it.
#include "app/document/BoundModel.h"
#include "app/document/ModelParameters.h"
#include "kvMath/core/Strings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kv {

namespace {

std::optional<TModelParameter> ParameterOf(const std::string& line, const TkvMathEvaluator& evaluator)
{
    const TStringList lines({line});
    const std::vector<TModelParameter> found = FindParameters(lines, evaluator);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

} // namespace

TEST(ModelParameters, AreLinesOfOneRealNumber)
{
    const TBoundModel model;
    struct TCase {
        const char* Line;
        const char* Name;
        long double Value;
        std::size_t Start, Length;
        long double From, To;
    };
    const TCase found[] = {
        {"a: 2.5", "a", 2.5L, 3, 3, 0, 5},
        {"  speed :-1e-2  ", "speed", -0.01L, 9, 5, -0.02L, 0},
        {"b: +.5 {a comment}", "b", 0.5L, 3, 3, 0, 1},
        {"zero: 0", "zero", 0, 6, 1, -1, 1},
        {"{before} k.1: 3 {0..10}", "k.1", 3, 14, 1, 0, 10},
        {"r: 7 {  -5 .. 5 }", "r", 7, 3, 1, -5, 7},     // a range widened to hold the value
        {"s: 2 {10..0}", "s", 2, 3, 1, 0, 10},          // either order
        {"t: 2 {note} {1..3}", "t", 2, 3, 1, 1, 3},     // the first comment of the form
        {"u: 2 {1..x}", "u", 2, 3, 1, 0, 4},            // not of the form: about the value
        {"v: 2 {1..1}", "v", 2, 3, 1, 0, 4},
        {"Red: 255", "Red", 255, 5, 3, 0, 510},
    };
    for (const TCase& c : found) {
        SCOPED_TRACE(c.Line);
        const std::optional<TModelParameter> p = ParameterOf(c.Line, model.Evaluator);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Name, c.Name);
        EXPECT_EQ(p->Value, c.Value);
        EXPECT_EQ(p->NumberStart, c.Start);
        EXPECT_EQ(p->NumberLength, c.Length);
        EXPECT_EQ(p->From, c.From);
        EXPECT_EQ(p->To, c.To);
    }
    for (const char* none : {"a: 2j", "a: 2+1", "a: C", "f(x): 2", "a: 1{x}2", "a: - 2", "a: 5.", "a: 1E5",
                             "a: 1e", "a:", "a 2", "2: 2", "a: (2)", "a: 1e9999", "", "{a: 2}"}) {
        SCOPED_TRACE(none);
        EXPECT_FALSE(ParameterOf(none, model.Evaluator));
    }
}

TEST(ModelParameters, AreFoundInLineOrderWithTheirLines)
{
    const TBoundModel model;
    const TStringList lines({"X: Sin(a*C)", "a: 2", "Y: Cos(b*C)", "b: 3 {0..6}", "Red: 255"});
    const std::vector<TModelParameter> found = FindParameters(lines, model.Evaluator);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].Line, 1);
    EXPECT_EQ(found[1].Line, 3);
    EXPECT_TRUE(found[1].RangeWritten);
    EXPECT_FALSE(found[0].RangeWritten);
    EXPECT_EQ(found[2].Name, "Red");
}

// The slider's positions run from the range's start to its end, each value
// rounded to what a step changes; written back, the line reads as before
// with the new number, which the language reads as that value.
TEST(ModelParameters, SliderPositionsGiveShortNumbersWrittenBackInTheLine)
{
    const TBoundModel model;
    TModelParameter p = *ParameterOf("a: 2.5 {0..10}", model.Evaluator);
    EXPECT_EQ(ParameterPosition(p, 1000), 250);
    EXPECT_EQ(ParameterValueAt(p, 0, 1000), 0);
    EXPECT_EQ(ParameterValueAt(p, 1000, 1000), 10);
    EXPECT_EQ(EquationNumber(ParameterValueAt(p, 253, 1000), model.Evaluator), "2.53");
    EXPECT_EQ(EquationNumber(ParameterValueAt(p, 1, 1000), model.Evaluator), "0.01");
    const TModelParameter tiny = *ParameterOf("t: 1e-7", model.Evaluator);
    EXPECT_EQ(EquationNumber(ParameterValueAt(tiny, 500, 1000), model.Evaluator), "1e-7");
    EXPECT_EQ(EquationNumber(ParameterValueAt(tiny, 1, 1000), model.Evaluator), "2e-10");
    EXPECT_EQ(EquationNumber(-1234567.5L, model.Evaluator), "-1234567.5");

    const std::string line = WithNumber("a: 2.5 {0..10}", p, "10", 10);
    EXPECT_EQ(line, "a: 10 {0..10}");
    EXPECT_EQ(p.NumberLength, 2u);
    EXPECT_EQ(p.Value, 10);
    EXPECT_EQ(WithNumber(line, p, "-0.5", -0.5L), "a: -0.5 {0..10}");
    EXPECT_EQ(*ParameterOf("a: -0.5 {0..10}", model.Evaluator), (TModelParameter{0, "a", -0.5L, 3, 4, -0.5L, 10, true}));
}

} // namespace kv
