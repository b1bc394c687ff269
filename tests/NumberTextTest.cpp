/*
 * Pins, with tables of inputs and exact results, how a number is written as text, which texts are
 * read as a number, and when an error message gains a closing period.
 */
#include "app/document/ErrorText.h"
#include "kvMath/core/NumberText.h"

#include <gtest/gtest.h>

#include <limits>

TEST(NumberText, GeneralFormatFollowsTheRules)
{
    // The digits are significant digits: 999999999999999 fits in 15 and stays plain, while 1e15
    // needs 16 and turns to an exponent. Rounding comes first, so 99.5 at 2 digits becomes 100,
    // three digits long, and is written 1E2.
    const struct {
        long double value;
        int digits;
        const char* text;
    } cases[] = {
        {0.5L, 15, "0.5"},
        {-1, 15, "-1"},
        {0.00001L, 15, "1E-5"},
        {0.0001L, 15, "0.0001"},
        {1e15L, 15, "1E15"},
        {999999999999999.0L, 15, "999999999999999"},
        {9999999999999999.0L, 15, "1E16"},
        {0, 15, "0"},
        {-0.0L, 15, "0"},
        {3.14159265358979323851L, 15, "3.14159265358979"},
        {3.14159265358979323851L, 21, "3.14159265358979323851"},
        {1.0L / 3, 15, "0.333333333333333"},
        {100, 15, "100"},
        {123456, 3, "1.23E5"},
        {-2.5e-300L, 15, "-2.5E-300"},
        {1.5e4000L, 15, "1.5E4000"},
        {99, 2, "99"},
        {99.5L, 2, "1E2"},
        {0.00012345L, 2, "0.00012"},
        {std::numeric_limits<long double>::infinity(), 15, "INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatGeneral(c.value, c.digits), c.text) << c.text;
    EXPECT_EQ(FormatGeneral(0.5L, 15, ','), "0,5");
    EXPECT_EQ(FormatGeneral(1.25e20L, 15, ','), "1,25E20");
}

TEST(NumberText, ParseNumberTakesWholeDecimalTextsOnly)
{
    // One variable serves the whole table, and its value is compared only after a text that
    // parses; what a refused text leaves in it is not pinned.
    long double v = 7;
    const struct {
        const char* text;
        bool ok;
        long double value;
    } cases[] = {{"1.5", true, 1.5L},  {"-2e3", true, -2000}, {"+4", true, 4}, {".25", true, 0.25L},
                 {"", false, 0},       {"1,5", false, 0},     {"1.5x", false, 0}, {"inf", false, 0},
                 {"1e99999", false, 0}, {"+-1", false, 0},    {" 1", false, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ParseNumber(c.text, v), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(NumberText, ErrorBoxAppendsAPeriodOnlyWhereNeeded)
{
    EXPECT_EQ(ErrorBoxText("Equations are not valid"), "Equations are not valid.");
    EXPECT_EQ(ErrorBoxText(""), "");
    EXPECT_EQ(ErrorBoxText("Done."), "Done.");
    EXPECT_EQ(ErrorBoxText("\"X\" function not defined"), "\"X\" function not defined.");
    // A closing quote at the very end counts as an ending, unlike the quotes around X above, which
    // a word follows.
    EXPECT_EQ(ErrorBoxText("Cannot open \"x\""), "Cannot open \"x\"");
    EXPECT_EQ(ErrorBoxText("Path /tmp/a"), "Path /tmp/a.");
}
