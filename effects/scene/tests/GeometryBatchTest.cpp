/*
 * Checks the bounds, segment, box, lookup and normal computations of GeometryBatch on data small
 * enough to work out by hand, and the vector minimum, maximum and exponential helpers. A shared
 * fixture holds two parallel squares at z = 5 and z = 8, the nearer one translucent, and tests aim
 * segments and boxes at them. The batch works on arrays passed by pointer, so computed normals
 * appear in the test's own vectors, and those arrays must outlive its use.
 */
#include "effects/scene/GeometryBatch.h"
#include "effects/scene/SceneMath.h"
#include "render/Material.h"
#include "render/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Two parts: a square in the plane z = 5 facing -z, and a square in z = 8.
struct TwoSquares {
    std::vector<Vector3> near{{0, 0, 5}, {0, 1, 5}, {1, 1, 5}, {1, 0, 5}};
    std::vector<Vector3> far{{0, 0, 8}, {0, 1, 8}, {1, 1, 8}, {1, 0, 8}};
    // One face list serves both parts, since the indices count from each part's own first vertex.
    std::vector<MeshTriangle> faces{{{0, 1, 2}}, {{0, 2, 3}}};
    std::vector<Vector3> faceNormals{{0, 0, -1}, {0, 0, -1}};
    Material translucent;
    Material opaque;
    // The batch is given the addresses of the members above, so a TwoSquares has to stay in place
    // while it is used. Declared last, the batch is also destroyed first.
    GeometryBatch batch{2};

    TwoSquares()
    {
        translucent.alphaBlended = true;
        const std::vector<Vector3>* parts[2] = {&near, &far};
        for (int p = 0; p < 2; ++p) {
            batch.SetVertexCount(p, 4);
            batch.SetPositions(p, parts[p]->data());
            batch.SetFaceCount(p, 2);
            batch.SetFaces(p, faces.data());
            batch.faceNormals[p] = faceNormals.data();
        }
        batch.SetMaterial(0, &translucent);
        batch.SetMaterial(1, &opaque);
        // Comes last because the bounds are computed from the counts and positions set in the
        // loop.
        batch.ComputeBounds();
    }
};

TEST(GeometryBatch, BoundsAndCornersInTheirOrder)
{
    GeometryBatch empty(2);
    empty.SetVertexCount(0, 0);
    empty.SetVertexCount(1, 0);
    empty.ComputeBounds();
    // With no vertices the starting values remain, the minimum above the maximum, so the first
    // point of a real part replaces both.
    EXPECT_TRUE(Vec3Equal(empty.boxMin, {1000000, 1000000, 1000000})) << "an inverted box";
    EXPECT_TRUE(Vec3Equal(empty.boxMax, {-1000000, -1000000, -1000000}));

    TwoSquares squares;
    EXPECT_TRUE(Vec3Equal(squares.batch.boxMin, {0, 0, 5}));
    EXPECT_TRUE(Vec3Equal(squares.batch.boxMax, {1, 1, 8}));

    // Sides of 1, 2 and 3 tell the axes apart. The four corners at the greatest y come first,
    // going around the box, then the four below them in the same order.
    GeometryBatch box(1);
    box.SetBounds({0, 0, 0}, {1, 2, 3});
    Vector3 corners[8];
    box.GetBoxCorners(corners);
    const Vector3 expected[8] = {{0, 2, 3}, {1, 2, 3}, {1, 2, 0}, {0, 2, 0},
                                 {0, 0, 3}, {1, 0, 3}, {1, 0, 0}, {0, 0, 0}};
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(Vec3Equal(corners[i], expected[i])) << i;
}

TEST(GeometryBatch, SegmentsHitTheNearestFaceWithinTheirLength)
{
    TwoSquares squares;
    // t is a fraction of the direction vector, not a distance: over a length of 10 the face at z =
    // 5 is hit at 0.5. The end point counts, so t = 1 is a hit, while a length of 4.9 would need
    // about 1.02.
    const struct {
        const char* what;
        Vector3 origin, direction;
        bool hit;
        float t;
    } cases[] = {
        {"ends exactly on the near face", {0.25f, 0.5f, 0}, {0, 0, 5}, true, 1.0f},
        {"ends short of it", {0.25f, 0.5f, 0}, {0, 0, 4.9f}, false, 0},
        {"through both: the nearer", {0.25f, 0.5f, 0}, {0, 0, 10}, true, 0.5f},
        {"beside the squares", {2, 0.5f, 0}, {0, 0, 10}, false, 0},
    };
    for (const auto& c : cases) {
        float t = -1;
        EXPECT_EQ(squares.batch.IntersectSegmentNearest(c.origin, c.direction, t), c.hit) << c.what;
        if (c.hit) {
            EXPECT_FLOAT_EQ(t, c.t) << c.what;
        }
    }
    // These two classes report no hit even though the same squares are still in the segment's
    // path.
    for (int typeClass : {kMeshClassEmpty, kMeshClassCdm}) {
        squares.batch.typeClass = typeClass;
        float t;
        EXPECT_FALSE(squares.batch.IntersectSegmentNearest({0.25f, 0.5f, 0}, {0, 0, 10}, t)) << typeClass;
    }
}

