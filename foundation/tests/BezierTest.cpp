/*
 * Checks the quadratic Bezier curve sampler and the patch tessellator against points worked out by
 * hand. Some output slots are prefilled with marker values, so a write beyond the expected count
 * shows up as a changed marker. The flat patch gives simple exact positions and normals, and
 * further cases cover a raised centre, a collapsed patch and the segment limit.
 */
#include "foundation/Bezier.h"

#include "testing/MathExpect.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BezierTest, SampleQuadraticBezier)
{
    const Vector3 control[3] = {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}};
    Vector3 out[4];
    // Two segments give three points, at t = 0, 0.5 and 1, so out[3] is a guard that must stay
    // untouched.
    out[3] = {9, 9, 9};
    SampleQuadraticBezier(control, out, 2);
    EXPECT_TRUE(Vec3Near(out[0], control[0]));
    EXPECT_TRUE(Vec3Near(out[1], {1.0f, 1.0f, 0.0f}));
    EXPECT_TRUE(Vec3Near(out[2], control[2]));
    EXPECT_TRUE(Vec3Equal(out[3], {9, 9, 9}));
    SampleQuadraticBezier(control, out, 0);
    EXPECT_TRUE(Vec3Near(out[0], control[0])) << "n = 0 writes nothing";
}

struct Patch {
    std::vector<Vector3> positions, normals;
    std::vector<float> texCoords;

    explicit Patch(std::size_t capacity) : positions(capacity, {7, 7, 7}), normals(capacity), texCoords(2 * capacity) {}
};

// Control point (column c, row r) at (c, 0, r): P(u, v) = (2u, 0, 2v).
const Vector3 kFlat[9] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {0, 0, 2}, {1, 0, 2},
    {2, 0, 2}};

TEST(BezierTest, PatchSamplesRowsInnerAndNormalsFromVTimesU)
{
    Patch patch(3 * 3);
    // 2 by 1 segments fill 3 * 2 = 6 vertices with u running fastest: index 4 is row 1, column 1,
    // hence u = 0.5 and v = 1.
    TessellateBezierPatch(kFlat, patch.positions.data(), patch.normals.data(), patch.texCoords.data(), 2, 1);
    EXPECT_TRUE(Vec3Near(patch.positions[1], {1.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(Vec3Near(patch.positions[3], {0.0f, 0.0f, 2.0f}));
    EXPECT_TRUE(Vec3Near(patch.positions[5], {2.0f, 0.0f, 2.0f}));
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(Vec3Near(patch.normals[i], {0.0f, 1.0f, 0.0f})) << i;
    EXPECT_FLOAT_EQ(patch.texCoords[2 * 4], 0.5f);
    EXPECT_FLOAT_EQ(patch.texCoords[2 * 4 + 1], 1.0f);

    const Vector3 bulge[9] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}, {1, 4, 1}, {2, 0, 1}, {0, 0, 2},
        {1, 0, 2}, {2, 0, 2}};
    TessellateBezierPatch(bulge, patch.positions.data(), patch.normals.data(), patch.texCoords.data(), 2, 2);
    EXPECT_TRUE(Vec3Near(patch.positions[4], {1.0f, 1.0f, 1.0f})) << "the centre weight is 1/4";
    EXPECT_TRUE(Vec3Near(patch.normals[4], {0.0f, 1.0f, 0.0f}));
    // At u = 0.5, v = 0 the tangents are dP/dv = (0, 4, 2) and dP/du = (2, 0, 0); their cross
    // product (0, 4, -8) points towards negative z.
    EXPECT_LT(patch.normals[1].z, -0.1f) << "the normal leans away from the bulge";
    const Vector3 collapsed[9] = {};
    TessellateBezierPatch(collapsed, patch.positions.data(), patch.normals.data(), patch.texCoords.data(), 2, 1);
    EXPECT_TRUE(Vec3Equal(patch.normals[0], {0, 0, 0})) << "a zero cross product stays zero";
}

TEST(BezierTest, PatchIsLimitedTo64SegmentsEachWay)
{
    const std::size_t limit = 65 * 65;
    // One vertex more than the limit allows, so the last slot keeps its 7s as long as 100 by 1000
    // is clamped.
    Patch patch(limit + 1);
    TessellateBezierPatch(kFlat, patch.positions.data(), patch.normals.data(), patch.texCoords.data(), 100, 1000);
    EXPECT_TRUE(Vec3Near(patch.positions[64], {2.0f, 0.0f, 0.0f})) << "row ends at segment 64";
    EXPECT_TRUE(Vec3Near(patch.positions[limit - 1], {2.0f, 0.0f, 2.0f}));
    EXPECT_TRUE(Vec3Equal(patch.positions[limit], {7, 7, 7}));

    Patch empty(1);
    TessellateBezierPatch(kFlat, empty.positions.data(), empty.normals.data(), empty.texCoords.data(), 0, 5);
    EXPECT_TRUE(Vec3Equal(empty.positions[0], {7, 7, 7})) << "no segments writes nothing";
}

} // namespace
