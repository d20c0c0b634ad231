/*
 * Opens a small mesh from a temporary file, edits its UVs through the scene records and walks the
 * undo history back and forth. TakeUvUndoSnapshot has to come before an edit, as it saves the
 * state the edit will replace; SwapUvUndoSnapshot then exchanges saved and current state,
 * backwards with false and forwards with true. The tests follow the first u of "box" as a simple
 * mark of which state is current, and check the record and the mesh level together, since the
 * record points into the level's arrays.
 */
#include "editor/app/tests/MeshSceneFixture.h"
#include "editor/uv/MeshObjectRebuild.h"
#include "editor/uv/UvUndo.h"

#include <numeric>

namespace {

// Undo over an opened mesh: "box" (two projections) and the skinned "Crew".
class UvUndoTest : public MeshSceneTest {
protected:
    void SetUp() override
    {
        MeshSceneTest::SetUp();
        FixtureMesh mesh = MeshOf({ObjectWithFaceValues("box", {0, 0, 1}), MakeSkinnedObject("Crew", {{1, 3}, {2, 3}}, 2)});
        for (const FixtureMeshObject& object : mesh.objects)
            mesh.nodeNames.push_back(object.name);
        mesh.nodeNames.push_back("Bip01");
        // A fatal failure in SetUp keeps the test body from running on a mesh that did not open.
        ASSERT_TRUE(Open((dir.Path() / "undo.msh").string(), mesh));
    }
    // Looked up on every call, because a swap can change where the UVs are stored and a kept
    // reference could then be stale.
    float& U0() { return Record("box").uvs[0]; }
    MeshObjectLevel& Lod(const std::string& name)
    {
        return core.mesh->Object(core.currentLevelOfDetail, Record(name).meshObjectIndex);
    }
    // Edits numbered 1, 2, ...: each takes a snapshot and then sets the first u.
    void Edits(int count, float first)
    {
        for (int i = 0; i < count; ++i) {
            // Edits(3, 1) sets 1, 2 and 3, and its snapshots hold the old value, 1 and 2.
            TakeUvUndoSnapshot(core);
            U0() = first + static_cast<float>(i);
        }
    }
    int UndoAll(std::vector<float>* restored = nullptr)
    {
        int steps = 0;
        // Ends when there is nothing left to undo. `restored` receives the values from the newest
        // state to the oldest.
        while (SwapUvUndoSnapshot(core, false)) {
            ++steps;
            if (restored)
                restored->push_back(U0());
        }
        return steps;
    }
    int RunSum(const std::string& name)
    {
        int sum = 0;
        for (const SkinRun& run : Lod(name).runs)
            sum += run.vertexCount;
        return sum;
    }
};

} // namespace

TEST_F(UvUndoTest, UndoAndRedoExchangeTheEditedState)
{
    EXPECT_FALSE(SwapUvUndoSnapshot(core, false)); // nothing taken since the mesh was opened
    EXPECT_FALSE(SwapUvUndoSnapshot(core, true));
    U0() = 0.25f;
    Edits(1, 0.75f);
    EXPECT_EQ(core.meshChanged, 1);
    EXPECT_EQ(core.meshReady, 1);
    EXPECT_TRUE(SwapUvUndoSnapshot(core, false));
    EXPECT_FLOAT_EQ(U0(), 0.25f);
    // The record has to follow the level's vector after the exchange, or later edits would go to
    // the wrong storage.
    EXPECT_EQ(Record("box").uvs, &Lod("box").texCoords.data()->u);
    EXPECT_TRUE(SwapUvUndoSnapshot(core, true));
    EXPECT_FLOAT_EQ(U0(), 0.75f);
    EXPECT_FALSE(SwapUvUndoSnapshot(core, true));
    // undo, then a new edit: nothing to redo
    EXPECT_TRUE(SwapUvUndoSnapshot(core, false));
    Edits(1, 0.5f);
    EXPECT_FALSE(SwapUvUndoSnapshot(core, true));
    EXPECT_FLOAT_EQ(U0(), 0.5f);
}

TEST_F(UvUndoTest, ThirtyTwoStepsCanBeUndone)
{
    U0() = 0;
    Edits(40, 1);
    std::vector<float> restored;
    // Forty edits save the states 0 to 39, of which the last 32 are kept. Undo thus returns 39
    // first and 8 last.
    EXPECT_EQ(UndoAll(&restored), 32);
    EXPECT_FLOAT_EQ(U0(), 8);
    ASSERT_EQ(restored.size(), 32u);
    for (int k = 0; k < 32; ++k)
        EXPECT_FLOAT_EQ(restored[k], 39.0f - k) << k;
}