TEST(GeometryBatch, AnyHitPassesOverTranslucentPartsAndTexturedBatches)
{
    TwoSquares squares;
    const Vector3 origin{0.25f, 0.5f, 0};
    // A length of 6 reaches only the translucent square at z = 5, and a length of 10 also the
    // opaque one at z = 8. The last argument decides whether translucent parts are passed over.
    EXPECT_TRUE(squares.batch.IntersectSegmentAny(origin, {0, 0, 6}, false));
    EXPECT_FALSE(squares.batch.IntersectSegmentAny(origin, {0, 0, 6}, true)) << "only the translucent square in reach";
    EXPECT_TRUE(squares.batch.IntersectSegmentAny(origin, {0, 0, 10}, true));
    squares.batch.typeClass = kMeshClassTextured;
    // The textured class rules out the whole batch, even with translucent parts counted and both
    // squares in reach.
    EXPECT_FALSE(squares.batch.IntersectSegmentAny(origin, {0, 0, 10}, false));
}

TEST(GeometryBatch, BoxOverlapDepthListsAndRecords)
{
    TwoSquares squares;
    EXPECT_TRUE(squares.batch.OverlapsBox({0.4f, 0.4f, 7}, {0.6f, 0.6f, 9}));
    // This box lies between the two squares but inside the batch's overall bounds of 5 to 8, so a
    // test against those bounds alone would wrongly report an overlap.
    EXPECT_FALSE(squares.batch.OverlapsBox({0.4f, 0.4f, 6}, {0.6f, 0.6f, 7}));

    Matrix4 view;
    Matrix4Identity(view);
    // Element 14 moves points along z, so the far square at 8 gets a depth of 8 - 2 = 6.
    view[14] = -2;
    squares.batch.ComputeMinDepth(1, view);
    EXPECT_EQ(squares.batch.nearestDepths[1], 6.0f);

    // The duplicate 9 shows that the first match is returned, index 1. Part 1 has a count of 0 and
    // a null list, which must give -1.
    const std::uint32_t list[] = {7, 9, 9};
    squares.batch.listCounts = {3, 0};
    squares.batch.lists = {list, nullptr};
    EXPECT_EQ(squares.batch.FindInPartList(0, 9), 1);
    EXPECT_EQ(squares.batch.FindInPartList(0, 8), -1);
    EXPECT_EQ(squares.batch.FindInPartList(1, 7), -1);

    EXPECT_EQ(squares.batch.FindRecord(4), nullptr);
    BatchRecord records[2];
    // Records are found by the value in words[4], not by their place in the array: 5 leads to the
    // second record.
    records[0].words[4] = 4;
    records[1].words[4] = 5;
    squares.batch.records = records;
    squares.batch.recordCount = 2;
    EXPECT_EQ(squares.batch.FindRecord(5), &records[1]);
    EXPECT_EQ(squares.batch.FindRecord(6), nullptr);
}

TEST(GeometryBatch, VertexNormalsOfAFlatQuad)
{
    std::vector<Vector3> positions{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {5, 5, 5}};
    // Starting at 9 makes a vertex that was never written stand out. The fifth vertex belongs to
    // no face, so its normal must become exactly 0 and not the result of dividing by a zero
    // length.
    std::vector<Vector3> normals(5, {9, 9, 9});
    std::vector<MeshTriangle> faces{{{0, 1, 2}}, {{0, 2, 3}}};
    GeometryBatch batch(1);
    batch.SetVertexCount(0, 5);
    batch.SetPositions(0, positions.data());
    batch.SetNormals(0, normals.data());
    batch.SetFaceCount(0, 2);
    batch.SetFaces(0, faces.data());
    batch.ComputeVertexNormals();
    for (int v = 0; v < 4; ++v)
        EXPECT_TRUE(Vec3NearlyEqual(normals[v], {0, 0, -1})) << v;
    EXPECT_TRUE(Vec3Equal(normals[4], {0, 0, 0})) << "used by no face";
}

TEST(SceneMath, MinimumMaximumAndExponential)
{
    Vector3 out;
    EXPECT_TRUE(Vec3Equal(*Vector3Min(&out, {1, 5, 3}, {2, 4, 3}), {1, 4, 3}));
    EXPECT_TRUE(Vec3Equal(*Vector3Max(&out, {1, 5, 3}, {2, 4, 3}), {2, 5, 3}));
    // Zero and negative zero compare equal, so only the sign bit shows which argument a tie
    // returns.
    const float negativeZero = -0.0f;
    EXPECT_TRUE(std::signbit(Vector3Min(&out, {0, 0, 0}, {negativeZero, 0, 0})->x)) << "equal: b's component";
    EXPECT_TRUE(std::signbit(Vector3Max(&out, {0, 0, 0}, {negativeZero, 0, 0})->x));
    EXPECT_NEAR(ExpF(1.0f), 2.7182818f, 1e-5f);
    EXPECT_NEAR(ExpF(-2.0f), 0.13533528f, 1e-6f);
}

} // namespace
