/*
 * Runs break, merge, weld and create on three small objects of an opened mesh, partly as view
 * commands and partly as direct calls on the texture window. A test opens the fans, sets corner
 * marks straight in the records, runs the edit, and compares vertex counts, corners, marks, undo
 * depth and message boxes. The editor core, object window, texture window and render device are
 * globals that outlive a test, so the fixture sets the device flag before and after each one.
 * Edits of a single object depend on the row that MakeCurrent chose.
 */
#include "editor/app/tests/MeshSceneFixture.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/resources/Resource.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/TextureWindow.h"
#include "editor/uv/UvUndo.h"
#include "render/RenderDeviceState.h"

#include <string>
#include <vector>

namespace {

// Fans around vertex 0 in one projection each: "box" and "lid" (6
// vertices, 4 triangles) of the texture "stone", the skinned "Crew" (runs of
// one and two influences, three vertices each) of "wood".
class TextureWindowRestructureTest : public MeshSceneTest {
protected:
    // The base gets the global core because the texture window and the view are given none of
    // their own in these tests.
    TextureWindowRestructureTest() : MeshSceneTest(g_editorCore) {}

    void SetUp() override
    {
        MeshSceneTest::SetUp();
        g_renderDevice.active = 1;
    }
    void TearDown() override
    {
        // Tests switch the device flag off and edits may leave the mesh marked as changed. Both
        // are reset here, which also happens after a failed assertion, so the next test starts
        // from the same state.
        MeshSceneTest::TearDown();
        g_renderDevice.active = 1;
        g_editorCore.meshChanged = 0;
    }

    static FixtureMeshObject Fan(FixtureMeshObject object, const std::string& texture)
    {
        object.textureName = texture;
        // One value per triangle, so the list has to be sized after the faces are known.
        object.faceValues.assign(object.faces.size(), 0);
        return object;
    }
    void OpenFans(int lidVertices = 6)
    {
        FixtureMesh mesh = MeshOf({Fan(MakeRigidObject("box", 6), "stone"),
                                   Fan(MakeRigidObject("lid", lidVertices), "stone"),
                                   Fan(MakeSkinnedObject("Crew", {{1, 3}, {2, 3}}, 2), "wood")});
        for (const FixtureMeshObject& object : mesh.objects)
            mesh.nodeNames.push_back(object.name);
        mesh.nodeNames.push_back("Bip01");
        // The lid's size is part of the file name, so a test that opens two sizes writes two
        // files. A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_TRUE(Open((dir.Path() / ("fans" + std::to_string(lidVertices) + ".msh")).string(), mesh));
        MakeCurrent("box");
    }
    // Selects the row by name, as the tests do not rely on the order of the table. An unknown name
    // leaves the current row as it was.
    static void MakeCurrent(const std::string& name)
    {
        for (int i = 0; i < SceneObjectTable.count; ++i)
            if (SceneObjectTable.records[i].name == name)
                g_objectWindow.currentRow = i;
    }
    // Looked up again on each call through the record's mesh index, so the tests read the level as
    // it is after an edit or an undo.
    MeshObjectLevel& Lod(const std::string& name)
    {
        return core.mesh->Object(core.currentLevelOfDetail, Record(name).meshObjectIndex);
    }
    // Corner 0 of a fan's triangle is the centre, vertex 0, whichever triangle is named.
    void MarkCentre(const std::string& name, int triangle) { Record(name).faces[triangle].cornerMarks[0] = 1; }
    std::vector<std::uint16_t> Corners(const std::string& name)
    {
        std::vector<std::uint16_t> corners;
        for (const MeshTriangle& face : Lod(name).faces)
            corners.insert(corners.end(), face.index, face.index + 3);
        return corners;
    }
    std::vector<int> Marks(const std::string& name)
    {
        std::vector<int> marks;
        const SceneObject& record = Record(name);
        for (int c = 0; c < 3 * record.faceCount; ++c)
            marks.push_back(record.faces[c / 3].cornerMarks[c % 3]);
        return marks;
    }
    // Vertex slots the spans of one list cover: list k - 1 holds the k slots of each vertex of k influences.
    int SpanVertices(const std::string& name, int list)
    {
        // For Crew as opened, list 0 gives 3 and list 1 gives 3 x 2 = 6.
        int sum = 0;
        for (const InfluenceSpan& span : Lod(name).influenceSpans[list])
            sum += span.vertexCount;
        return sum;
    }

    CDravolinth2000View view;
};

} // namespace