TEST_F(UvUndoTest, UndoStopsWhereADroppedBranchBegins)
{
    U0() = 0;
    Edits(40, 1);
    for (int k = 0; k < 19; ++k)
        ASSERT_TRUE(SwapUvUndoSnapshot(core, false));
    // Nineteen steps back from 40 lead to 21. The new edit saves 21 and drops the states after it,
    // so undo gives 21 down to 8, which is 14 steps. The states before 8 were lost to the limit of
    // 32, and undo must not run on into the dropped branch.
    EXPECT_FLOAT_EQ(U0(), 21);
    Edits(1, 100);
    std::vector<float> restored;
    EXPECT_EQ(UndoAll(&restored), 14);
    for (int k = 0; k < 14; ++k)
        EXPECT_FLOAT_EQ(restored[k], 21.0f - k) << k;
}

TEST_F(UvUndoTest, ReleasingTheMeshLeavesNothingToUndo)
{
    Edits(3, 1);
    core.ReleaseMesh();
    // The counters go to -1 here, not 0, and CanUndoUv has to read that as an empty history.
    EXPECT_EQ(core.undoCounter, -1);
    EXPECT_EQ(core.undoTop, -1);
    EXPECT_FALSE(CanUndoUv(core));
}

TEST_F(UvUndoTest, SkinRunsAreExchangedWithTheVertices)
{
    MeshObjectLevel& lod = Lod("Crew");
    SceneObject& crew = Record("Crew");
    ASSERT_EQ(RunSum("Crew"), 6);
    TakeUvUndoSnapshot(core);
    // a break adds a vertex with two influences to the last run
    lod.texCoords.push_back({0.5f, 0.5f});
    lod.positions.push_back({1, 2, 3});
    lod.normals.push_back({0, 1, 0});
    if (!lod.tangentFrames.empty())
        lod.tangentFrames.push_back(lod.tangentFrames.back());
    // The weights are stored vertex after vertex, so the new vertex may be appended only because
    // it belongs to the last run, whose vertices have two influences each.
    lod.weights.insert(lod.weights.end(), {0.5f, 0.5f});
    lod.boneIndices.insert(lod.boneIndices.end(), {0, 1});
    lod.runs.back().vertexCount += 1;
    lod.vertexCount = crew.vertexCount = 7;
    // push_back may have moved the arrays, so the record is pointed at them again before the swap.
    crew.uvs = &lod.texCoords.data()->u;
    crew.positions = &lod.positions.data()->x;
    struct Step {
        bool redo;
        int vertices;
    };
    // Undo, redo and undo again: the vertex count goes 7, 6, 7, 6, and the sum of the runs has to
    // match it each time.
    for (const Step step : {Step{false, 6}, Step{true, 7}, Step{false, 6}}) {
        ASSERT_TRUE(SwapUvUndoSnapshot(core, step.redo));
        EXPECT_EQ(lod.vertexCount, step.vertices);
        EXPECT_EQ(crew.vertexCount, step.vertices);
        EXPECT_EQ(RunSum("Crew"), step.vertices);
        EXPECT_EQ(static_cast<int>(lod.texCoords.size()), step.vertices);
        EXPECT_EQ(crew.uvs, &lod.texCoords.data()->u);
        EXPECT_EQ(crew.positions, &lod.positions.data()->x);
    }
}

TEST_F(UvUndoTest, UndoingAReorderOfTrianglesSplitsTheSkinnedFacesAgain)
{
    MeshObjectLevel& lod = Lod("Crew");
    // With a single face the reversal below would change nothing.
    ASSERT_GE(lod.faces.size(), 2u);
    const int object = Record("Crew").meshObjectIndex;
    RebuildMeshObject(*core.mesh, core.currentLevelOfDetail, object); // the split without buffer pools
    const std::vector<std::uint16_t> loaded = lod.faceSplit[0].triangles;
    TakeUvUndoSnapshot(core);
    // The number of faces stays the same, so a change of count cannot tell the undo that the split
    // is out of date.
    std::reverse(lod.faces.begin(), lod.faces.end()); // as a join reorders them, keeping the count
    RebuildMeshObject(*core.mesh, core.currentLevelOfDetail, object);
    // Makes sure the reorder did change the split; otherwise the last check would hold even if the
    // undo rebuilt nothing.
    ASSERT_NE(lod.faceSplit[0].triangles, loaded);
    ASSERT_TRUE(SwapUvUndoSnapshot(core, false));
    EXPECT_EQ(lod.faceSplit[0].triangles, loaded);
}
