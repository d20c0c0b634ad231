/*
 * Drives the editor's mesh save from a scene opened out of small generated meshes and checks the
 * files it leaves on disk, the scene in memory and the message boxes shown. A test opens a mesh,
 * changes the scene or the disk, calls SaveMesh, then reads the result back through Reload or as
 * raw bytes. The scene table, the mesh held by the core and the recent file list are shared state,
 * so the failure tests copy them before the save and compare afterwards. Expected boxes need their
 * answer queued before the save that raises them. The last test calls the folder creation helper
 * directly.
 */
#include "editor/app/tests/MeshSceneFixture.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/uv/ObjectList.h"
#include "editor/uv/UvActions.h"
#include "editor/uv/UvUndo.h"
#include "foundation/LogChannels.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/FileAttributes.h"
#include "testing/FileSizeLimit.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class MeshSavingTest : public MeshSceneTest {
protected:
    // Triangles (0 1 2) 7, (3 4 5) 3, (0 2 1) 7, (3 5 2) 3: vertex 2 is shared
    // by both projections, and vertex 4 has no UV, so projection 1 is unmapped.
    static FixtureMesh SharedVertexMesh()
    {
        // Vertices 0 to 2 start under face value 7 and 3 to 5 under face value 3. The values are
        // neither consecutive nor ascending, so the renumbering done by a save shows up: 7 becomes
        // 0 and 3 becomes 1.
        FixtureMeshObject object = MakeRigidObject("Wall", 6);
        object.textureName = "stone";
        object.faces = {{{0, 1, 2}}, {{3, 4, 5}}, {{0, 2, 1}}, {{3, 5, 2}}};
        object.faceValues = {7, 3, 7, 3};
        object.texCoords[4] = {kUnmappedUv, kUnmappedUv};
        return MeshOf({object, ObjectWithFaceValues("Door", {5, 9})});
    }

    void SetMaterialName(const char* name)
    {
        // Rows without a material are skipped. The name changes in memory after the mesh is open,
        // so the save is the step that has to find the material file.
        for (int i = 0; i < SceneObjectTable.count; ++i)
            if (MaterialRecord* material = SceneObjectTable.records[i].material)
                material->materialName = name;
    }

    static std::vector<std::uint16_t> SceneFlags()
    {
        // Copies the flags by value, header rows included, so that a later save cannot alter the
        // snapshot it is compared with.
        std::vector<std::uint16_t> flags;
        for (int i = 0; i < SceneObjectTable.count; ++i)
            flags.push_back(SceneObjectTable.records[i].flags);
        return flags;
    }
    std::vector<std::uint32_t> MeshObjectFlags() const
    {
        std::vector<std::uint32_t> flags;
        for (int object = 0; object < core.mesh->GetObjectCount(); ++object)
            flags.push_back(core.mesh->GetObjectFlags(object));
        return flags;
    }
    // The objects the preview draws textured, in its order.
    std::vector<int> TexturedObjects() const
    {
        // A negative index ends the walk. The result keeps the list's order, so an object put back
        // at the wrong place makes two snapshots differ even when the same objects are present.
        std::vector<int> objects;
        for (int o = core.mesh->GetFirstOfType(kMeshClassTextured); o >= 0; o = core.mesh->GetNextOfType(o))
            objects.push_back(o);
        return objects;
    }
    // Tangent, binormal and normal of every vertex of every object.
    std::vector<std::vector<float>> TangentFrames() const
    {
        // Each vertex adds nine floats, three axes of three components. Plain floats let two
        // snapshots be compared with ==, which demands exact equality: frames that were recomputed
        // with a slight difference would count as changed.
        std::vector<std::vector<float>> frames;
        for (int object = 0; object < core.mesh->GetObjectCount(); ++object) {
            std::vector<float>& values = frames.emplace_back();
            for (const TangentFrame& frame : core.mesh->Object(0, object).tangentFrames)
                for (const Vector3& axis : {frame.tangent, frame.binormal, frame.normal})
                    values.insert(values.end(), {axis.x, axis.y, axis.z});
        }
        return frames;
    }
};

} // namespace