TEST_F(TextureWindowRestructureTest, BreakCommandBreaksEveryObjectAndUndoPutsItBack)
{
    OpenFans();
    const std::vector<std::uint16_t> fan = Corners("box");
    // One marked corner per object is enough: the break takes in the centre's corners in the other
    // triangles too.
    for (const char* name : {"box", "lid", "Crew"})
        MarkCentre(name, 1);
    const std::vector<int> marks = Marks("lid");
    const int top = core.undoTop;
    EXPECT_TRUE(view.OnCmdMsg(ID_BREAK_SELECTED_VERTICES, CommandPass::Execute, nullptr));
    // Three objects change, yet the command adds a single undo step.
    EXPECT_EQ(core.undoTop, top + 1);
    for (const char* name : {"box", "lid", "Crew"}) {
        SCOPED_TRACE(name);
        // Four triangles share the centre, so it becomes four vertices, one of which takes the old
        // slot: 6 + 3 = 9.
        EXPECT_EQ(Record(name).vertexCount, 9);
        EXPECT_EQ(Lod(name).vertexCount, 9);
        EXPECT_EQ(Lod(name).texCoords.size(), 9u);
        // The copies are placed right after the original, which shifts the rim from 1..5 to 4..8.
        // Triangle 0 keeps vertex 0 and the last triangle takes copy 1, the one before it 2, and
        // triangle 1 takes 3.
        EXPECT_EQ(Corners(name), (std::vector<std::uint16_t>{0, 4, 5, 3, 5, 6, 2, 6, 7, 1, 7, 8}));
    }
    EXPECT_EQ(Marks("lid"), marks); // the widened marks are put back
    // the centre has one influence: its copies join the first run
    const MeshObjectLevel& crew = Lod("Crew");
    ASSERT_EQ(crew.runs.size(), 2u);
    EXPECT_EQ(crew.runs[0].vertexCount, 6);
    EXPECT_EQ(crew.runs[1].vertexCount, 3);
    // Six vertices with one weight and three with two: 6 + 3 x 2 = 12.
    EXPECT_EQ(crew.weights.size(), 12u);
    EXPECT_EQ(SpanVertices("Crew", 0), 6);
    EXPECT_EQ(SpanVertices("Crew", 1), 6);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(Record("Crew").influenceCounts[v], 1u) << v;

    EXPECT_TRUE(view.OnCmdMsg(ID_UNDO, CommandPass::Execute, nullptr));
    for (const char* name : {"box", "lid", "Crew"}) {
        EXPECT_EQ(Record(name).vertexCount, 6) << name;
        EXPECT_EQ(Corners(name), fan) << name;
    }
    // The undo must also bring back the influence spans, which the vertex counts above would not
    // reveal.
    EXPECT_EQ(SpanVertices("Crew", 0), 3);
}

TEST_F(TextureWindowRestructureTest, ABreakPastTheVertexLimitIsRefusedBeforeAnythingChanges)
{
    // A fan of n vertices breaks its centre into n - 2 vertices: n + n - 3 in all.
    const struct {
        // With 32769 vertices the broken lid has 65535, exactly the limit; with 32770 it would
        // have 65537.
        int lidVertices;
        bool refused;
    } cases[] = {{32769, false}, {32770, true}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.lidVertices);
        OpenFans(test.lidVertices);
        // The box could be broken without trouble. It is marked so that its count of 6 after a
        // refusal shows that the lid was checked before the first object changed.
        MarkCentre("box", 0);
        MarkCentre("lid", 0);
        // The answer is queued ahead of the call because the box appears during it.
        if (test.refused)
            boxes.Answer(IDOK);
        // Counted afresh in each round, so the checks below concern the boxes of this round.
        const std::size_t shown = boxes.Shown().size();
        EXPECT_EQ(g_textureWindow.BreakSelectedVertices(false, false), !test.refused);
        EXPECT_EQ(Record("box").vertexCount, test.refused ? 6 : 9);
        EXPECT_EQ(Record("lid").vertexCount, test.refused ? test.lidVertices : 65535);
        ASSERT_EQ(boxes.Shown().size(), shown + (test.refused ? 1 : 0));
        if (!test.refused)
            continue;
        const ScriptedMessageBoxes::Box& box = boxes.Shown().back();
        EXPECT_EQ(box.text, "Breaking would give object \"lid\" more than 65535 vertices !");
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.flags, static_cast<unsigned>(MB_ICONSTOP | MB_SYSTEMMODAL));

        // Creating a projection breaks the current object first.
        MakeCurrent("lid");
        // Together with the centre, still marked after the refusal, this marks the whole of
        // triangle 0.
        Record("lid").faces[0].cornerMarks[1] = Record("lid").faces[0].cornerMarks[2] = 1;
        boxes.Answer(IDOK);
        const int top = core.undoTop;
        g_textureWindow.CreateProjectionFromSelection();
        EXPECT_EQ(boxes.Shown().size(), shown + 2);
        // A refused create must leave no undo step behind, since there would be nothing to put
        // back.
        EXPECT_EQ(core.undoTop, top);
        EXPECT_EQ(Record("lid").projectionCount, 1);
        EXPECT_EQ(Record("lid").vertexCount, test.lidVertices);
    }
}

