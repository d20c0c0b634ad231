/*
 * Checks how a mesh deforms vertices, in two stages. Loading turns the bone influences of a
 * skinned object into a palette of used nodes and into span lists, where a span covers
 * neighbouring vertices that have the same bone in the same slot. The skinning calls then map
 * nodes to matrices and write positions and normals to the caller's buffers, as chosen by flags.
 * The tests look at the palettes and spans directly and compare the skinned output with sums
 * worked out by hand or by a plain loop.
 */
#include "render/FastInvSqrt.h"
#include "render/Mesh.h"

#include "testing/MathExpect.h"
#include "testing/SkinFixture.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace {

using Influences = std::vector<std::vector<FixtureInfluence>>;

// One skinned object "Skin" (node 0) followed by bone nodes 1 to 8.
std::unique_ptr<Mesh> LoadSkin(const std::vector<Vector3>& positions, const Influences& influences)
{
    // The influences are listed per vertex, so their number decides which span list a vertex
    // belongs to. Bone numbers are node indices, and the object itself takes node 0.
    return LoadFixtureMesh("skin.msh", {MakeFixtureObject("Skin", positions, {}, influences)}, 8);
}

Matrix4 Translation(float x, float y, float z)
{
    Matrix4 m;
    Matrix4Translation(m, {x, y, z});
    return m;
}

Matrix4 Scaling(float s)
{
    Matrix4 m;
    Matrix4Scaling(m, {s, s, s});
    return m;
}

// Node i uses matrix i.
std::vector<std::int32_t> IdentityNodeMap(int nodes)
{
    std::vector<std::int32_t> map(nodes);
    for (int i = 0; i < nodes; ++i)
        map[i] = i;
    return map;
}

// A plain copy of a span that can be compared and printed. The field firstEntry counts in the flat
// list of bone entries of the whole object, and firstSlot tells whether the bone is the first one
// of its vertices.
struct SpanValues {
    std::int32_t bone, firstEntry, firstVertex, vertexCount;
    bool firstSlot;
    bool operator==(const SpanValues&) const = default;
};

// Lets the test framework print readable spans when a comparison of whole lists fails.
std::ostream& operator<<(std::ostream& out, const SpanValues& s)
{
    return out << "{bone " << s.bone << ", entry " << s.firstEntry << ", vertex " << s.firstVertex << " x"
               << s.vertexCount << (s.firstSlot ? ", first slot}" : "}");
}

std::vector<SpanValues> Spans(const InfluenceSpanList& list)
{
    std::vector<SpanValues> result;
    for (const InfluenceSpan& span : list)
        result.push_back({span.bone, span.firstEntry, span.firstVertex, span.vertexCount, span.firstSlot != 0});
    return result;
}

struct MeshSkinningTest : testing::Test {
    TempDir dir;
};

TEST_F(MeshSkinningTest, PaletteHoldsTheUsedNodesInRisingOrder)
{
    // The vertices use bones 7, 4 and 4. The palette drops the repeat and sorts, giving {4, 7};
    // paletteMap is the reverse table with one element per node, here 9, and -1 for nodes that are
    // not used.
    auto mesh = LoadSkin({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{{7, 1}}, {{4, 1}}, {{4, 1}}});
    const MeshObjectLevel& lod = mesh->Object(0, 0);
    EXPECT_EQ(lod.paletteSize, 2);
    EXPECT_EQ(lod.palette, (std::vector<std::int32_t>{4, 7}));
    std::vector<std::int32_t> map(9, -1);
    map[4] = 0;
    map[7] = 1;
    EXPECT_EQ(lod.paletteMap, map);
}