TEST_F(MeshSavingTest, ProjectionsAndUnmappedCornersRoundTripInFileOrder)
{
    // The fixture is kept because it holds the triangles in file order, which the checks on the
    // saved file need; the opened scene holds them grouped by projection.
    const FixtureMesh fixture = SharedVertexMesh();
    ASSERT_TRUE(Open("wall.msh", fixture));
    SceneObject& wall = Record("Wall");
    ASSERT_EQ(wall.projectionCount, 2);
    ASSERT_EQ(wall.projections[1].flags & kProjectionMapped, 0);
    // Four triangles of three corners make 12 indexes. The save has to write file order without
    // disturbing this grouped order, which the rest of the scene's data relies on.
    const std::vector<std::uint16_t> editorOrder(wall.triangles, wall.triangles + 12);
    // With the shown flag cleared on all rows, finding it set afterwards proves that the save set
    // it. Header rows are left out of that later check.
    for (int i = 0; i < SceneObjectTable.count; ++i)
        SceneObjectTable.records[i].flags &= ~kSceneShown;
    core.meshChanged = 1;

    ASSERT_TRUE(core.SaveMesh(nullptr));
    EXPECT_EQ(core.meshChanged, 0);
    EXPECT_EQ(std::vector<std::uint16_t>(wall.triangles, wall.triangles + 12), editorOrder);
    for (int i = 0; i < SceneObjectTable.count; ++i) {
        const SceneObject& row = SceneObjectTable.records[i];
        if (!(row.flags & kSceneHeaderRow)) {
            EXPECT_TRUE(row.flags & kSceneShown) << row.name;
        }
    }

    const std::unique_ptr<Mesh> saved = Reload("wall.msh");
    const MeshObjectLevel& lod = saved->Object(0, 0);
    // The projection number is written as the face value, so 7, 3, 7, 3 comes back as 0, 1, 0, 1.
    EXPECT_EQ(lod.faceValues, (std::vector<std::uint16_t>{0, 1, 0, 1}));
    for (std::size_t f = 0; f < 4; ++f)
        EXPECT_TRUE(std::equal(lod.faces[f].index, lod.faces[f].index + 3, fixture.objects[0].faces[f].index)) << f;
    // Vertices 3 and 5 had UVs in the fixture and lose them, because their projection is unmapped
    // as a whole once vertex 4 has none. Triangle (3 5 2) also uses vertex 2, which is the
    // exception checked next.
    for (int v : {3, 4, 5}) {
        EXPECT_EQ(lod.texCoords[v].u, kUnmappedUv) << v;
        EXPECT_EQ(lod.texCoords[v].v, kUnmappedUv) << v;
    }
    // The vertex that the mapped projection also uses keeps its UV.
    EXPECT_EQ(lod.texCoords[2].u, fixture.objects[0].texCoords[2].u);
    EXPECT_EQ(lod.texCoords[2].v, fixture.objects[0].texCoords[2].v);
    EXPECT_EQ(saved->Object(0, 1).faceValues, (std::vector<std::uint16_t>{0, 1}));

    // Opening the saved file again shows that the unmapped state survives in the corner UVs alone:
    // projection 0 loads as mapped and projection 1 does not.
    ASSERT_TRUE(core.OpenFile("wall.msh"));
    EXPECT_EQ(Record("Wall").projections[0].flags, kProjectionMapped);
    EXPECT_EQ(Record("Wall").projections[1].flags, 0);
}