TEST_F(TextureWindowRestructureTest, WeldAndCreateChangeOnlyTheCurrentObject)
{
    OpenFans();
    MarkCentre("box", 0);
    MarkCentre("lid", 0);
    // Passing true for the second argument keeps the copies marked, and the weld below works on
    // those marks.
    ASSERT_TRUE(g_textureWindow.BreakSelectedVertices(false, true)); // four coinciding centres each, all marked
    const std::vector<std::uint16_t> lidCorners = Corners("lid");
    const std::vector<int> lidMarks = Marks("lid");
    ASSERT_EQ(Record("lid").vertexCount, 9);

    g_textureWindow.WeldSelectedVertices(0.01f);
    EXPECT_EQ(Record("box").vertexCount, 6);
    // Welding the four centres into one brings back the original fan numbering, while the lid,
    // marked in the same way, keeps its 9 vertices.
    EXPECT_EQ(Corners("box"), (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5}));
    EXPECT_EQ(Record("lid").vertexCount, 9);
    EXPECT_EQ(Corners("lid"), lidCorners);
    EXPECT_EQ(Marks("lid"), lidMarks);

    // Completes triangle 0 so that create has a whole triangle to move into a second projection.
    Record("box").faces[0].cornerMarks[1] = Record("box").faces[0].cornerMarks[2] = 1;
    g_textureWindow.CreateProjectionFromSelection();
    EXPECT_EQ(Record("box").projectionCount, 2);
    EXPECT_EQ(Record("lid").projectionCount, 1);
    EXPECT_EQ(Corners("lid"), lidCorners);
    EXPECT_EQ(Marks("lid"), lidMarks);
}

// A hidden preview (the device inactive) stays hidden after the command; a
// shown one draws again.
TEST_F(TextureWindowRestructureTest, BreakWeldAndCreateLeaveThePreviewsActiveFlagAsTheyFoundIt)
{
    const struct {
        UINT command;
        const char* name;
    } commands[] = {{ID_BREAK_SELECTED_VERTICES, "break"},
                    {ID_WELD_SELECTED_VERTICES, "weld"},
                    {ID_CREATE_PROJECTION_FROM_SELECTION, "create"}};
    for (const auto& command : commands)
        for (const int active : {0, 1}) {
            SCOPED_TRACE(std::string(command.name) + (active ? ", shown" : ", hidden"));
            // Opened anew in each round, because the previous command has changed the box.
            OpenFans();
            MarkCentre("box", 0);
            // A freshly opened fan has a single centre and would give the weld nothing to join.
            if (command.command == ID_WELD_SELECTED_VERTICES) { // four coinciding centres, all marked
                ASSERT_TRUE(g_textureWindow.BreakSelectedVertices(false, true));
            }
            if (command.command == ID_CREATE_PROJECTION_FROM_SELECTION)
                Record("box").faces[0].cornerMarks[1] = Record("box").faces[0].cornerMarks[2] = 1;
            // Both values are read after the preparation, so the break made for the weld case
            // counts neither as the command's change nor as its undo step.
            const int vertices = Record("box").vertexCount;
            const int top = core.undoTop;
            // Set last, so that opening and preparing run with the device active in both rounds.
            g_renderDevice.active = active;
            EXPECT_TRUE(view.OnCmdMsg(command.command, CommandPass::Execute, nullptr));
            EXPECT_EQ(g_renderDevice.active, active);
            EXPECT_EQ(core.undoTop, top + 1);
            // Inequality, because a break raises the count and a weld lowers it.
            EXPECT_NE(Record("box").vertexCount, vertices) << "the command did its work";
        }
}

TEST_F(TextureWindowRestructureTest, AStoppedMergeChangesNothingAndPutsBackThePreviewsFlag)
{
    OpenFans();
    // Corners 1 and 2 are two rim vertices at different positions, which a merge refuses to bring
    // together.
    Record("box").faces[0].cornerMarks[1] = Record("box").faces[0].cornerMarks[2] = 1; // two places
    const std::vector<std::uint16_t> corners = Corners("box");
    for (const int active : {0, 1}) {
        g_renderDevice.active = active;
        // A first argument of true asks for a merge. Both rounds use the same opened scene, which
        // works because a stopped merge leaves the corners and marks in place.
        EXPECT_FALSE(g_textureWindow.BreakSelectedVertices(true, false));
        EXPECT_EQ(g_renderDevice.active, active);
    }
    EXPECT_EQ(Corners("box"), corners);
    EXPECT_EQ(Record("box").vertexCount, 6);
}
