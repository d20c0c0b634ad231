/*
 * Checks that MinFloat picks the lesser value, negatives included, and ArcSine answers in radians.
 */
#include "foundation/ScalarMath.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

TEST(ScalarMathTest, MinFloatAndArcSine)
{
    EXPECT_EQ(MinFloat(2.0f, 1.0f), 1.0f);
    EXPECT_EQ(MinFloat(-3.0f, 1.0f), -3.0f);
    EXPECT_FLOAT_EQ(ArcSine(1.0f), std::numbers::pi_v<float> / 2.0f);
}

} // namespace
