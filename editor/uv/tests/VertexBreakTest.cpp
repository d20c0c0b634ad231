/*
 * Checks breaking shared vertices apart, welding close ones together and merging marked ones, each
 * on a small object whose resulting corner indices can be worked out by hand. Tables of cases
 * supply the marks and the expected arrays, and the tests compare the scene record with the mesh
 * level, because both hold the vertex count and have to change together. The last test runs a
 * break and then a merge on a skinned object and expects the original back.
 */
#include "editor/uv/VertexBreak.h"
#include "editor/uv/VertexWeld.h"
#include "editor/uv/tests/RestructureObject.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Four triangles around vertex 0: (0 1 2) (0 2 3) (0 3 4) (0 4 5).
std::unique_ptr<RestructureObject> BreakFan()
{
    std::vector<Vector3> positions;
    std::vector<MeshTexCoord> uvs;
    // x and u both follow from the vertex number, so the values of a copy show which vertex it
    // came from.
    for (int v = 0; v < 6; ++v) {
        positions.push_back({static_cast<float>(v), 1, 0});
        uvs.push_back({0.1f * static_cast<float>(v), 0.5f});
    }
    const std::vector<std::uint16_t> corners = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5};
    return std::make_unique<RestructureObject>(positions, uvs, corners, std::vector<int>{4});
}

struct BreakCase {
    const char* name;
    std::vector<std::pair<int, int>> marked; // triangle, corner
    // False leaves the marks as they were before the break; true leaves every corner of a broken
    // vertex marked.
    bool keep;
    std::vector<std::uint16_t> corners;
    std::vector<int> sources; // the old vertex each vertex copies
    // Corner numbers are 3 * triangle + corner, in rising order.
    std::vector<int> marksAfter;
};

// In the first case vertex 0 is used by corners 0, 3, 6 and 9. Corner 0 keeps it, and the copies
// take places 1 to 3 from the last corner backwards: corner 9 gets 1, corner 6 gets 2 and corner 3
// gets 3. The old vertices 1 to 5 move up to 4 to 8, so triangle (0 2 3) becomes (3 5 6). In the
// third case vertex 2 has corners 2 and 4; corner 4 gets the copy at 3, and the old 3 to 5 become
// 4 to 6.
const BreakCase kBreakCases[] = {
    {"a vertex of four triangles gets three copies next to it, the last corner's first",
     {{0, 0}},
     false,
     {0, 4, 5, 3, 5, 6, 2, 6, 7, 1, 7, 8},
     {0, 0, 0, 0, 1, 2, 3, 4, 5},
     {0}},
    {"a corner of any triangle of the vertex selects it, and the widened marks can stay",
     {{2, 0}},
     true,
     {0, 4, 5, 3, 5, 6, 2, 6, 7, 1, 7, 8},
     {0, 0, 0, 0, 1, 2, 3, 4, 5},
     {0, 3, 6, 9}},
    {"a vertex of two triangles keeps its first corner in triangle order",
     {{1, 1}},
     false,
     {0, 1, 2, 0, 3, 4, 0, 4, 5, 0, 5, 6},
     {0, 1, 2, 2, 3, 4, 5},
     {4}},
    {"an outer vertex of one triangle has nothing to break",
     {{0, 1}},
     true,
     {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5},
     {0, 1, 2, 3, 4, 5},
     {1}},
};

} // namespace

