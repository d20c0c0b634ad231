/*
 * Checks the approximate inverse square root for known values, error bound and repeatable table,
 * and the normalisation of vectors.
 */
#include "render/FastInvSqrt.h"

#include "testing/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FastInvSqrt, KnownValues)
{
    // The expected values include the approximation's error: 1 gives 0.99806, about 0.19 percent
    // low. Four times the argument halves the result.
    const struct {
        float x, expected;
    } cases[] = {{1.0f, 0.99806f}, {4.0f, 0.49903f}, {0.25f, 1.99612f}, {2.0f, 0.70573f}};
    for (const auto& c : cases)
        EXPECT_NEAR(FastInvSqrt(c.x), c.expected, 2e-5f) << c.x;
}

TEST(FastInvSqrt, RelativeErrorBelowTwoTenthsOfAPercent)
{
    // Growing by a factor spreads some 2000 samples evenly over twelve decades.
    for (float x = 1e-6f; x < 1e6f; x *= 1.0137f) {
        const double exact = 1.0 / std::sqrt(static_cast<double>(x));
        EXPECT_LT(std::fabs(FastInvSqrt(x) / exact - 1.0), 0.002) << x;
    }
}

TEST(FastInvSqrt, RebuildingTheTableChangesNothing)
{
    const float before = FastInvSqrt(3.0f);
    BuildInvSqrtTable();
    EXPECT_EQ(FastInvSqrt(3.0f), before);
}

TEST(FastNormalize, ScalesToUnitLengthAndKeepsZero)
{
    Vector3 v{3, 0, 4};
    FastNormalize(v);
    // The squared length is 25, and the approximate 1/5 is about 0.19975, hence 0.5993 and not
    // 0.6.
    EXPECT_TRUE(Vec3Near(v, {0.5993f, 0, 0.7990f}, 2e-4f)) << v;
    Vector3 zero{0, 0, 0};
    FastNormalize(zero);
    EXPECT_TRUE(Vec3Equal(zero, {0, 0, 0})) << zero;
}

} // namespace
