/*
 * Pins at 27 the functions a newly constructed evaluator holds.
 */
#include "kvMath/kvMath.h"
#include <gtest/gtest.h>
TEST(Registry, Placeholder) { TkvMathEvaluator e; EXPECT_EQ(e.Functions().Count(), 27); }
