/*
 * Pins down the vector helpers by small hand-checked values, with the output passed first. Exact
 * comparison is used where the float result has no rounding or must be left untouched, near
 * comparison elsewhere. Several calls reuse an input as the output, so the helpers must allow
 * that.
 */
#include "foundation/Vector3.h"

#include "testing/MathExpect.h"

#include <gtest/gtest.h>

namespace {

TEST(Vector3Test, NormalizeScalesToUnitLengthAndKeepsZero)
{
    Vector3 out;
    Vector3Normalize(out, {3.0f, 0.0f, 4.0f});
    EXPECT_TRUE(Vec3Near(out, {0.6f, 0.0f, 0.8f}));
    Vector3Normalize(out, {0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(Vec3Equal(out, {0.0f, 0.0f, 0.0f}));
    Vector3 tiny = {1e-30f, 0.0f, 0.0f};
    Vector3Normalize(tiny, tiny);
    EXPECT_TRUE(Vec3Equal(tiny, {1e-30f, 0.0f, 0.0f})) << "squared length underflows to exactly 0";
}

TEST(Vector3Test, CrossMayWriteIntoEitherInput)
{
    const Vector3 x = {1.0f, 0.0f, 0.0f};
    const Vector3 y = {0.0f, 1.0f, 0.0f};
    Vector3 a = x;
    // With a as input and output, storing the new x = 0 too early would lose the 1 that z = a.x *
    // y.y - a.y * y.x still needs.
    Vector3Cross(a, a, y);
    EXPECT_TRUE(Vec3Equal(a, {0.0f, 0.0f, 1.0f}));
    Vector3 b = y;
    Vector3Cross(b, x, b);
    EXPECT_TRUE(Vec3Equal(b, {0.0f, 0.0f, 1.0f}));
    Vector3Cross(b, y, x);
    EXPECT_TRUE(Vec3Equal(b, {0.0f, 0.0f, -1.0f}));
}

TEST(Vector3Test, ArithmeticHelpers)
{
    Vector3 out;
    // Each component is from + (to - from) * t: 0 + 4 * 0.25 = 1 and 4 - 4 * 0.25 = 3.
    Vec3Lerp(out, {0.0f, 2.0f, 4.0f}, {4.0f, 2.0f, 0.0f}, 0.25f);
    EXPECT_TRUE(Vec3Near(out, {1.0f, 2.0f, 3.0f}));
    Vec3Lerp(out, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 1.5f);
    EXPECT_TRUE(Vec3Near(out, {1.5f, 1.5f, 1.5f})) << "t is not clamped";
    Vec3Subtract(out, {1.0f, 2.0f, 3.0f}, {0.5f, 0.5f, 0.5f});
    EXPECT_TRUE(Vec3Equal(out, {0.5f, 1.5f, 2.5f}));
    Vec3Scale(out, 2.0f, out);
    EXPECT_TRUE(Vec3Equal(out, {1.0f, 3.0f, 5.0f}));
    EXPECT_TRUE(Vec3Near(Vector3{2.0f, 4.0f, 8.0f} / 4.0f, {0.5f, 1.0f, 2.0f}));
    EXPECT_FLOAT_EQ(Vec3Length({2.0f, 3.0f, 6.0f}), 7.0f);
}

TEST(Vector3Test, NearlyEqualAllowsLessThanOneHundredth)
{
    // The differences of 0.009 pass and 0.02 below fails, whichever sign they have.
    EXPECT_TRUE(Vec3NearlyEqual({1.0f, 1.0f, 1.0f}, {1.009f, 0.991f, 1.0f}));
    EXPECT_FALSE(Vec3NearlyEqual({1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.02f}));
    // 1.000001f is a few float steps above 1, so exact comparison must tell them apart.
    EXPECT_FALSE(Vec3Equal({1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.000001f}));
}

} // namespace