TEST(VertexBreakTest, SharedVerticesOfMarkedCornersAreBrokenApart)
{
    for (const BreakCase& test : kBreakCases) {
        SCOPED_TRACE(test.name);
        std::unique_ptr<RestructureObject> fan = BreakFan();
        for (auto [triangle, corner] : test.marked)
            fan->MarkCorner(triangle, corner);
        // A copy, because the break rearranges the level's own positions.
        const DefaultInitVector<Vector3> before = fan->lod.positions;
        // The fan has six vertices, so whatever `sources` holds beyond six are copies. The count
        // has to be taken before the break, and the break reports true only if there are any.
        EXPECT_EQ(CountBreakCopies(fan->record), static_cast<int>(test.sources.size()) - 6);
        EXPECT_EQ(BreakObjectVertices(fan->record, fan->lod, test.keep), test.sources.size() != 6);
        EXPECT_EQ(fan->Corners(), test.corners);
        EXPECT_EQ(fan->record.faceCount, 4);
        // Fatal on a mismatch, since the loop below uses the vertex number as an index into
        // `sources`.
        ASSERT_EQ(fan->record.vertexCount, static_cast<int>(test.sources.size()));
        EXPECT_EQ(fan->lod.vertexCount, fan->record.vertexCount);
        for (int v = 0; v < fan->record.vertexCount; ++v) {
            EXPECT_EQ(fan->lod.positions[v].x, before[test.sources[v]].x) << v;
            EXPECT_EQ(fan->lod.tangentFrames[v].tangent.x, static_cast<float>(test.sources[v])) << v;
            // Read through the record, which also shows that its pointer follows the grown UV
            // array.
            EXPECT_FLOAT_EQ(fan->record.uvs[2 * v], 0.1f * static_cast<float>(test.sources[v])) << v;
        }
        EXPECT_EQ(fan->MarkedCorners(), test.marksAfter);
    }
}

