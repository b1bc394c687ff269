// The extremes of a model's curves: sampled from the plot's points, then
// refined between the counter's steps, against models whose extremes are
// known in closed form.
#include "app/document/BoundModel.h"
#include "app/plot/Extremes.h"
#include "app/plot/PlotError.h"
#include "app/plot/PlotFaults.h"
#include "kvMath/model/Rebuild.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace kv {

namespace {

constexpr int32_t Width = 421;
constexpr int32_t Height = 136;
constexpr long double Pi = std::numbers::pi_v<long double>;

class Extremes : public ::testing::Test {
protected:
    Extremes()
    {
        Model.Document.Model = &Lines;
        Model.Document.SetDesignDefaults();
    }

    std::vector<TExtreme> Find(const std::vector<std::string>& lines, long double end, int32_t points,
                               int32_t threads = 1, TPlotFaults* faults = nullptr)
    {
        Lines.Clear();
        for (const std::string& line : lines)
            Lines.Add(line);
        RebuildEquations(Model.Evaluator, Lines);
        Model.Document.CounterStart = 0;
        Model.Document.CounterEnd = end;
        Model.Document.SetCounterResolution(points);
        return FindExtremes(Model.Evaluator, Model.Document, Width, Height, nullptr, threads, faults);
    }

    TBoundModel Model;
    TStringList Lines;
};

struct TExpected {
    const char* Name;
    long double Value;
    long double Counter;
};

// The counter where a smooth curve is flat at its extreme is fixed only to
// about the square root of the precision; at an end of the range, exactly.
void ExpectExtremes(const std::vector<TExtreme>& extremes, const std::vector<TExpected>& expected)
{
    ASSERT_EQ(extremes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].Name);
        EXPECT_EQ(ExtremeName(extremes[i]), expected[i].Name);
        EXPECT_NEAR(static_cast<double>(extremes[i].Value()), static_cast<double>(expected[i].Value),
                    1e-17 * std::max(1.0L, std::fabs(expected[i].Value)));
        EXPECT_NEAR(static_cast<double>(extremes[i].Counter), static_cast<double>(expected[i].Counter), 1e-8);
    }
}

} // namespace

// Nine points, a step of 0.785: no point lies on an extreme inside the range.
TEST_F(Extremes, AreRefinedBetweenTheStepsToTheClosedFormValues)
{
    const long double end = 6.28L;
    const std::vector<TExtreme> extremes =
        Find({"X: Sin(C)", "Y: (C-1)^2-2", "Red: 255", "X.b: 3*C-C^2", "Y.b: Exp(0-(C-2)^2)", "Green.b: 1"}, end, 9);
    const long double last = (end - 1) * (end - 1) - 2;
    ExpectExtremes(extremes, {{"X smallest", -1, 3 * Pi / 2},
                              {"X largest", 1, Pi / 2},
                              {"Y smallest", -2, 1},
                              {"Y largest", last, end},
                              {"X.b smallest", 3 * end - end * end, end},
                              {"X.b largest", 2.25L, 1.5L},
                              {"Y.b smallest", std::exp(-(end - 2) * (end - 2)), end},
                              {"Y.b largest", 1, 2}});
    EXPECT_EQ(extremes[4].Curve, 1);
    EXPECT_EQ(extremes[4].CurveName, "b");
    // Each point's other value is the curve's there.
    EXPECT_NEAR(static_cast<double>(extremes[1].Y), std::pow(Pi / 2 - 1, 2) - 2, 1e-8);
}

// Between two steps of a coarse plot the curve turns several times: the
// largest turn is found, not the one a golden section of the whole bracket
// would close on. Y' = 0 where tan(20C - 0.5) = -1/20.
TEST_F(Extremes, AreFoundWhereTheCurveTurnsSeveralTimesBetweenSteps)
{
    const std::vector<TExtreme> extremes = Find({"X: C", "Y: Cos(20*C-0.5)*Exp(0-C)", "Red: 1"}, 2, 3);
    const long double counter = (0.5L - std::atan(0.05L)) / 20;
    const long double value = std::exp(-counter) / std::sqrt(1.0025L);
    ASSERT_EQ(extremes.size(), 4u);
    EXPECT_EQ(ExtremeName(extremes[3]), "Y largest");
    EXPECT_NEAR(static_cast<double>(extremes[3].Value()), static_cast<double>(value), 1e-17);
    EXPECT_NEAR(static_cast<double>(extremes[3].Counter), static_cast<double>(counter), 1e-8);
}

// The sampled point stands where nothing between the steps is more extreme:
// a constant, the first point that reaches it.
TEST_F(Extremes, AFlatCurveKeepsItsFirstPoint)
{
    const std::vector<TExtreme> extremes = Find({"X: 0.5", "Y: C", "Red: 1"}, 10, 11);
    ExpectExtremes(extremes, {{"X smallest", 0.5L, 0}, {"X largest", 0.5L, 0}, {"Y smallest", 0, 0}, {"Y largest", 10, 10}});
}

TEST_F(Extremes, OnThreadsAreThoseOfOneThread)
{
    const std::vector<std::string> model = {"X: Sin(C/700)", "Y: Cos(C/900)*C", "Red: 1", "X.b: C", "Y.b: 0", "Red.b: 1"};
    const std::vector<TExtreme> one = Find(model, 19999, 20000);
    const std::vector<TExtreme> four = Find(model, 19999, 20000, 4);
    ASSERT_EQ(one.size(), 8u);
    ASSERT_EQ(four.size(), one.size());
    for (std::size_t i = 0; i < one.size(); ++i) {
        EXPECT_EQ(four[i].Counter, one[i].Counter) << ExtremeName(one[i]);
        EXPECT_EQ(four[i].Value(), one[i].Value()) << ExtremeName(one[i]);
    }
}

// Faults end the search as they end the plot, unless it carries on past
// them: then no point that faults is taken, neither sampled nor refined.
TEST_F(Extremes, PointsThatFaultAreNeverTaken)
{
    const std::vector<std::string> model = {"X: C", "Y: 0/(Abs(C-1)>=0.1) - (C-1)^2", "Red: 1"};
    EXPECT_THROW(Find(model, 2, 3), EPlotError);
    TPlotFaults faults;
    const std::vector<TExtreme> extremes = Find(model, 2, 3, 1, &faults);
    EXPECT_EQ(faults.Count, 1); // C = 1
    ASSERT_EQ(extremes.size(), 4u);
    const TExtreme& largest = extremes[3];
    EXPECT_EQ(ExtremeName(largest), "Y largest");
    EXPECT_GE(std::fabs(largest.Counter - 1), 0.1L);
    EXPECT_GT(largest.Y, -1.0L); // better than the samples at C = 0 and 2
    EXPECT_LE(largest.Y, -0.01L);
    // A curve with no point has no extremes.
    EXPECT_EQ(Find({"X: C", "Y: Ln(0)", "Red: 1"}, 2, 3, 1, &faults).size(), 0u);
}

} // namespace kv
