/*
 * Builds small objects in memory, joins or splits their projections, and checks triangle order,
 * projection fields, colours and vertices afterwards. Positions and fields are numbered so that a
 * value read after the move tells which triangle, vertex or projection it came from. The fixture
 * replaces the scene's random source with a counter, which makes colours predictable and shows how
 * many draws a call made; the counter restarts before a case that compares colours.
 */
#include "editor/uv/ProjectionJoin.h"
#include "editor/uv/tests/RestructureObject.h"
#include "effects/scene/SceneRandom.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

int g_joinRandomDraw = 0;
int ScriptedJoinRandom()
{
    // The increment comes before the read, so the first draw after a reset is 257, which counts as
    // 1 modulo 256.
    return 256 + ++g_joinRandomDraw;
}

// The rand() source counts 1, 2, 3, ... (plus 256, which mod 256 drops).
class ProjectionJoinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counter outlives a test, so it restarts here; the source found on entry is kept for
        // TearDown to put back.
        g_joinRandomDraw = 0;
        previous_ = SetSceneRandomSource(ScriptedJoinRandom);
    }
    void TearDown() override { SetSceneRandomSource(previous_); }

    // Four projections of two triangles each, every triangle on its own
    // vertices; projection p has flags mapped | vectors set, normal x = p,
    // up y = 10 p and cylinder rectangle max u = 100 p.
    static std::unique_ptr<RestructureObject> FourProjections()
    {
        std::vector<Vector3> positions;
        std::vector<MeshTexCoord> uvs;
        std::vector<std::uint16_t> corners;
        // Triangle t owns vertices 3t to 3t + 2, so the first corner of a moved triangle still
        // names its old place: corner 18 means triangle 6.
        for (int v = 0; v < 24; ++v) {
            positions.push_back({static_cast<float>(v), 0, 0});
            uvs.push_back({0, 0});
            corners.push_back(static_cast<std::uint16_t>(v));
        }
        auto object = std::make_unique<RestructureObject>(positions, uvs, corners, std::vector<int>{2, 2, 2, 2});
        for (int p = 0; p < 4; ++p) {
            ProjectionRecord& projection = object->record.projections[p];
            projection.flags = kProjectionMapped | kProjectionVectorsSet;
            projection.normal[0] = static_cast<float>(p);
            projection.up[1] = static_cast<float>(10 * p);
            projection.cylinderRect[2] = static_cast<float>(100 * p);
        }
        return object;
    }
    // fileIndex travels with a face, so reading it in the present order gives the permutation that
    // a join or split applied.
    static std::vector<int> FileOrder(const SceneObject& record)
    {
        std::vector<int> order;
        for (int f = 0; f < record.faceCount; ++f)
            order.push_back(record.faces[f].fileIndex);
        return order;
    }
    static std::vector<int> ProjectionIndices(const SceneObject& record)
    {
        std::vector<int> indices;
        for (int f = 0; f < record.faceCount; ++f)
            indices.push_back(record.faces[f].projectionIndex);
        return indices;
    }

private:
    SceneRandomSource previous_ = nullptr;
};

struct JoinCase {
    const char* name;
    std::vector<int> selected;
    std::vector<int> fileOrder;   // where each triangle was before
    std::vector<int> indices;     // its projection index afterwards
    std::vector<int> from;        // the projection whose fields each record keeps
    std::vector<int> firsts, counts;
};

// In the first case triangles 6 and 7 of projection 3 go behind 2 and 3 of projection 1, which
// grows to four from position 2, and projection 2 now starts at 6. The last case lists its
// selection as 3, 0, 2, yet the result follows the order of the projections.
const JoinCase kJoinCases[] = {
    {"1 and 3 of four: the triangles of 3 follow those of 1",
     {1, 3},
     {0, 1, 2, 3, 6, 7, 4, 5},
     {0, 0, 1, 1, 1, 1, 2, 2},
     {0, 1, 2},
     {0, 2, 6},
     {2, 4, 2}},
    {"0 and 1 of four: 2 and 3 move down with their own fields",
     {0, 1},
     {0, 1, 2, 3, 4, 5, 6, 7},
     {0, 0, 0, 0, 1, 1, 2, 2},
     {0, 2, 3},
     {0, 4, 6},
     {4, 2, 2}},
    {"0, 2 and 3 of four", {3, 0, 2}, {0, 1, 4, 5, 6, 7, 2, 3}, {0, 0, 0, 0, 0, 0, 1, 1}, {0, 1}, {0, 6}, {6, 2}},
};

} // namespace

