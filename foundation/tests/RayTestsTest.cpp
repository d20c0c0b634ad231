/*
 * Checks the ray, line and segment tests against shapes simple enough to work out by hand.
 * Distances are counted in lengths of the direction vector, which need not be a unit vector. The
 * variants differ in which side of a plane they accept, whether a hit may lie behind the origin,
 * and how near to parallel or tangent a ray may be, so several tests give nearly the same ray to
 * two variants.
 */
#include "foundation/RayTests.h"

#include "testing/MathExpect.h"

#include <gtest/gtest.h>

namespace {

const Vector3 kBoxMin = {-1.0f, -1.0f, -1.0f};
const Vector3 kBoxMax = {1.0f, 1.0f, 1.0f};

TEST(RayTestsTest, RayBox)
{
    struct Case {
        Vector3 origin;
        Vector3 direction;
        int hit;
        float nearest;
    };
    // A direction of length 2 from the centre reaches the face at t = 0.5. The slanted ray drops
    // from y = 3 to y = 1 in t = 2, where x = -0.5 + 2 * 0.25 = 0. The zero direction misses
    // although it starts inside the box.
    const Case cases[] = {
        {{0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 1.0f}, 1, 4.0f},
        {{0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 1.0f}, 0, 1e10f},  // every hit behind the origin
        {{1.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 1.0f}, 1, 4.0f},  // grazing the edge x = 1
        {{1.01f, 0.0f, -5.0f}, {0.0f, 0.0f, 1.0f}, 0, 1e10f},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, 1, 0.5f},   // from inside
        {{-0.5f, 3.0f, 0.0f}, {0.25f, -1.0f, 0.0f}, 1, 2.0f}, // slanted, in through the top face
        {{-5.0f, 3.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0, 1e10f},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0, 1e10f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IntersectRayBox(c.origin, c.direction, kBoxMin, kBoxMax), c.hit) << c.origin << c.direction;
        // A miss must write 1e10 rather than leave this 0, so callers can compare distances
        // without looking at the result.
        float t = 0.0f;
        EXPECT_EQ(IntersectRayBoxDistance(c.origin, c.direction, kBoxMin, kBoxMax, t), c.hit) << c.origin;
        EXPECT_FLOAT_EQ(t, c.nearest) << c.origin << c.direction;
    }
}

TEST(RayTestsTest, RayPlaneMustRunAgainstTheNormal)
{
    const Vector3 origin = {0.0f, 5.0f, 0.0f};
    const Vector3 down = {0.0f, -1.0f, 0.0f};
    const Vector3 zero = {0.0f, 0.0f, 0.0f};
    Vector3 hit = {9.0f, 9.0f, 9.0f};
    float t = 0.0f;
    ASSERT_TRUE(IntersectRayPlane(origin, down, zero, {0.0f, 1.0f, 0.0f}, hit, t));
    EXPECT_FLOAT_EQ(t, 5.0f);
    EXPECT_TRUE(Vec3Near(hit, zero));
    // Here direction and normal point the same way, so the plane is met from its back and does not
    // count.
    EXPECT_FALSE(IntersectRayPlane(origin, down, zero, {0.0f, -1.0f, 0.0f}, hit, t));
    EXPECT_FALSE(IntersectRayPlane(origin, {0.0f, 1.0f, 0.0f}, zero, {0.0f, 1.0f, 0.0f}, hit, t));
    EXPECT_FALSE(IntersectRayPlane({0.0f, -5.0f, 0.0f}, down, zero, {0.0f, 1.0f, 0.0f}, hit, t)) << "behind";

    // Parallel and nearly parallel rays have no hit.
    t = 7.0f;
    EXPECT_FALSE(IntersectRayPlane(origin, {1.0f, 0.0f, 0.0f}, zero, {0.0f, 1.0f, 0.0f}, hit, t));
    // A slope of 0.000005 counts as parallel and leaves t alone, while 0.001 below is a hit at 5 /
    // 0.001 = 5000.
    EXPECT_FALSE(IntersectRayPlane(origin, {1.0f, -0.000005f, 0.0f}, zero, {0.0f, 1.0f, 0.0f}, hit, t));
    EXPECT_EQ(t, 7.0f);
    EXPECT_TRUE(IntersectRayPlane(origin, {1.0f, -0.001f, 0.0f}, zero, {0.0f, 1.0f, 0.0f}, hit, t));
    EXPECT_NEAR(t, 5000.0f, 1.0f);
}