TEST_F(MeshSkinningTest, SpansFollowRunsSlotsAndBones)
{
    // In the second case the flat entries are 1 3 1 5. Bone 1 fills the first slot of both
    // vertices and makes one span, while bones 3 and 5 share the second slot and make one each, at
    // entries 1 and 3. The step from vertex to vertex within a span is the number of influences,
    // here 2.
    const struct {
        const char* name;
        Influences influences;
        // Index of the span list, one less than the number of influences per vertex.
        int list;
        // Spans are sorted by bone and, for the same bone, by first entry. In the third case bone
        // 3 has a span at entry 3 for one vertex and another at entry 4 that continues at entry 7.
        std::vector<SpanValues> spans;
    } cases[] = {
        {"one influence, bones 4 4 7",
         {{{4, 1}}, {{4, 1}}, {{7, 1}}},
         0,
         {{4, 0, 0, 2, true}, {7, 2, 2, 1, true}}},
        {"two influences, pairs (1 3) (1 5)",
         {{{1, .5f}, {3, .5f}}, {{1, .5f}, {5, .5f}}},
         1,
         {{1, 0, 0, 2, true}, {3, 1, 0, 1, false}, {5, 3, 1, 1, false}}},
        {"entries continue over earlier runs",
         {{{2, 1}}, {{2, 1}}, {{6, .5f}, {3, .25f}, {3, .25f}}, {{6, .5f}, {1, .25f}, {3, .25f}}},
         2,
         {{1, 6, 3, 1, false}, {3, 3, 2, 1, false}, {3, 4, 2, 2, false},
          {6, 2, 2, 2, true}}},
        {"a bone met again after another starts a new span",
         {{{5, 1}}, {{2, 1}}, {{5, 1}}},
         0,
         {{2, 1, 1, 1, true}, {5, 0, 0, 1, true}, {5, 2, 2, 1, true}}},
    };
    for (const auto& c : cases) {
        std::vector<Vector3> positions(c.influences.size(), Vector3{0, 0, 0});
        auto mesh = LoadSkin(positions, c.influences);
        const MeshObjectLevel& lod = mesh->Object(0, 0);
        EXPECT_EQ(Spans(lod.influenceSpans[c.list]), c.spans) << c.name;
    }
}

TEST_F(MeshSkinningTest, SpanListsRebuildEachSpanFromItsEntryAndRun)
{
    const struct {
        const char* name;
        // Each run gives the influences per vertex and then the number of vertices. Entries and
        // vertices are counted on across runs: after {2, 2} the next vertex is 2 and its first
        // entry is 4.
        std::vector<SkinRun> runs;
        std::vector<std::uint32_t> bones;
        // Limits the spans: with 2 vertices, a run that would begin at vertex 2 adds nothing even
        // though it has entries.
        std::int32_t vertexCount;
        std::array<std::vector<SpanValues>, kMaxBonesPerVertex> lists;
    } cases[] = {
        {"a run without vertices between two runs of two influences",
         {{2, 2}, {2, 0}, {1, 0}, {2, 1}},
         {3, 0, 3, 1, 0, 2},
         3,
         {{{}, {{0, 1, 0, 1, false}, {0, 4, 2, 1, true}, {1, 3, 1, 1, false}, {2, 5, 2, 1, false}, {3, 0, 0, 2, true}}}}},
        {"runs past the vertex count hold no spans", {{1, 2}, {3, 1}}, {5, 5, 1, 2, 3}, 2, {{{{5, 0, 0, 2, true}}}}},
        {"a run of one influence between two runs of two, all on one bone",
         {{2, 1}, {1, 1}, {2, 1}},
         {5, 5, 5, 5, 5},
         3,
         {{{{5, 2, 1, 1, true}}, {{5, 0, 0, 1, true}, {5, 1, 0, 1, false}, {5, 3, 2, 1, true}, {5, 4, 2, 1, false}}}}},
        {"one bone over every slot of four",
         {{4, 2}},
         {0, 0, 0, 0, 0, 0, 0, 0},
         2,
         {{{}, {}, {}, {{0, 0, 0, 2, true}, {0, 1, 0, 2, false}, {0, 2, 0, 2, false}, {0, 3, 0, 2, false}}}}},
    };
    for (const auto& c : cases) {
        // The last argument, 6, is above the highest bone index in these cases, which is 5. Spans
        // do not join across runs: bone 5 on vertices 0 and 2 keeps separate spans because vertex
        // 1 lies in another list.
        const auto lists = BuildInfluenceSpanLists(c.runs, c.bones, c.vertexCount, 6);
        for (int k = 0; k < kMaxBonesPerVertex; ++k) {
            EXPECT_EQ(Spans(lists[k]), c.lists[k]) << c.name << ", list " << k;
            // Ends the test on a difference in size, since the loop below reads both lists with
            // the same index.
            ASSERT_EQ(lists[k].size(), c.lists[k].size()) << c.name;
            EXPECT_EQ(lists[k].empty(), c.lists[k].empty()) << c.name;
            // Reads from the last span to the first, so access by index is tested apart from the
            // forward walk in Spans.
            for (std::size_t i = lists[k].size(); i-- > 0;)
                EXPECT_EQ(lists[k][i].firstVertex, c.lists[k][i].firstVertex) << c.name << ", span " << i;
        }
    }
}

