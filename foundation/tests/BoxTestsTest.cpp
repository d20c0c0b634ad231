/*
 * Checks the overlap tests of an axis-aligned box against another box, a point, a plane and a
 * triangle, using the same cube from -1 to 1 throughout. Many cases lie on the boundary or just
 * beside it, where a wrong comparison would change the answer.
 */
#include "foundation/BoxTests.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const Vector3 kMin = {-1.0f, -1.0f, -1.0f};
const Vector3 kMax = {1.0f, 1.0f, 1.0f};

TEST(BoxTestsTest, OverlapAndContainmentIncludeTheBounds)
{
    EXPECT_TRUE(BoxesOverlap(kMin, kMax, {1.0f, 1.0f, 1.0f}, {2.0f, 2.0f, 2.0f})) << "touching at a corner";
    EXPECT_FALSE(BoxesOverlap(kMin, kMax, {1.0f, -1.0f, 1.01f}, {2.0f, 2.0f, 2.0f}));
    EXPECT_TRUE(BoxesOverlap(kMin, kMax, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}));
    EXPECT_TRUE(PointInBox(kMin, kMax, {1.0f, -1.0f, 0.0f}));
    EXPECT_FALSE(PointInBox(kMin, kMax, {1.0f, -1.0f, 1.5f}));
}

TEST(BoxTestsTest, StraddlingCountsZeroAsTheFrontSide)
{
    EXPECT_TRUE(BoxStraddlesPlane(kMin, kMax, {{1.0f, 0.0f, 0.0f}, -0.5f}));
    EXPECT_FALSE(BoxStraddlesPlane(kMin, kMax, {{1.0f, 0.0f, 0.0f}, -2.0f}));
    // The signed distance is x - 1, from -2 to 0 over the box; zero counts as front, so both sides
    // are present. In the next case it is x + 1, from 0 to 2, and no corner is behind.
    EXPECT_TRUE(BoxStraddlesPlane(kMin, kMax, {{1.0f, 0.0f, 0.0f}, -1.0f})) << "face on the plane, rest behind";
    EXPECT_FALSE(BoxStraddlesPlane(kMin, kMax, {{1.0f, 0.0f, 0.0f}, 1.0f})) << "face on the plane, rest in front";
}

TEST(BoxTestsTest, TriangleBoxOverlap)
{
    const float k = 1.0f / std::sqrt(3.0f);
    const Vector3 slanted = {k, k, k};
    struct Case {
        const char* name;
        Vector3 a, b, c, normal;
        bool overlap;
    };
    // The slanted triangles lie in planes with x + y + z = 10 - 7.2 = 2.8 and 10 - 6.8 = 3.2. The
    // box corner (1, 1, 1) has the sum 3, so the first plane cuts it off and the second misses it.
    const Case cases[] = {
        {"corner inside", {0, 0, 0}, {5, 5, 5}, {5, 0, 5}, {k, -k, -k}, true},
        {"all beyond max x", {2, 0, 0}, {3, 0, 0}, {2, 1, 0}, {0, 0, 1}, false},
        {"edge through a face", {-3, 0, 0}, {3, 0, 0}, {0, 0, 5}, {0, 1, 0}, true},
        {"edge passing by", {-3, 2, 0}, {3, 2, 0}, {0, 2, 5}, {0, 1, 0}, false},
        {"large triangle through the middle", {-10, -10, 0}, {10, -10, 0}, {0, 10, 0}, {0, 0, 1}, true},
        {"large triangle across a corner", {10, -3.6f, -3.6f}, {-3.6f, 10, -3.6f}, {-3.6f, -3.6f, 10}, slanted, true},
        {"large triangle past a corner", {10, -3.4f, -3.4f}, {-3.4f, 10, -3.4f}, {-3.4f, -3.4f, 10}, slanted, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TriangleBoxOverlap(kMin, kMax, c.a, c.b, c.c, c.normal), c.overlap) << c.name;
}

} // namespace