TEST_F(ProjectionJoinTest, SelectedProjectionsJoinTheFirstAndTheRestMoveDown)
{
    for (const JoinCase& test : kJoinCases) {
        SCOPED_TRACE(test.name);
        g_joinRandomDraw = 0;
        std::unique_ptr<RestructureObject> object = FourProjections();
        SceneObject& record = object->record;
        for (int p : test.selected)
            record.projections[p].flags |= kProjectionSelected;
        ASSERT_TRUE(JoinObjectProjections(record, object->lod));
        EXPECT_EQ(FileOrder(record), test.fileOrder);
        EXPECT_EQ(ProjectionIndices(record), test.indices);
        ASSERT_EQ(record.projectionCount, static_cast<int>(test.from.size()));
        for (int p = 0; p < record.projectionCount; ++p) {
            const ProjectionRecord& projection = record.projections[p];
            const auto from = static_cast<float>(test.from[p]);
            // Comparing the whole flag word also proves that the selected bit is gone from the
            // joined projection.
            EXPECT_EQ(projection.flags, kProjectionMapped | kProjectionVectorsSet) << p;
            EXPECT_EQ(projection.normal[0], from) << p;
            EXPECT_EQ(projection.up[1], 10 * from) << p;
            EXPECT_EQ(projection.cylinderRect[2], 100 * from) << p;
            EXPECT_EQ(projection.firstTriangle, test.firsts[p]) << p;
            EXPECT_EQ(projection.triangleCount, test.counts[p]) << p;
            // Three draws are expected for each remaining projection, in index order, packed from
            // high to low byte: projection 1 gets 4 * 65536 + 5 * 256 + 6.
            const auto draw = static_cast<std::uint32_t>(3 * p);
            EXPECT_EQ(projection.colour, (draw + 1) * 65536 + (draw + 2) * 256 + draw + 3) << p;
        }
        // the triangles moved with their vertices
        for (int f = 0; f < record.faceCount; ++f)
            EXPECT_EQ(record.triangles[3 * f], 3 * test.fileOrder[f]) << f;
    }
}

// A refusal must leave no trace: the count and the selection stay, and no colour is drawn.
TEST_F(ProjectionJoinTest, OneSelectedProjectionJoinsNothing)
{
    std::unique_ptr<RestructureObject> object = FourProjections();
    object->record.projections[2].flags |= kProjectionSelected;
    EXPECT_FALSE(JoinObjectProjections(object->record, object->lod));
    EXPECT_EQ(object->record.projectionCount, 4);
    EXPECT_EQ(object->record.projections[2].flags & kProjectionSelected, kProjectionSelected);
    EXPECT_EQ(g_joinRandomDraw, 0);
}

// Triangles 2 and 3 are all of projection 1, so taking them out empties it and it disappears: 4 -
// 1 + 1 leaves four. The old projections 2 and 3 move down by one and the new one goes last.
TEST_F(ProjectionJoinTest, CreatingFromAWholeProjectionKeepsTheCount)
{
    std::unique_ptr<RestructureObject> object = FourProjections();
    SceneObject& record = object->record;
    record.projections[0].flags |= kProjectionSelected;
    object->MarkTriangle(2);
    object->MarkTriangle(3);
    ASSERT_TRUE(HasMarkedTriangle(record));
    CreateObjectProjection(record, object->lod);
    ASSERT_EQ(record.projectionCount, 4);
    EXPECT_EQ(FileOrder(record), (std::vector<int>{0, 1, 4, 5, 6, 7, 2, 3}));
    const float kept[] = {0, 2, 3};
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(record.projections[p].normal[0], kept[p]) << p;
    const ProjectionRecord& added = record.projections[3];
    EXPECT_EQ(added.flags, kProjectionMapped);
    // The source projection had normal x = 1, so a zero shows that its vectors were not copied.
    EXPECT_EQ(added.normal[0], 0);
    EXPECT_EQ(added.firstTriangle, 6);
    EXPECT_EQ(added.triangleCount, 2);
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(record.projections[p].flags & kProjectionSelected, 0) << p;
    // No triangle shared a vertex with another, so the split needs no duplicates.
    EXPECT_EQ(record.vertexCount, 24);
}

TEST_F(ProjectionJoinTest, CreatingFromOneMiddleTriangleGivesItVerticesOfItsOwn)
{
    // A strip (0 1 2) (1 3 2) (2 3 4) in one projection; the middle one is marked.
    std::vector<Vector3> positions;
    std::vector<MeshTexCoord> uvs;
    for (int v = 0; v < 5; ++v) {
        positions.push_back({static_cast<float>(v), static_cast<float>(v % 2), 0});
        uvs.push_back({0.1f * static_cast<float>(v), 0.2f * static_cast<float>(v % 2)});
    }
    RestructureObject strip(positions, uvs, {0, 1, 2, 1, 3, 2, 2, 3, 4}, {3});
    strip.MarkTriangle(1);
    CreateObjectProjection(strip.record, strip.lod);
    SceneObject& record = strip.record;
    ASSERT_EQ(record.projectionCount, 2);
    // The outer triangles close up and the marked one moves to the end. The outer two use 5
    // vertices between them and the moved one gets 3, hence 8 in total.
    EXPECT_EQ(FileOrder(record), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(record.projections[1].firstTriangle, 2);
    EXPECT_EQ(record.projections[1].triangleCount, 1);
    // the outer two share their vertex 2 again; the middle one has three of its own
    EXPECT_EQ(record.vertexCount, 8);
    const std::vector<std::uint16_t> corners = strip.Corners();
    EXPECT_EQ(corners[2], corners[3]);
    for (int k = 6; k < 9; ++k)
        for (int other = 0; other < 6; ++other)
            EXPECT_NE(corners[k], corners[other]);
    for (int c = 0; c < 9; ++c) {
        // Old vertex numbers in the new corner order; x was set to the vertex number, so it
        // identifies a copy as well as an original.
        const int was[] = {0, 1, 2, 2, 3, 4, 1, 3, 2};
        EXPECT_EQ(strip.lod.positions[corners[c]].x, static_cast<float>(was[c])) << c;
    }
    EXPECT_EQ(strip.MarkedCorners(), (std::vector<int>{6, 7, 8}));
}