TEST_F(MeshSkinningTest, SpansOfListsWhoseEntriesReachPastTwoBytes)
{
    // A run of one influence on bone 0, then 1 from vertex `change` on, after
    // a run of two influences that puts the list's first entry at 2.
    const struct {
        const char* name;
        std::int32_t vertices;
        std::int32_t change;
    } cases[] = {{"the last entry fits in two bytes", 0x10000, 0xFFF0}, {"it does not", 0x10001, 0x10000},
                 {"far past", 70000, 65540}};
    for (const auto& c : cases) {
        // Vertex 0 has two influences and takes entries 0 and 1. In the second case bone 1 then
        // begins at entry 2 + 65536 = 65538 and vertex 65537, and covers a single vertex.
        const std::vector<SkinRun> runs{{2, 1}, {1, c.vertices}};
        std::vector<std::uint32_t> bones{3, 4};
        for (std::int32_t v = 0; v < c.vertices; ++v)
            bones.push_back(v < c.change ? 0 : 1);
        // One more vertex than in the long run, because the run of two influences adds vertex 0.
        const auto lists = BuildInfluenceSpanLists(runs, bones, c.vertices + 1, 6);
        EXPECT_EQ(Spans(lists[0]), (std::vector<SpanValues>{{0, 2, 1, c.change, true},
                                                            {1, 2 + c.change, 1 + c.change, c.vertices - c.change, true}}))
            << c.name;
        EXPECT_EQ(Spans(lists[1]), (std::vector<SpanValues>{{3, 0, 0, 1, true}, {4, 1, 0, 1, false}})) << c.name;
    }
}

TEST_F(MeshSkinningTest, EveryLevelFileGetsItsOwnPaletteAndSpans)
{
    FixtureMesh level;
    level.objects = {MakeFixtureObject("Skin", {{0, 0, 0}, {1, 0, 0}}, {}, {{{6, 1}}, {{2, .5f}, {6, .5f}}})};
    // The level file must exist before LoadSkin loads the base, as level files are looked for at
    // that time.
    WriteMeshFixture("skin_lod1.msh", level);
    auto mesh = LoadSkin({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{{7, 1}}, {{4, 1}}, {{4, 1}}});
    EXPECT_EQ(mesh->Object(0, 0).palette, (std::vector<std::int32_t>{4, 7}));
    const MeshObjectLevel& lod1 = mesh->Object(1, 0);
    EXPECT_EQ(lod1.palette, (std::vector<std::int32_t>{2, 6}));
    // The flat entries of this level are 6, 2, 6. The first belongs to the vertex with one
    // influence, and the other two to the next vertex, so the second list starts at entry 1 and
    // vertex 1.
    EXPECT_EQ(Spans(lod1.influenceSpans[0]), (std::vector<SpanValues>{{6, 0, 0, 1, true}}));
    EXPECT_EQ(Spans(lod1.influenceSpans[1]), (std::vector<SpanValues>{{2, 1, 1, 1, true}, {6, 2, 1, 1, false}}));
    EXPECT_EQ(&mesh->Object(4, 0), &lod1); // later levels share level 1
}

