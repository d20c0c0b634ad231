/*
 * Checks the triangle helpers against one right triangle in the plane z = 0 with legs of length 2,
 * so every expected value can be worked out by hand. The tests share the constant corners and keep
 * no other state, so they can run in any order.
 */
#include "foundation/Triangle.h"

#include "testing/MathExpect.h"

#include <gtest/gtest.h>

namespace {

const Vector3 kA = {0.0f, 0.0f, 0.0f};
const Vector3 kB = {2.0f, 0.0f, 0.0f};
const Vector3 kC = {0.0f, 2.0f, 0.0f};
const Vector3 kUp = {0.0f, 0.0f, 1.0f};

TEST(TriangleTest, PointInTriangleCountsEdgesAndEitherWinding)
{
    struct Case {
        Vector3 p;
        bool inside;
    };
    const Case cases[] = {
        {{0.5f, 0.5f, 0.0f}, true},
        {{1.0f, 0.0f, 0.0f}, true}, // on edge ab
        {{1.0f, 1.0f, 0.0f}, true}, // on edge bc
        {{0.0f, 0.0f, 0.0f}, true}, // a corner
        {{1.5f, 1.5f, 0.0f}, false},
        {{-0.1f, 0.5f, 0.0f}, false},
        {{0.5f, 0.5f, 3.0f}, true}, // judged along the normal
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PointInTriangle(kA, kB, kC, kUp, c.p), c.inside) << c.p;
        EXPECT_EQ(PointInTriangle(kA, kC, kB, kUp, c.p), c.inside) << "reversed winding " << c.p;
    }
}

TEST(TriangleTest, NormalOfTriangle)
{
    Vector3 n;
    ASSERT_TRUE(TriangleNormal(kA, kB, kC, n));
    EXPECT_TRUE(Vec3Near(n, kUp));
    // The third corner lies on the line through kA and kB, so there is no normal. The call must
    // also clear n, which still holds kUp from the call before.
    EXPECT_FALSE(TriangleNormal(kA, kB, {4.0f, 0.0f, 0.0f}, n));
    EXPECT_TRUE(Vec3Equal(n, {0.0f, 0.0f, 0.0f}));
}

TEST(TriangleTest, BarycentricWeightsAlongADirection)
{
    float wc = 0.0f;
    float wb = 0.0f;
    // Seen along z, (0.5, 1) is 0.25 * kB + 0.5 * kC; the height 7 drops out.
    TriangleBarycentric(kA, kB, kC, {0.5f, 1.0f, 7.0f}, {0.0f, 0.0f, -1.0f}, wc, wb);
    EXPECT_FLOAT_EQ(wc, 0.5f);
    EXPECT_FLOAT_EQ(wb, 0.25f);
    EXPECT_TRUE(IntersectRayTriangle(kA, kB, kC, {0.0f, 0.0f, -1.0f}, {0.5f, 1.0f, 7.0f}, 0.1f));
    // kA's weight is 1 - 0.5 - 0.25 = 0.25, so the smallest weight lies between the margins 0.1
    // and 0.3.
    EXPECT_FALSE(IntersectRayTriangle(kA, kB, kC, {0.0f, 0.0f, -1.0f}, {0.5f, 1.0f, 7.0f}, 0.3f)) << "margin";
    EXPECT_FALSE(IntersectRayTriangle(kA, kB, kC, {0.0f, 0.0f, -1.0f}, {1.5f, 1.5f, 0.0f}, 0.0f));
}

} // namespace
