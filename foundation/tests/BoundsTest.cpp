/*
 * Checks the bounding box helpers on small hand-made inputs. Corners and centres are compared
 * exactly, since floats hold these values without rounding, while the sphere radius, which comes
 * from a square root, gets a tolerance.
 */
#include "foundation/Bounds.h"
#include "foundation/BoundingBox.h"

#include "testing/MathExpect.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BoundsTest, ComputeBoundingBox)
{
    // The box starts inverted, minimum above maximum, so the call with no points shows that both
    // outputs are left alone and not reset.
    Vector3 boxMin = {9.0f, 9.0f, 9.0f};
    Vector3 boxMax = {-9.0f, -9.0f, -9.0f};
    const std::vector<Vector3> points = {{1.0f, 5.0f, -2.0f}, {-3.0f, 2.0f, 0.0f}, {0.0f, 7.0f, 4.0f},
        {2.0f, -1.0f, 1.0f}, {0.5f, 0.5f, -6.0f}};
    ComputeBoundingBox(points.data(), 0, boxMin, boxMax);
    EXPECT_TRUE(Vec3Equal(boxMin, {9.0f, 9.0f, 9.0f}));
    EXPECT_TRUE(Vec3Equal(boxMax, {-9.0f, -9.0f, -9.0f}));
    ComputeBoundingBox(points.data(), 1, boxMin, boxMax);
    EXPECT_TRUE(Vec3Equal(boxMin, points[0]));
    EXPECT_TRUE(Vec3Equal(boxMax, points[0]));
    // The fifth point alone holds the lowest z, -6, so a loop that dropped the last point of an
    // odd count would fail here.
    for (int count : {4, 5}) {
        ComputeBoundingBox(points.data(), count, boxMin, boxMax);
        EXPECT_TRUE(Vec3Equal(boxMin, {-3.0f, -1.0f, count == 5 ? -6.0f : -2.0f})) << count << " points";
        EXPECT_TRUE(Vec3Equal(boxMax, {2.0f, 7.0f, 4.0f})) << count << " points";
    }
}

TEST(BoundsTest, ExtendMinMaxTakesThePairInEitherOrder)
{
    float low = 0.0f;
    float high = 1.0f;
    ExtendMinMax(3.0f, -2.0f, low, high);
    EXPECT_EQ(low, -2.0f);
    EXPECT_EQ(high, 3.0f);
    ExtendMinMax(0.5f, 0.7f, low, high);
    EXPECT_EQ(low, -2.0f);
    EXPECT_EQ(high, 3.0f);
}

TEST(BoundsTest, BoundingBoxFillsSphereAndCorners)
{
    const BoundingBox box({-1.0f, 0.0f, 2.0f}, {3.0f, 2.0f, 6.0f});
    EXPECT_TRUE(Vec3Equal(box.center, {1.0f, 1.0f, 4.0f}));
    // The half extents are (2, 1, 2), so the radius is sqrt(4 + 1 + 4) = 3.
    EXPECT_FLOAT_EQ(box.radius, 3.0f);
    EXPECT_TRUE(Vec3Equal(box.corners[0], {-1.0f, 2.0f, 6.0f}));
    EXPECT_TRUE(Vec3Equal(box.corners[2], {3.0f, 2.0f, 2.0f}));
    EXPECT_TRUE(Vec3Equal(box.corners[5], {3.0f, 0.0f, 6.0f}));
    EXPECT_TRUE(Vec3Equal(box.corners[7], {-1.0f, 0.0f, 2.0f}));
    EXPECT_TRUE(Vec3Equal(box.maximum, {3.0f, 2.0f, 6.0f}));
}

} // namespace