TEST_F(MeshSkinningTest, WeightedSumOfTheInfluences)
{
    std::vector<Matrix4> matrices(9, Translation(0, 0, 0));
    matrices[1] = Translation(4, 0, 0);
    matrices[2] = Translation(0, 4, 0);
    matrices[3] = Translation(0, 0, 8);
    matrices[4] = Scaling(2);
    // In the four-bone case the point (1, 1, 1) goes to (2, 2, 2), (1, 1, 9), (1, 5, 1) and (5, 1,
    // 1); a quarter of each adds up to (2.25, 2.25, 3.25). The last case has weight 0 and still
    // moves fully, because a single bone counts as weight 1.
    const struct {
        const char* name;
        Vector3 position;
        std::vector<FixtureInfluence> influences;
        Vector3 expected;
    } cases[] = {
        {"0.25 and 0.75 on two translations", {0, 0, 0}, {{1, .25f}, {2, .75f}}, {1, 3, 0}},
        {"first bone is not the lowest", {0, 0, 0}, {{2, .25f}, {1, .75f}}, {3, 1, 0}},
        {"three bones, descending", {0, 0, 0}, {{3, .5f}, {2, .25f}, {1, .25f}}, {1, 1, 4}},
        {"four bones, lowest last", {1, 1, 1}, {{4, .25f}, {3, .25f}, {2, .25f}, {1, .25f}}, {2.25f, 2.25f, 3.25f}},
        {"a bone twice", {0, 0, 0}, {{2, .25f}, {1, .25f}, {2, .25f}, {1, .25f}}, {2, 2, 0}},
        {"one bone, weight not read", {1, 2, 3}, {{4, 0.0f}}, {2, 4, 6}},
    };
    const std::vector<std::int32_t> nodeMap = IdentityNodeMap(9);
    for (const auto& c : cases) {
        auto mesh = LoadSkin({c.position}, {c.influences});
        // Starting values that would spoil the sums if the first bone added to the buffer instead
        // of overwriting it.
        Vector3 position{-9, -9, -9};
        Vector3 normal{-9, -9, -9};
        mesh->SkinObjectVertices(0, 0, nodeMap.data(), matrices.data(), &position, &normal,
                                 kDeformPositions | kDeformNormals);
        EXPECT_TRUE(Vec3Near(position, c.expected)) << c.name;
        float normalZ = 0; // translations keep the normal, Bone4 doubles it
        for (const FixtureInfluence& influence : c.influences)
            normalZ += (c.influences.size() == 1 ? 1.0f : influence.weight) * (influence.bone == 4 ? 2.0f : 1.0f);
        EXPECT_TRUE(Vec3Near(normal, {0, 0, normalZ})) << c.name;
    }
}

// Every vertex against a plain per-vertex sum, over all influence counts,
// bones in any order and several vertices per span.
TEST_F(MeshSkinningTest, MatchesThePerVertexSumOnARandomSkin)
{
    // The fixed seed makes the engine give the same numbers on each run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    std::vector<Vector3> positions;
    Influences influences;
    for (int k = 1; k <= 4; ++k) {
        for (int v = 0; v < 12; ++v) {
            positions.push_back({value(random), value(random), value(random)});
            std::vector<FixtureInfluence> vertex;
            // The term v / 4 moves the bones on after every four vertices, and j * 3 keeps the
            // slots apart. With a draw of 2, v = 5 and j = 1, the bone is 1 + (2 + 1 + 3) % 8 = 7.
            // Weights lie between 0 and 1 and need not add up to 1.
            for (int j = 0; j < k; ++j)
                vertex.push_back({static_cast<std::uint32_t>(1 + (random() % 3 + v / 4 + j * 3) % 8),
                                  (value(random) + 2.0f) / 4.0f});
            influences.push_back(vertex);
        }
    }
    std::vector<Matrix4> matrices(12);
    for (Matrix4& m : matrices)
        for (float& f : m.m)
            f = value(random);
    std::vector<std::int32_t> nodeMap = IdentityNodeMap(9);
    // Reversed so that using a bone number directly as a matrix index would give wrong results.
    std::reverse(nodeMap.begin(), nodeMap.end()); // node n uses matrix 8 - n

    auto mesh = LoadSkin(positions, influences);
    std::vector<Vector3> outPositions(positions.size()), outNormals(positions.size());
    mesh->SkinObjectVertices(0, 0, nodeMap.data(), matrices.data(), outPositions.data(), outNormals.data(),
                             kDeformPositions | kDeformNormals);
    for (std::size_t v = 0; v < positions.size(); ++v) {
        Vector3 p{0, 0, 0}, n{0, 0, 0};
        const bool single = influences[v].size() == 1;
        for (const FixtureInfluence& influence : influences[v]) {
            const Matrix4& m = matrices[nodeMap[influence.bone]];
            Vector3 tp, tn;
            Matrix4TransformPoint(m, positions[v], tp);
            Matrix4TransformVector(m, {0, 0, 1}, tn);
            const float w = single ? 1.0f : influence.weight;
            p = p + w * tp;
            n = n + w * tn;
        }
        // The mesh adds up bone by bone and this loop vertex by vertex. Float sums depend on the
        // order, so a small tolerance is needed.
        EXPECT_TRUE(Vec3Near(outPositions[v], p, 1e-4f)) << "vertex " << v;
        EXPECT_TRUE(Vec3Near(outNormals[v], n, 1e-4f)) << "vertex " << v;
    }
}