// 70,000 triangles, each its own, over values 0 and 1 in turn and then 1,000
// triangles of value 2: the load reorders them, and projection 2 starts and the
// edited triangle stands past the reach of 16-bit indexes.
TEST_F(MeshSavingTest, ObjectsOfMoreThan65535TrianglesSaveEachTriangleOnceWithItsEdit)
{
    constexpr int kTriangles = 70000;
    // Below this index the values 0 and 1 alternate, 34,500 triangles each. Grouped by value,
    // projection 0 starts at 0, projection 1 at 34,500 and projection 2 at 69,000.
    constexpr int kLastRun = 69000;
    constexpr std::uint32_t kEdited = 69500; // the only user of vertices 997 to 999
    FixtureMeshObject object = MakeRigidObject("Big", 1000);
    object.textureName = "stone";
    object.faces.clear();
    object.faceValues.clear();
    for (int f = 0; f < kTriangles; ++f) {
        // The pair (a, b) is different for each f, since f = 400 * (b - 400) + a. Triangle 69,999
        // gives a = 399 and b = 574, so these corners stay clear of 996 and of the edited
        // triangle's vertices. Unique triangles let the check on the saved file notice one that is
        // lost, doubled or swapped.
        const auto a = static_cast<std::uint16_t>(f % 400), b = static_cast<std::uint16_t>(400 + f / 400);
        object.faces.push_back(f == static_cast<int>(kEdited) ? MeshTriangle{{997, 998, 999}} : MeshTriangle{{a, b, 996}});
        object.faceValues.push_back(static_cast<std::uint16_t>(f < kLastRun ? f % 2 : 2));
    }
    ASSERT_TRUE(Open("big.msh", MeshOf({object})));
    SceneObject& big = Record("Big");
    ASSERT_EQ(big.faceCount, kTriangles);
    ASSERT_EQ(big.projectionCount, 3);
    EXPECT_EQ(big.projections[2].firstTriangle, static_cast<std::uint32_t>(kLastRun));
    EXPECT_EQ(big.projections[2].triangleCount, 1000u);
    // The load moves triangles, so the edited one is looked up by its index in the file and not by
    // its position in the scene.
    const FaceRecord* edited =
        std::find_if(big.faces, big.faces + big.faceCount, [&](const FaceRecord& face) { return face.fileIndex == kEdited; });
    ASSERT_NE(edited, big.faces + big.faceCount);
    EXPECT_GE(edited - big.faces, kLastRun);

    // Its corners moved by (4, -2) texels, undone and done again.
    TakeUvUndoSnapshot(core);
    // All three corners are marked so that the move carries vertices 997, 998 and 999 together.
    // The search result is a pointer to const, hence the way back through the array.
    big.faces[edited - big.faces].cornerMarks[0] = 1;
    big.faces[edited - big.faces].cornerMarks[1] = 1;
    big.faces[edited - big.faces].cornerMarks[2] = 1;
    // On a 256 by 256 texture the pointer offset of (4, -2) adds 4/256 = 0.015625 to u and takes
    // 2/256 = 0.0078125 from v.
    UvEditState state;
    state.pointerX = 4;
    state.pointerY = -2;
    RunUvAction(state, SceneObjectTable, big.material, 256, 256, kUvMove, 0, false, nullptr);
    // Taken from the fixture, which the edit does not touch. The scene stores u and v in pairs, so
    // u of vertex 997 is at index 1994.
    const MeshTexCoord before = object.texCoords[997];
    ASSERT_FLOAT_EQ(big.uvs[2 * 997], before.u + 4.0f / 256);
    ASSERT_TRUE(SwapUvUndoSnapshot(core, false));
    // Passing false to the swap brought the old UVs back; passing true restores the move, so the
    // save below has to write the edited values.
    EXPECT_FLOAT_EQ(Record("Big").uvs[2 * 997], before.u);
    ASSERT_TRUE(SwapUvUndoSnapshot(core, true));
    ASSERT_TRUE(core.SaveMesh(nullptr));

    const std::unique_ptr<Mesh> saved = Reload("big.msh");
    const MeshObjectLevel& lod = saved->Object(0, 0);
    ASSERT_EQ(lod.faces.size(), object.faces.size());
    // Counting the mismatches gives a single failure message where a check per triangle could
    // print up to 70,000.
    int misplaced = 0;
    for (std::size_t f = 0; f < object.faces.size(); ++f)
        misplaced += !std::equal(lod.faces[f].index, lod.faces[f].index + 3, object.faces[f].index);
    EXPECT_EQ(misplaced, 0);
    // The values already run 0, 1, 2 in order of first appearance, so the renumbering leaves them
    // as they were.
    EXPECT_EQ(lod.faceValues, object.faceValues);
    // The three moved vertices must carry the offset and the other 997 must be unchanged, which
    // shows that the edit reached no neighbouring triangle.
    for (int v = 0; v < 1000; ++v) {
        const float moved = v >= 997 ? 1.0f : 0.0f;
        EXPECT_FLOAT_EQ(lod.texCoords[v].u, object.texCoords[v].u + moved * 4 / 256) << v;
        EXPECT_FLOAT_EQ(lod.texCoords[v].v, object.texCoords[v].v - moved * 2 / 256) << v;
    }
}