TEST(RayTestsTest, ForwardAndLineVariants)
{
    const Vector3 zero = {0.0f, 0.0f, 0.0f};
    const Vector3 up = {0.0f, 1.0f, 0.0f};
    Vector3 hit;
    float t = 0.0f;
    ASSERT_TRUE(IntersectRayPlaneForward({0.0f, 5.0f, 0.0f}, {0.0f, -2.0f, 0.0f}, zero, {0.0f, -1.0f, 0.0f}, hit, t));
    EXPECT_FLOAT_EQ(t, 2.5f) << "either orientation of the normal";
    EXPECT_FALSE(IntersectRayPlaneForward({0.0f, 5.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, zero, up, hit, t));
    EXPECT_FALSE(IntersectRayPlaneForward({0.0f, 5.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, zero, up, hit, t));
    // This slope is smaller than the one IntersectRayPlane rejects, yet the forward variant takes
    // it.
    EXPECT_TRUE(IntersectRayPlaneForward({0.0f, 5.0f, 0.0f}, {1.0f, -0.000001f, 0.0f}, zero, up, hit, t));

    ASSERT_TRUE(IntersectLinePlane({0.0f, 5.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, zero, up, hit, t));
    // A line runs both ways: 5 + (-5) * 1 = 0 puts the hit behind the origin.
    EXPECT_FLOAT_EQ(t, -5.0f);
    EXPECT_TRUE(Vec3Near(hit, zero));
    EXPECT_FALSE(IntersectLinePlane({0.0f, 5.0f, 0.0f}, {1.0f, 0.000005f, 0.0f}, zero, up, hit, t));
}

TEST(RayTestsTest, RaySphere)
{
    const Vector3 center = {0.0f, 0.0f, 0.0f};
    float t = 0.0f;
    // The near side is at z = -1, so t = (-1 + 5) / 2 = 2.
    ASSERT_TRUE(IntersectRaySphere(center, 1.0f, {0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 2.0f}, t));
    EXPECT_FLOAT_EQ(t, 2.0f);
    EXPECT_FALSE(IntersectRaySphere(center, 1.0f, {0.0f, 1.1f, -5.0f}, {0.0f, 0.0f, 1.0f}, t));
    // Slightly outside the tangent: the discriminant is just below 0 and counts as 0.
    ASSERT_TRUE(IntersectRaySphere(center, 1.0f, {0.0f, 1.000005f, -5.0f}, {0.0f, 0.0f, 1.0f}, t));
    EXPECT_NEAR(t, 5.0f, 1e-4f);
    t = 7.0f;
    EXPECT_FALSE(IntersectRaySphere(center, 1.0f, {0.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 0.0f}, t)) << "zero direction";
    EXPECT_EQ(t, 7.0f);

    float t0 = 0.0f;
    float t1 = 0.0f;
    // The sphere is entered at z = 1 and left at z = -1, and the nearer distance comes first.
    ASSERT_TRUE(IntersectRaySphere2(center, 1.0f, {0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, -1.0f}, t0, t1));
    EXPECT_FLOAT_EQ(t0, 4.0f);
    EXPECT_FLOAT_EQ(t1, 6.0f);
    // The near-tangent ray that IntersectRaySphere accepts is a miss here: this variant does not
    // round the discriminant up to 0.
    EXPECT_FALSE(IntersectRaySphere2(center, 1.0f, {0.0f, 1.000005f, -5.0f}, {0.0f, 0.0f, 1.0f}, t0, t1));
    EXPECT_FALSE(IntersectRaySphere2(center, 1.0f, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, t0, t1));
}

TEST(RayTestsTest, SegmentWithHeight)
{
    Vector3 out;
    // Height 0.5 is a quarter of the rise of 2, so x is a quarter of 4.
    ASSERT_TRUE(IntersectSegmentWithHeight({0.0f, 0.0f, 0.0f}, {4.0f, 2.0f, 0.0f}, 0.5f, out));
    EXPECT_TRUE(Vec3Near(out, {1.0f, 0.5f, 0.0f}));
    EXPECT_FALSE(IntersectSegmentWithHeight({0.0f, 0.0f, 0.0f}, {4.0f, 2.0f, 0.0f}, 3.0f, out));
    // A nearly level segment is refused even though its start lies exactly at the height, because
    // the rise would be the divisor.
    EXPECT_FALSE(IntersectSegmentWithHeight({0.0f, 1.0f, 0.0f}, {4.0f, 1.000001f, 0.0f}, 1.0f, out));
}

} // namespace
