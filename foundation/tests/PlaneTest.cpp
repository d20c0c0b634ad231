/*
 * Checks signed distance, line intersection and projection for planes on which the dot product of
 * normal and point, plus d, is 0.
 */
#include "foundation/Plane.h"

#include "testing/MathExpect.h"

#include <gtest/gtest.h>

namespace {

const Plane kHeightTwo = {{0.0f, 1.0f, 0.0f}, -2.0f};

TEST(PlaneTest, DistanceIsSigned)
{
    EXPECT_FLOAT_EQ(kHeightTwo.Distance({5.0f, 3.0f, 1.0f}), 1.0f);
    EXPECT_FLOAT_EQ(kHeightTwo.Distance({0.0f, -1.0f, 0.0f}), -3.0f);
}

TEST(PlaneTest, IntersectLineAcceptsBothSidesButNotParallel)
{
    Vector3 point;
    float t = 0.0f;
    // The line climbs 0.5 per unit of t and so meets height 2 at t = 4; the direction need not
    // have unit length.
    ASSERT_TRUE(kHeightTwo.IntersectLine({1.0f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}, point, t));
    EXPECT_FLOAT_EQ(t, 4.0f);
    EXPECT_TRUE(Vec3Near(point, {1.0f, 2.0f, 0.0f}));
    // The line points away from the plane and is still hit, at a negative t.
    ASSERT_TRUE(kHeightTwo.IntersectLine({0.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, point, t));
    EXPECT_FLOAT_EQ(t, -2.0f);
    t = 7.0f;
    EXPECT_FALSE(kHeightTwo.IntersectLine({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, point, t));
    EXPECT_EQ(t, 7.0f);
}

TEST(PlaneTest, ProjectionFactorProjectsOntoThePlane)
{
    Plane plane;
    // The normal keeps its length of 2, so d is -(2 x 2) = -4 and the factor has to divide by the
    // squared length, 4.
    plane.SetFromPointNormal({0.0f, 2.0f, 0.0f}, {0.0f, 2.0f, 0.0f});
    EXPECT_FLOAT_EQ(plane.d, -4.0f);
    const Vector3 p = {3.0f, 5.0f, -1.0f};
    const float factor = plane.ProjectionFactor(p);
    EXPECT_FLOAT_EQ(factor, 1.5f) << "(2 x 5 - 4) / 4";
    EXPECT_FLOAT_EQ(plane.Distance(p - factor * plane.normal), 0.0f);

    // With a zero normal the squared length is 0, and the answer is 0 instead of a division by it.
    const Plane none = {{0.0f, 0.0f, 0.0f}, 7.0f};
    EXPECT_EQ(none.ProjectionFactor(p), 0.0f);
}

} // namespace