TEST_F(MeshSkinningTest, FlagsChooseTheOutputsAndNormalisation)
{
    std::vector<Matrix4> matrices(9, Scaling(3));
    const std::vector<std::int32_t> nodeMap = IdentityNodeMap(9);
    auto mesh = LoadSkin({{1, 1, 1}, {1, 0, 0}}, {{{1, .5f}, {2, .5f}}, {{3, 1}}});
    Vector3 positions[2] = {{-9, -9, -9}, {-9, -9, -9}};
    Vector3 normals[2] = {{-9, -9, -9}, {-9, -9, -9}};

    // Without the position flag the position buffer keeps its -9. Without the normalise flag the
    // normal keeps the matrix scale: 0.5 * 3 + 0.5 * 3 = 3.
    mesh->SkinObjectVertices(0, 0, nodeMap.data(), matrices.data(), positions, normals, kDeformNormals);
    EXPECT_TRUE(Vec3Near(positions[0], {-9, -9, -9}));
    EXPECT_TRUE(Vec3Near(normals[0], {0, 0, 3}));

    mesh->SkinObjectVertices(0, 0, nodeMap.data(), matrices.data(), positions, normals,
                             kDeformPositions | kDeformNormals | kDeformNormalize);
    EXPECT_TRUE(Vec3Near(positions[0], {3, 3, 3}));
    EXPECT_TRUE(Vec3Near(positions[1], {3, 0, 0}));
    // The wider tolerance leaves room for a normalisation that is not exact.
    for (const Vector3& n : normals)
        EXPECT_NEAR(n.z, 1.0f, 0.002f);
}

TEST_F(MeshSkinningTest, RigidTransformCorrectsScaledNormals)
{
    // For scale 2 the normal is multiplied by 0.5 and 1.1111112 and ends at about 1.11; for scale
    // 0.5 it ends at about 0.91. A scale of 1.05 is close enough to 1 to get no correction, so the
    // normal stays at 1.05.
    const struct {
        float scale;
        float normalZ; // of the normal (0, 0, 1)
    } cases[] = {
        {2.0f, 2.0f * 0.5f * 1.1111112f},
        {1.05f, 1.05f},
        {1.0f, 1.0f},
        {0.5f, 0.5f * 2.0f * 0.9090909f},
    };
    auto mesh = LoadFixtureMesh("rigid.msh", {MakeFixtureObject("Box", {{1, 2, 3}, {0, 0, 0}, {1, 0, 0}}, {{{0, 1, 2}}})},
                                0);
    // Sends node 0 to matrix 1. Matrix 0 moves points by 50, so taking it by mistake would show at
    // once.
    const std::int32_t nodeMap[1] = {1};
    for (const auto& c : cases) {
        Matrix4 matrices[2] = {Translation(50, 50, 50), Scaling(c.scale)};
        // Adds a shift of 10 along x. It must appear in the positions but not in the normals,
        // which are directions.
        matrices[1].m[12] = 10;
        Vector3 positions[3], normals[3];
        mesh->TransformObjectVertices(0, 0, nodeMap, matrices, positions, normals,
                                      kDeformPositions | kDeformNormals | kDeformNormalize);
        EXPECT_TRUE(Vec3Near(positions[0], {10 + c.scale, 2 * c.scale, 3 * c.scale})) << c.scale;
        EXPECT_TRUE(Vec3Near(normals[2], {0, 0, c.normalZ})) << c.scale;

        // Without the normalise flag no correction is made, and the normal has the plain scale as
        // its length.
        mesh->TransformObjectVertices(0, 0, nodeMap, matrices, positions, normals, kDeformNormals);
        EXPECT_TRUE(Vec3Near(normals[1], {0, 0, c.scale})) << c.scale;
    }
}

TEST_F(MeshSkinningTest, ObjectsWithoutVerticesAreLeftUntouched)
{
    auto mesh = LoadFixtureMesh("empty.msh",
                                {MakeFixtureObject("Rigid", {}, {}), MakeFixtureObject("Skin", {}, {}, {})}, 2);
    std::vector<Matrix4> matrices(4, Scaling(2));
    const std::vector<std::int32_t> nodeMap = IdentityNodeMap(4);
    // Room for one vertex, filled with a marker, so a write by either call for an object with no
    // vertices would be noticed.
    Vector3 position{-9, -9, -9}, normal{-9, -9, -9};
    mesh->TransformObjectVertices(0, 0, nodeMap.data(), matrices.data(), &position, &normal, 0x7);
    mesh->SkinObjectVertices(0, 1, nodeMap.data(), matrices.data(), &position, &normal, 0x7);
    EXPECT_TRUE(Vec3Near(position, {-9, -9, -9}));
    EXPECT_TRUE(Vec3Near(normal, {-9, -9, -9}));
}

} // namespace