TEST(VertexBreakTest, TrianglesWithoutSharedVerticesStayAsTheyAre)
{
    // All nine vertices are equal in position and UV. Breaking goes by shared indices, not by
    // shared places, so there is nothing to do even with every corner marked.
    const std::vector<Vector3> positions(9, Vector3{1, 2, 3});
    const std::vector<MeshTexCoord> uvs(9, MeshTexCoord{0.5f, 0.5f});
    RestructureObject object(positions, uvs, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {3});
    for (int t = 0; t < 3; ++t)
        object.MarkTriangle(t);
    const std::uint32_t* influences = object.record.influenceCounts;
    EXPECT_FALSE(BreakObjectVertices(object.record, object.lod, false));
    EXPECT_EQ(object.record.vertexCount, 9);
    EXPECT_EQ(object.record.influenceCounts, influences); // not even reallocated
    EXPECT_EQ(object.Corners(), (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

namespace {

// Two triangles (0 1 2) and (3 4 5), vertices 2 and 3 at one place with UVs
// 0.005 apart; the corners of 2 and 3 are marked.
struct WeldCase {
    const char* name;
    // The radius is a distance in UV space; positions have to be equal.
    float radius;
    std::vector<std::uint16_t> corners;
    std::vector<int> projections;
    // An optional change to the finished object, or null to leave it as built.
    void (*change)(RestructureObject&);
    std::vector<std::uint16_t> expected;
    float keptU; // the u of the merged vertex 2
};

// In the first case vertex 3 merges into vertex 2, and the old 4 and 5 close the gap as 3 and 4.
// In the second, triangle (3 4 5) comes first, so vertex 3 survives with its u of 0.505; once
// vertex 2 is gone it is numbered 2 itself, which turns the corners into 2 3 4 and 0 1 2. The
// other cases each break one condition, so the six vertices remain.
const WeldCase kWeldCases[] = {
    {"0.005 apart with radius 0.01 merge into the first in triangle order", 0.01f, {0, 1, 2, 3, 4, 5}, {2}, nullptr,
     {0, 1, 2, 2, 3, 4}, 0.5f},
    {"the first in triangle order keeps its vertex, not the lowest index", 0.01f, {3, 4, 5, 0, 1, 2}, {2}, nullptr,
     {2, 3, 4, 0, 1, 2}, 0.505f},
    {"radius 0.004 merges nothing", 0.004f, {0, 1, 2, 3, 4, 5}, {2}, nullptr, {0, 1, 2, 3, 4, 5}, 0.5f},
    {"different positions never merge", 0.01f, {0, 1, 2, 3, 4, 5}, {2},
     [](RestructureObject& o) { o.lod.positions[3].z = 1e-6f; }, {0, 1, 2, 3, 4, 5}, 0.5f},
    {"different normals never merge", 0.01f, {0, 1, 2, 3, 4, 5}, {2},
     [](RestructureObject& o) { o.lod.normals[3] = {0, 1, 0}; }, {0, 1, 2, 3, 4, 5}, 0.5f},
    {"an unmarked corner takes no part", 0.01f, {0, 1, 2, 3, 4, 5}, {2},
     [](RestructureObject& o) { o.record.faces[1].cornerMarks[0] = 0; }, {0, 1, 2, 3, 4, 5}, 0.5f},
    {"corners of two projections are not welded", 0.01f, {0, 1, 2, 3, 4, 5}, {1, 1}, nullptr, {0, 1, 2, 3, 4, 5},
     0.5f},
};

std::unique_ptr<RestructureObject> WeldPair(const WeldCase& test)
{
    std::vector<Vector3> positions = {{0, 0, 0}, {1, 0, 0}, {5, 5, 5}, {5, 5, 5}, {2, 0, 0}, {3, 0, 0}};
    std::vector<MeshTexCoord> uvs = {{0, 0}, {0.2f, 0}, {0.5f, 0.5f}, {0.505f, 0.5f}, {0.7f, 0}, {0.8f, 0}};
    auto object = std::make_unique<RestructureObject>(positions, uvs, test.corners, test.projections);
    // The marks are found by vertex number, because the second case puts vertices 2 and 3 at
    // corners 5 and 0.
    for (int c = 0; c < 6; ++c)
        if (test.corners[c] == 2 || test.corners[c] == 3)
            object->MarkCorner(c / 3, c % 3);
    // Runs after the marking, as one of the changes clears a mark again.
    if (test.change)
        test.change(*object);
    return object;
}

} // namespace

TEST(VertexBreakTest, WeldMergesCloseCoincidentVerticesInsideAProjection)
{
    for (const WeldCase& test : kWeldCases) {
        SCOPED_TRACE(test.name);
        std::unique_ptr<RestructureObject> object = WeldPair(test);
        // Welding renumbers vertices but has to leave the marked corners as they are, so they are
        // recorded first.
        const std::vector<int> marks = object->MarkedCorners();
        const bool merges = test.expected != test.corners;
        EXPECT_EQ(WeldObjectVertices(object->record, object->lod, test.radius), merges);
        EXPECT_EQ(object->Corners(), test.expected);
        EXPECT_EQ(object->record.vertexCount, merges ? 5 : 6);
        // Index 4 is the u of vertex 2, which tells which of the two vertices survived.
        EXPECT_FLOAT_EQ(object->record.uvs[4], test.keptU);
        EXPECT_EQ(object->MarkedCorners(), marks);
    }
}

TEST(VertexBreakTest, AMergeOfVerticesAtDifferentPlacesChangesNothing)
{
    // Picked by position: entry 3 is the case that moves vertex 3 away from vertex 2. Reordering
    // the table would change this test.
    WeldCase apart = kWeldCases[3];
    std::unique_ptr<RestructureObject> object = WeldPair(apart);
    const std::vector<std::uint16_t> corners = object->Corners();
    // Starts as true, so the false found afterwards must have been written by the call.
    bool merged = true;
    EXPECT_FALSE(MergeObjectVertices(object->record, object->lod, &merged));
    EXPECT_FALSE(merged);
    EXPECT_EQ(object->Corners(), corners);
    EXPECT_EQ(object->record.vertexCount, 6);

    // Once the places match, the vertices merge although their UVs are still 0.005 apart, as this
    // merge takes no radius. It also shows that the refused attempt left the object usable.
    object->lod.positions[3].z = 5; // the same place again
    EXPECT_TRUE(MergeObjectVertices(object->record, object->lod, &merged));
    EXPECT_TRUE(merged);
    EXPECT_EQ(object->Corners(), (std::vector<std::uint16_t>{0, 1, 2, 2, 3, 4}));
}

namespace {

struct SkinBreakCase {
    const char* name;
    std::vector<SkinRun> runs;
    std::vector<SkinRun> broken; // after breaking vertex 0 of the fan
};

// A run is an influence count followed by a vertex count, and each list covers the fan's six
// vertices. Vertex 0 is in the first run, so its three copies raise that run from 1 to 4 while the
// others stay. Runs with equal influence counts are not joined, and an empty run keeps its place.
const SkinBreakCase kSkinBreakCases[] = {
    {"one run per influence count", {{1, 1}, {2, 5}}, {{1, 4}, {2, 5}}},
    {"runs of equal influence counts are counted apart", {{1, 1}, {2, 3}, {1, 2}}, {{1, 4}, {2, 3}, {1, 2}}},
    {"a run that holds no vertex is kept", {{1, 1}, {3, 0}, {2, 5}}, {{1, 4}, {3, 0}, {2, 5}}},
};

std::vector<std::pair<int, int>> RunPairs(const std::vector<SkinRun>& runs)
{
    std::vector<std::pair<int, int>> pairs;
    for (const SkinRun& run : runs)
        pairs.emplace_back(run.influenceCount, run.vertexCount);
    return pairs;
}

int RunVertices(const std::vector<SkinRun>& runs)
{
    int sum = 0;
    for (const SkinRun& run : runs)
        sum += run.vertexCount;
    return sum;
}

// The number of weights the runs call for: {1, 4}, {2, 5} needs 4 + 10 = 14, and there must be as
// many bone indices.
std::size_t RunEntries(const std::vector<SkinRun>& runs)
{
    std::size_t sum = 0;
    for (const SkinRun& run : runs)
        sum += static_cast<std::size_t>(run.vertexCount * run.influenceCount);
    return sum;
}

} // namespace

TEST(VertexBreakTest, SkinnedObjectsKeepOneWeightPerInfluence)
{
    for (const SkinBreakCase& test : kSkinBreakCases) {
        SCOPED_TRACE(test.name);
        std::unique_ptr<RestructureObject> fan = BreakFan();
        fan->Skin(test.runs);
        // Both arrays are copied now, since the break and the merge rewrite them and the end state
        // is compared with the start.
        const DefaultInitVector<float> weights = fan->lod.weights;
        const DefaultInitVector<std::uint32_t> bones = fan->lod.boneIndices;
        fan->MarkCorner(0, 0);
        // The widened marks are kept so that the merge below finds all four copies of vertex 0
        // marked.
        ASSERT_TRUE(BreakObjectVertices(fan->record, fan->lod, true));
        EXPECT_EQ(RunPairs(fan->lod.runs), RunPairs(test.broken));
        EXPECT_EQ(RunVertices(fan->lod.runs), fan->record.vertexCount);
        ASSERT_EQ(fan->lod.weights.size(), RunEntries(test.broken));
        ASSERT_EQ(fan->lod.boneIndices.size(), fan->lod.weights.size());
        for (int copy = 0; copy < 4; ++copy) { // vertex 0 has one influence
            EXPECT_EQ(fan->lod.weights[copy], weights[0]);
            EXPECT_EQ(fan->lod.boneIndices[copy], bones[0]);
            EXPECT_EQ(fan->record.influenceCounts[copy], 1u);
        }
        // Vertex 0 had one weight and now has four, so entry 4 onwards must equal the old entries
        // from 1 onwards.
        EXPECT_EQ(std::vector<float>(fan->lod.weights.begin() + 4, fan->lod.weights.end()),
                  std::vector<float>(weights.begin() + 1, weights.end()));

        // The copies still agree in place, so the merge undoes the break completely: runs,
        // weights, bone indices and corners are those of the start.
        ASSERT_TRUE(MergeObjectVertices(fan->record, fan->lod));
        EXPECT_EQ(RunPairs(fan->lod.runs), RunPairs(test.runs));
        EXPECT_EQ(fan->lod.weights, weights);
        EXPECT_EQ(fan->lod.boneIndices, bones);
        EXPECT_EQ(fan->Corners(), (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5}));
    }
}
