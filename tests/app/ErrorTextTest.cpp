/*
 * Pins the exact text of an error shown two ways: closed with a period for a box, or followed by
 * its place for a status line.
 */
#include "app/document/ErrorText.h"

#include <gtest/gtest.h>

namespace kv {

TEST(ErrorText, ErrorBoxAppendsAPeriodOnlyWhereNeeded)
{
    EXPECT_EQ(ErrorBoxText("Equations are not valid"), "Equations are not valid.");
    EXPECT_EQ(ErrorBoxText(""), "");
    EXPECT_EQ(ErrorBoxText("Done."), "Done.");
    EXPECT_EQ(ErrorBoxText("\"X\" function not defined"), "\"X\" function not defined.");
    // A final quote takes no period; quotes earlier in the text, as above, don't count.
    EXPECT_EQ(ErrorBoxText("Cannot open \"x\""), "Cannot open \"x\"");
    EXPECT_EQ(ErrorBoxText("Path /tmp/a"), "Path /tmp/a.");
}

TEST(ErrorText, StatusLineJoinsMessageAndPlace)
{
    EXPECT_EQ(StatusLineText("Invalid floating point operation", "in \"Y\" at C = 50"),
              "Invalid floating point operation in \"Y\" at C = 50");
    // With no place, the joining space is left out too.
    EXPECT_EQ(StatusLineText("Equations are not valid", ""), "Equations are not valid");
}

} // namespace kv
