/*
 * Checks the culling of boxes, spheres and quads against sets of planes. A point is behind a plane
 * when the dot product of normal and point, plus d, is negative. Outside means wholly behind at
 * least one plane, so with no planes the answer is false; the two behind functions ask for every
 * plane, so with no planes the answer is true.
 */
#include "foundation/PlaneCulling.h"

#include <gtest/gtest.h>

namespace {

// The inside of the cube [-10, 10]^3 is in front of all six planes.
const Plane kCube[6] = {
    {{1, 0, 0}, 10},
    {{-1, 0, 0}, 10},
    {{0, 1, 0}, 10},
    {{0, -1, 0}, 10},
    {{0, 0, 1}, 10},
    {{0, 0, -1}, 10},
};

TEST(PlaneCullingTest, BoundingBoxOutsidePlanes)
{
    struct Case {
        const char* name;
        Vector3 boxMin, boxMax;
        bool outside;
    };
    // In the second case the centre is 3 behind the +x plane and the sphere around the box has a
    // radius of 1.73, which settles it. In the third the figures are 1.25 and 1.6, so the corners
    // have to decide, and all are at least 0.5 behind.
    const Case cases[] = {
        {"inside", {-1, -1, -1}, {1, 1, 1}, false},
        {"sphere wholly beyond +x", {12, -1, -1}, {14, 1, 1}, true},
        {"corners decide: just beyond +x", {10.5f, -1, -1}, {12, 1, 1}, true},
        {"straddling +x", {9, -1, -1}, {11, 1, 1}, false},
        {"around the +x +y edge", {9, 9, -1}, {12, 12, 1}, false},
    };
    for (const Case& c : cases) {
        const BoundingBox box(c.boxMin, c.boxMax);
        EXPECT_EQ(BoundingBoxOutsidePlanes(box, kCube, 6), c.outside) << c.name;
        EXPECT_EQ(BoxOutsidePlanes(box.corners, kCube, 6), c.outside) << c.name;
    }
    EXPECT_FALSE(BoundingBoxOutsidePlanes(BoundingBox({12, 0, 0}, {14, 1, 1}), kCube, 0));
}

TEST(PlaneCullingTest, BoundingBoxBehindPlanes)
{
    // Behind both means x < 0 and y < 0.
    const Plane planes[2] = {{{1, 0, 0}, 0}, {{0, 1, 0}, 0}};
    struct Case {
        const char* name;
        Vector3 boxMin, boxMax;
        bool behind;
    };
    // In the second case the centre is 1.25 behind x = 0 and the radius is about 1.35, so the
    // sphere sticks out in front while the corners don't.
    const Case cases[] = {
        {"sphere behind both", {-5, -5, 0}, {-3, -3, 1}, true},
        {"sphere straddles, corners behind", {-2, -5, 0}, {-0.5f, -3, 1}, true},
        {"a corner in front", {-2, -5, 0}, {0.5f, -3, 1}, false},
        {"centre in front", {-1, -5, 0}, {2, -3, 1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoundingBoxBehindPlanes(BoundingBox(c.boxMin, c.boxMax), planes, 2), c.behind) << c.name;
    EXPECT_TRUE(BoundingBoxBehindPlanes(BoundingBox({0, 0, 0}, {1, 1, 1}), planes, 0));
}

TEST(PlaneCullingTest, Spheres)
{
    // The centre is 5 behind the +x plane: radius 2 stays wholly behind it, radius 6 reaches back
    // across.
    EXPECT_TRUE(SphereOutsidePlanes({15, 0, 0}, 2, kCube, 6));
    EXPECT_FALSE(SphereOutsidePlanes({15, 0, 0}, 6, kCube, 6));
    EXPECT_FALSE(SphereOutsidePlanes({15, 0, 0}, 2, kCube, 0));

    const Plane planes[2] = {{{1, 0, 0}, 0}, {{0, 1, 0}, 0}};
    EXPECT_TRUE(SphereBehindAllPlanes({-3, -2, 0}, 2, planes, 2)) << "touching counts as behind";
    EXPECT_FALSE(SphereBehindAllPlanes({-3, -1.5f, 0}, 2, planes, 2));
    EXPECT_TRUE(SphereBehindAllPlanes({5, 5, 5}, 1, planes, 0));
}

TEST(PlaneCullingTest, QuadOutsidePlanesUsesTheThreshold)
{
    const Vector3 quad[4] = {{10.5f, 0, 0}, {11, 0, 0}, {11, 1, 0}, {10.5f, 1, 0}};
    // The corners lie 0.5 to 1 behind the +x plane. All are below 0 and below -0.4, but -0.5 is
    // not below -1.
    EXPECT_TRUE(QuadOutsidePlanes(quad, kCube, 6, 0.0f));
    EXPECT_FALSE(QuadOutsidePlanes(quad, kCube, 6, -1.0f));
    EXPECT_TRUE(QuadOutsidePlanes(quad, kCube, 6, -0.4f));
    EXPECT_FALSE(QuadOutsidePlanes(quad, kCube, 0, 0.0f));
}

} // namespace
