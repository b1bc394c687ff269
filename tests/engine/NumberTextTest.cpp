/*
 * Checks the conversions between long double and text in both directions, from tables of literal
 * cases. Formatted text must match exactly for a given number of significant digits and decimal
 * separator. Parsing is judged by its verdict and by what it leaves in the output argument. The
 * last test parses views that stop short of, or exactly at, the end of their memory.
 */
#include "kvMath/core/NumberText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace kv {

TEST(NumberText, GeneralFormatFollowsTheRules)
{
    // Rounding to the digits comes before the choice of form: 99.5 at 2 digits becomes 100, which
    // needs three integer digits, so it prints as 1E2, while 99 stays plain. On the small side
    // 0.0001 is still plain and 0.00001 is not.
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
    // Below the smallest normal long double, yet it must be read as a value. Further down 1e-99999
    // is accepted as zero, whereas the overflowing 1e99999 is refused.
    const long double denormal = 1e-4940L;
    const struct {
        const char* text;
        char separator;
        bool ok;
        long double value;
    } cases[] = {
        {"1.5", '.', true, 1.5L},     {"-2e3", '.', true, -2000},  {"+4", '.', true, 4},
        {".25", '.', true, 0.25L},    {"5.", '.', true, 5},        {"1E-2", '.', true, 0.01L},
        {"1e-4940", '.', true, denormal}, {"1e-99999", '.', true, 0}, {"1,5", ',', true, 1.5L},
        {"0.1", '.', true, 0.1L},     {"", '.', false, 0},         {"1,5", '.', false, 0},
        {"1.5", ',', false, 0},       {"1.5x", '.', false, 0},     {"inf", '.', false, 0},
        {"nan", '.', false, 0},       {"0x10", '.', false, 0},     {"1e99999", '.', false, 0},
        {"+-1", '.', false, 0},       {" 1", '.', false, 0},       {"1 ", '.', false, 0},
        {".", '.', false, 0},         {"1e", '.', false, 0},       {"e5", '.', false, 0},
        {"1e+", '.', false, 0},       {"-", '.', false, 0},
    };
    for (const auto& c : cases) {
        // No accepted case yields 7, so finding it afterwards shows that a refused text left the
        // output untouched.
        long double v = 7;
        EXPECT_EQ(ParseNumber(c.text, v, c.separator), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : 7) << c.text;
    }
}

// Views into longer text, and texts that end where their memory ends: nothing
// past the view is read (the sanitizer build catches a read beyond the buffer).
TEST(NumberText, ParseNumberReadsOnlyItsView)
{
    long double v = 0;
    const std::string digits = "12345";
    EXPECT_TRUE(ParseNumber(std::string_view(digits).substr(0, 2), v));
    EXPECT_EQ(v, 12);
    for (const char* word : {"inf", "nan", "Infinity", "1e5"}) {
        const std::size_t n = std::strlen(word);
        const std::unique_ptr<char[]> exact(new char[n]);
        std::memcpy(exact.get(), word, n);
        ParseNumber(std::string_view(exact.get(), n), v);
    }
    // The last word of the list is the one that leaves its value here.
    EXPECT_EQ(v, 1e5L);
}

} // namespace kv