// Saves twice in a row before reading the file back, because a save that added the string without
// looking for it would leave two.
TEST_F(MeshSavingTest, VersionStringIsAddedOnce)
{
    ASSERT_TRUE(Open("wall.msh", SharedVertexMesh()));
    ASSERT_TRUE(core.SaveMesh(nullptr));
    ASSERT_TRUE(core.SaveMesh(nullptr));
    const std::unique_ptr<Mesh> saved = Reload("wall.msh");
    const std::vector<std::string>& strings = saved->GetLevelStringList(0);
    EXPECT_EQ(std::count(strings.begin(), strings.end(), "1.2"), 1);
}

// Saved, or saved as in another case: the box names the file as the disk does.
TEST_F(MeshSavingTest, ReadOnlyTargetIsRefusedAndKept)
{
    ASSERT_TRUE(Open("wall.msh", SharedVertexMesh()));
    const std::string before = ReadFileBytes("wall.msh");
    chmod("wall.msh", 0444);
    // A null target means the mesh's own path. The second name differs in case but must lead to
    // the same read-only file. Both passes use the one open mesh, which works because a refused
    // save leaves it as it was.
    for (const char* target : {static_cast<const char*>(nullptr), "WALL.MSH"}) {
        SCOPED_TRACE(target ? target : "the mesh's own file");
        core.meshChanged = 1;
        boxes.Answer(IDOK);
        // The fixture's list of boxes grows over both passes, so the check is for one more than
        // before and not for a total.
        const std::size_t shown = boxes.Shown().size();
        EXPECT_FALSE(core.SaveMesh(target));
        ASSERT_EQ(boxes.Shown().size(), shown + 1);
        EXPECT_EQ(boxes.Shown().back().text, "Mesh file \"wall.msh\" is read-only. You should check-out it");
        EXPECT_EQ(boxes.Shown().back().caption, "Dravolinth2000");
        EXPECT_EQ(boxes.Shown().back().flags, MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
        EXPECT_EQ(ReadFileBytes("wall.msh"), before);
        // The mesh must still count as changed, or the unsaved edits could be dropped without a
        // question.
        EXPECT_EQ(core.meshChanged, 1);
    }
}

TEST_F(MeshSavingTest, SaveAsWritesTheNewFileAndKeepsTheMeshName)
{
    CWinApp app("Dravolinth2000");
    app.SetRegistryKey("Brakmoor");
    app.LoadStdProfileSettings(4);
    ASSERT_TRUE(Open("wall.msh", SharedVertexMesh()));
    ASSERT_TRUE(core.SaveMesh("copy.msh"));
    EXPECT_TRUE(Reload("copy.msh"));
    // Saving under another name writes a copy: the mesh and the core both keep wall.msh as their
    // path, while the recent list gets copy.msh.
    EXPECT_EQ(core.mesh->GetPath(), "wall.msh");
    EXPECT_STREQ(core.meshPath, "wall.msh");
    EXPECT_EQ(app.RecentFiles()->Files().front(), "copy.msh");

    // With the original removed, its return shows that a save without a target goes to the mesh's
    // own path and not to the last file written.
    fs::remove("wall.msh");
    ASSERT_TRUE(core.SaveMesh(nullptr));
    EXPECT_TRUE(fs::exists("wall.msh"));
    EXPECT_EQ(app.RecentFiles()->Files().front(), "copy.msh");
}

// A folder that is missing, a full disk: the scene, the mesh and what the
// preview draws are as before the save.
TEST_F(MeshSavingTest, FailedWriteIsReportedAndKeepsTheEditorState)
{
    CWinApp app("Dravolinth2000");
    app.SetRegistryKey("Brakmoor");
    app.LoadStdProfileSettings(4);
    ASSERT_TRUE(Open("wall.msh", SharedVertexMesh()));
    // the door hidden in the Objects window: a save shows every object
    ObjectListPlace place;
    place.rowHeight = 20;
    place.clientWidth = 100;
    // The row number is the record's position in the table. For row 3 the click lands at y = 3 *
    // 20 + 5 = 65, inside the row, and at x = 95 near the right edge of the 100 wide list, where
    // it toggles visibility.
    const int door = static_cast<int>(&Record("Door") - SceneObjectTable.records);
    ASSERT_TRUE(ClickObjectList(SceneObjectTable, core, place, 0, CPoint(95, door * place.rowHeight + 5)));
    ASSERT_FALSE(Record("Door").flags & kSceneShown);
    const std::vector<std::string> recent = app.RecentFiles()->Files();
    const std::string before = ReadFileBytes("wall.msh");
    const SceneObject& wall = Record("Wall");
    const std::vector<std::uint16_t> editorOrder(wall.triangles, wall.triangles + 12);
    // projection 1 is unmapped: a save marks its corners 3 and 5 in the mesh
    const std::vector<float> uvs(wall.uvs, wall.uvs + 2 * wall.vertexCount);
    // A copy, not a reference: the save writes renumbered values, and a failed one has to leave
    // the original 7, 3, 7, 3 in the mesh.
    const DefaultInitVector<std::uint16_t> faceValues = core.mesh->Object(0, wall.meshObjectIndex).faceValues;
    const std::vector<std::uint16_t> sceneFlags = SceneFlags();
    const std::vector<std::uint32_t> objectFlags = MeshObjectFlags();
    const std::vector<int> drawn = TexturedObjects();
    const std::vector<std::vector<float>> tangentFrames = TangentFrames();
    // the box and the writer's "!.log" line name the file as the disk does
    // with the reason the system gave
    struct Case {
        const char* target;
        bool fullDisk;
        const char* shown;
        const char* logged;
        int reason;
    };
    // The first row fails because the folder does not exist. The others hit a file size limit,
    // which the system reports as EFBIG, and the last of them must still be reported under the
    // name on disk.
    const Case cases[] = {
        {"Nowhere\\wall.msh", false, "Nowhere\\wall.msh", "Nowhere/wall.msh", ENOENT},
        {"wall.msh", true, "wall.msh", "wall.msh", EFBIG},
        {"WALL.MSH", true, "wall.msh", "wall.msh", EFBIG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // A new set of answers for each pass starts with an empty list, so exactly one box can be
        // expected below.
        ScriptedMessageBoxes answers;
        core.meshChanged = 1;
        answers.Answer(IDOK);
        CloseLogFiles(); // "!.log" opens afresh
        {
            // The limit has to be gone before the log is read and the next pass begins, so it
            // lives in this inner scope. With the usual system text for EFBIG, the log line for
            // wall.msh is 47 bytes and fits into 64.
            std::optional<FileSizeLimit> fullDisk;
            if (c.fullDisk)
                fullDisk.emplace(64); // room for the log line, not for the mesh
            EXPECT_FALSE(core.SaveMesh(c.target));
        }
        CloseLogFiles();
        const std::string reason = std::strerror(c.reason);
        EXPECT_EQ(ReadFileBytes("!.log"), "\nCan't write mesh file " + std::string(c.logged) + ": " + reason);
        ASSERT_EQ(answers.Shown().size(), 1u);
        EXPECT_EQ(answers.Shown()[0].text, "Mesh file \"" + std::string(c.shown) + "\" could not be written: " + reason);
        EXPECT_EQ(answers.Shown()[0].caption, "Error");
        EXPECT_EQ(core.meshChanged, 1);
        // The references into the scene stay usable because nothing is reopened between passes;
        // each pass starts from the state that the failed save before it had to restore.
        EXPECT_EQ(std::vector<std::uint16_t>(wall.triangles, wall.triangles + 12), editorOrder);
        EXPECT_EQ(std::vector<float>(wall.uvs, wall.uvs + 2 * wall.vertexCount), uvs);
        EXPECT_EQ(core.mesh->Object(0, wall.meshObjectIndex).faceValues, faceValues);
        // The door was hidden before the save, so equal flags mean that it is hidden again and not
        // left shown.
        EXPECT_EQ(SceneFlags(), sceneFlags);
        EXPECT_EQ(MeshObjectFlags(), objectFlags);
        EXPECT_EQ(TexturedObjects(), drawn);
        EXPECT_EQ(TangentFrames(), tangentFrames);
        EXPECT_EQ(app.RecentFiles()->Files(), recent);
        // In the size limit passes the target is this very file. Writing straight into it would
        // leave it cut short, so equal bytes show that the old content outlives the failure.
        EXPECT_EQ(ReadFileBytes("wall.msh"), before);
    }
}

// Objects hidden in the Objects window leave the textured objects; a save
// shows them, and a failed one puts each back where it stood in its list.
TEST_F(MeshSavingTest, AFailedSavePutsTheHiddenObjectsBackInTheirTypeLists)
{
    struct Case {
        const char* what;
        std::vector<const char*> hidden; // in the order of the clicks
    };
    // B, C and D are neighbours between A and E. Once they are all hidden, their old neighbours
    // may be gone from the list too, so the order in which they are put back matters; each row
    // tries another order of hiding.
    const Case cases[] = {
        {"bottom up", {"D", "C", "B"}},
        {"top down", {"B", "C", "D"}},
        {"mixed", {"C", "B", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opened anew for each case, so that the clicks start with all five objects shown.
        ASSERT_TRUE(Open("wall.msh", MeshOf({ObjectWithFaceValues("A", {1}), ObjectWithFaceValues("B", {1}),
                                             ObjectWithFaceValues("C", {1}), ObjectWithFaceValues("D", {1}),
                                             ObjectWithFaceValues("E", {1})})));
        ObjectListPlace place;
        place.rowHeight = 20;
        place.clientWidth = 100;
        for (const char* name : c.hidden) {
            const int row = static_cast<int>(&Record(name) - SceneObjectTable.records);
            ASSERT_TRUE(ClickObjectList(SceneObjectTable, core, place, 0, CPoint(95, row * place.rowHeight + 5)));
            ASSERT_FALSE(Record(name).flags & kSceneShown) << name;
        }
        // Walks both type lists, since an object that changes type leaves one and joins the other.
        // Comparing the two in order also catches an object that is back in the right list at the
        // wrong place.
        const auto lists = [this] {
            std::vector<std::vector<int>> all;
            for (const int type : {kMeshClassTextured, kMeshClassOther}) {
                std::vector<int>& list = all.emplace_back();
                for (int o = core.mesh->GetFirstOfType(type); o >= 0; o = core.mesh->GetNextOfType(o))
                    list.push_back(o);
            }
            return all;
        };
        // Taken after the clicks and before the save: the state to return to is the one with the
        // objects hidden.
        const std::vector<std::vector<int>> before = lists();
        ScriptedMessageBoxes answers;
        answers.Answer(IDOK);
        EXPECT_FALSE(core.SaveMesh("Nowhere\\wall.msh"));
        EXPECT_EQ(lists(), before);
        core.ReleaseMesh();
    }
}

TEST_F(MeshSavingTest, MaterialFilesAreMadePresentWhereTheMeshLooksForThem)
{
    struct Case {
        const char* what;
        // A material name that begins with this folder, in any case, is placed below the material
        // folder instead of keeping its own first part.
        const char* brushes;
        const char* materialName;
        const char* source;      // below Materials, created first; null when missing
        const char* target;      // where the copy must stand
        const char* warning;     // the one warning, null when none
        const char* materialFolder = "Materials"; // the setting; the folder on disk is "Materials"
    };
    // In the first row BRUSHES\stone is read from Materials/BRUSHES/stone.mtl and its copy goes to
    // Materials/stone.mtl. In the second, walls\brick matches no brushes folder, so
    // Materials/walls/brick.mtl is copied to walls/brick.mtl.
    const Case cases[] = {
        {"brush re-rooted in any case", "bRushes", "BRUSHES\\stone", "BRUSHES/stone.mtl", "Materials/stone.mtl",
         nullptr},
        {"folder relative to the game folder", "brushes", "walls\\brick", "walls/brick.mtl", "walls/brick.mtl",
         nullptr},
        {"missing source", "", "gone\\x", nullptr, nullptr, "Material <Materials\\gone\\x.mtl> not found"},
        // the boxes name the folders as the disk does
        {"missing source, the folder set in another case", "", "gone\\x", nullptr, nullptr,
         "Material <Materials\\gone\\x.mtl> not found", "MATERIALS"},
        {"destination folder is a file", "", "blocked\\y", "blocked/y.mtl", nullptr,
         "Material <Materials\\blocked\\y.mtl> could not be copied to blocked\\y.mtl"},
        {"destination folder is a file, the folder set in another case", "", "blocked\\y", "blocked/y.mtl", nullptr,
         "Material <Materials\\blocked\\y.mtl> could not be copied to blocked\\y.mtl", "materials"},
    };
    for (const Case& c : cases) {
        // Each case works in a folder of its own, so a file copied by one cannot satisfy the next.
        TempDir folder;
        WriteDefaultMapTextures("Textures");
        std::filesystem::create_directory("Materials");
        core.materialFolder = c.materialFolder;
        core.brushesFolder = c.brushes;
        if (c.source) {
            fs::create_directories((fs::path("Materials") / c.source).parent_path());
            WriteFileBytes(fs::path("Materials") / c.source, "material");
            // The source is read-only so that the attribute check on the copy means something: the
            // copy must be writable although its source is not.
            chmod((fs::path("Materials") / c.source).c_str(), 0444);
        }
        // Written for all cases, but it matters to those naming blocked\y: a folder called blocked
        // cannot be made while a file has that name.
        WriteFileBytes("blocked", "a file where a folder should be");
        // Two objects of the material: one warning at most.
        FixtureMesh mesh = MeshOf({ObjectWithFaceValues("A", {1}), ObjectWithFaceValues("B", {1})});
        ASSERT_TRUE(Open("m.msh", mesh)) << c.what;
        SetMaterialName(c.materialName);
        if (c.warning)
            boxes.Answer(IDOK);
        const std::size_t shown = boxes.Shown().size();
        // A material that is missing or cannot be copied leads to a warning, and the mesh is saved
        // all the same.
        ASSERT_TRUE(core.SaveMesh(nullptr)) << c.what;
        // The match ignores case, yet the setting itself must keep the spelling it was given.
        EXPECT_EQ(core.brushesFolder, c.brushes) << c.what;
        if (!c.source) {
            const std::string key = c.materialName;
            // The part before the last backslash is the folder, so gone\x gives gone. It must not
            // be created when there is no file to put into it.
            EXPECT_FALSE(fs::exists(key.substr(0, key.rfind('\\')))) << c.what << ": no folder for nothing";
        }
        if (c.target) {
            EXPECT_EQ(ReadFileBytes(c.target), "material") << c.what;
            EXPECT_EQ(GetFileAttributesA(c.target), FILE_ATTRIBUTE_NORMAL) << c.what;
        }
        // Both objects name the same material, so a warning for each object would make this two.
        ASSERT_EQ(boxes.Shown().size(), shown + (c.warning ? 1 : 0)) << c.what;
        if (c.warning) {
            EXPECT_EQ(boxes.Shown().back().text, c.warning);
            EXPECT_EQ(boxes.Shown().back().caption, "Warning");
            EXPECT_EQ(boxes.Shown().back().flags, MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
        }
        // Released while the case's folder still exists, and before the next pass opens its own
        // mesh.
        core.ReleaseMesh();
    }
}

// Source and target both exist with different content, so the check shows whether the save
// overwrote a file that was already in place.
TEST_F(MeshSavingTest, ExistingMaterialFileIsLeftAlone)
{
    fs::create_directories("Materials/walls");
    fs::create_directories("walls");
    WriteFileBytes("Materials/walls/brick.mtl", "source");
    WriteFileBytes("walls/brick.mtl", "edited here");
    core.materialFolder = "Materials";
    ASSERT_TRUE(Open("m.msh", MeshOf({ObjectWithFaceValues("A", {1})})));
    SetMaterialName("walls\\brick");
    ASSERT_TRUE(core.SaveMesh(nullptr));
    EXPECT_EQ(ReadFileBytes("walls/brick.mtl"), "edited here");
}

TEST_F(MeshSavingTest, MissingFoldersOfAPathAreCreated)
{
    fs::create_directory("Game");
    // The part after the last backslash is taken as a file name, so the folders a, B and c are
    // made but nothing called file.mtl.
    EditorCore::CreateMissingDirectories("Game\\a\\B\\c\\file.mtl");
    EXPECT_TRUE(fs::is_directory("Game/a/B/c"));
    EXPECT_FALSE(fs::exists("Game/a/B/c/file.mtl"));
    // The same path in another case must find the folders already there. The count covers what is
    // below Game, so it stays at 3 for a, B and c; a second set beside them would raise it.
    EditorCore::CreateMissingDirectories("GAME\\A\\b\\C\\other.mtl");
    int folders = 0;
    for (const auto& entry : fs::recursive_directory_iterator("Game"))
        folders += entry.is_directory();
    EXPECT_EQ(folders, 3);
    // A name without a backslash has no folder part, and the name itself must not become a folder.
    EditorCore::CreateMissingDirectories("plain.mtl");
    EXPECT_FALSE(fs::exists("plain.mtl"));
}
