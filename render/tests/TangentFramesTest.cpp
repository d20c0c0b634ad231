/*
 * Checks tangents and binormals derived from texture coordinates, first for single triangles and
 * then for whole meshes. The mesh tests build an object in memory, load it through the mesh
 * fixture, call BuildTangentFrames and read the frames per vertex. A vertex frame is the
 * normalised sum of its triangles' vectors, so triangles with an unusable mapping must add nothing
 * to it.
 */
#include "render/Mesh.h"
#include "render/TangentFrames.h"

#include "testing/MathExpect.h"
#include "testing/SkinFixture.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(TriangleTangents, FromTextureGradients)
{
    const Vector3 p0{0, 0, 0}, p1{1, 0, 0}, p2{0, 1, 0};
    // The vectors come from solving the edges against the UV differences, then scaling to unit
    // length. For "u reversed" the differences are (-1, 0) and (0, 1), so the determinant is -1
    // and the tangent turns to -x while the binormal stays +y. In the last case 0.01 x 0.009 =
    // 0.00009 is too small and counts as degenerate.
    const struct {
        const char* name;
        MeshTexCoord t0, t1, t2;
        Vector3 tangent, binormal;
    } cases[] = {
        {"u along x, v along y", {0, 0}, {1, 0}, {0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"stretched mapping stays unit", {0, 0}, {4, 0}, {0, 0.5f}, {1, 0, 0}, {0, 1, 0}},
        {"u along y, v along x", {0, 0}, {0, 1}, {1, 0}, {0, 1, 0}, {1, 0, 0}},
        {"u reversed", {1, 0}, {0, 0}, {1, 1}, {-1, 0, 0}, {0, 1, 0}},
        {"collinear coordinates", {0, 0}, {1, 1}, {2, 2}, {0, 0, 0}, {0, 0, 0}},
        {"one point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0, 0}, {0, 0, 0}},
        {"determinant at the limit", {0, 0}, {0.01f, 0}, {0, 0.009f}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        // The nines show that degenerate cases write zeros and do not just leave the outputs
        // alone.
        Vector3 tangent{9, 9, 9}, binormal{9, 9, 9};
        ComputeTriangleTangents(p0, p1, p2, c.t0, c.t1, c.t2, tangent, binormal);
        EXPECT_TRUE(Vec3Near(tangent, c.tangent)) << c.name << ": " << tangent;
        EXPECT_TRUE(Vec3Near(binormal, c.binormal)) << c.name << ": " << binormal;
    }
}

struct TangentFramesTest : testing::Test {
    TempDir dir;
};

TEST_F(TangentFramesTest, QuadGetsTheFramesOfItsMapping)
{
    // UVs equal x and y: a quad of two triangles, then a triangle in the x-z
    // plane whose UVs are collinear, with a vertex of its own.
    std::vector<Vector3> positions{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 1}, {3, 0, 5}};
    FixtureMeshObject object = MakeFixtureObject("Quad", positions, {{{0, 1, 2}}, {{0, 2, 3}}, {{1, 4, 5}}});
    // A normal unlike the face's own shows that frames take the mesh's normals and do not compute
    // them.
    object.normals[2] = {0.6f, 0, 0.8f};
    // Stale values that must be replaced, not added to.
    object.tangentFrames.assign(positions.size(), {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}});
    auto mesh = LoadFixtureMesh("quad.msh", {object}, 0, kMeshLoadEditorData);
    mesh->BuildTangentFrames(0, 0);
    const TangentFrame* frames = mesh->GetTangentFrames(0, 0);
    // Vertex 1 also belongs to the collinear triangle, whose zero vectors leave its frame
    // unchanged.
    for (int v = 0; v < 4; ++v) {
        EXPECT_TRUE(Vec3Near(frames[v].tangent, {1, 0, 0})) << v;
        EXPECT_TRUE(Vec3Near(frames[v].binormal, {0, 1, 0})) << v;
    }
    EXPECT_TRUE(Vec3Near(frames[2].normal, {0.6f, 0, 0.8f}));
    EXPECT_TRUE(Vec3Near(frames[0].normal, {0, 0, 1}));
    // These two vertices have just the collinear triangle, so their sum is zero and must stay zero
    // when normalised.
    for (int v : {4, 5}) {
        EXPECT_TRUE(Vec3Equal(frames[v].tangent, {0, 0, 0})) << v;
        EXPECT_TRUE(Vec3Equal(frames[v].binormal, {0, 0, 0})) << v;
    }
}

TEST_F(TangentFramesTest, SharedVerticesAverageTheirTriangles)
{
    // Two triangles meeting at vertex 0: one mapped u along x, one u along y.
    std::vector<Vector3> positions{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    FixtureMeshObject object = MakeFixtureObject("Pair", positions, {{{0, 1, 2}}, {{0, 3, 4}}});
    // With these UVs the second triangle has tangent +y and binormal +x. Vertex 0 then sums x and
    // y to (1, 1, 0), which normalises to h, h, 0, while vertex 3 keeps its own triangle's
    // vectors.
    object.texCoords[3] = {0, -1};
    object.texCoords[4] = {-1, 0};
    auto mesh = LoadFixtureMesh("pair.msh", {object}, 0, kMeshLoadEditorData);
    mesh->BuildTangentFrames(0, 0);
    const TangentFrame* frames = mesh->GetTangentFrames(0, 0);
    const float h = 0.70710678f;
    EXPECT_TRUE(Vec3Near(frames[0].tangent, {h, h, 0})) << frames[0].tangent;
    EXPECT_TRUE(Vec3Near(frames[0].binormal, {h, h, 0})) << frames[0].binormal;
    EXPECT_TRUE(Vec3Near(frames[3].tangent, {0, 1, 0})) << frames[3].tangent;
    EXPECT_TRUE(Vec3Near(frames[3].binormal, {1, 0, 0})) << frames[3].binormal;
}

} // namespace
