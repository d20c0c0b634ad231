/*
 * Exercises choosing a material in the browse window for objects of an open mesh: OK, Cancel, the
 * double-click preview, failed saves and restored backups. A test writes material files into a
 * temporary folder, opens a mesh, marks objects in the global scene table, opens the window in
 * material mode, selects a title and calls the window's handlers directly. It then compares table
 * rows, mesh, cache, files and message boxes. Answers to boxes are queued before OnOK, because the
 * boxes come up inside that call. Window, scene table and material cache are global and outlive a
 * test, so the teardown has to reset them.
 */
#include "EditorResources.h"
#include "editor/app/tests/MeshSceneFixture.h"
#include "editor/browse/BrowseImagesWindow.h"
#include "editor/materials/MaterialBackups.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/materials/MaterialText.h"
#include "editor/resources/Resource.h"
#include "editor/view3d/tests/RecordedPreview.h"
#include "effects/animation/AnimationManager.h"
#include "effects/animation/ClipCache.h"
#include "effects/animation/KeyframeAnimation.h"
#include "foundation/ChunkFile.h"
#include "platform/mfc/Messages.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/StringCompare.h"
#include "render/MaterialCache.h"
#include "testing/AniFixture.h"
#include "testing/QtTestApplication.h"
#include "testing/FileSizeLimit.h"
#include "testing/TempDir.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>

namespace fs = std::filesystem;

namespace {

// The value is passed as text and not as a float, so a test can later compare a file byte for byte
// with MaterialWithAmbient("0.5").
std::string MaterialWithAmbient(const char* value)
{
    return MaterialFileText({"#Basic Material Properties", "{", std::string("\tAMBIENT_INTENSITY = ") + value + ";",
                             "\tDIFFUSE_MAP = common\\default_bump;", "}"});
}

// The file name of a material without folder and ".mtl".
std::string StemOfMaterial(const Material* material)
{
    // An object without a material has a null pointer here; the dash lets Rows() print it, as in
    // "hull=-".
    if (!material)
        return "-";
    const std::string& name = material->name;
    // Without a backslash rfind gives npos, and npos + 1 wraps to 0, so the whole name is taken.
    const std::string file = name.substr(name.rfind('\\') + 1);
    // Cuts the four characters of ".mtl": "stone.mtl" has 9, which leaves the 5 of "stone". A
    // shorter file name would wrap the length around.
    return file.substr(0, file.size() - 4);
}

// A mesh of "box", "lid" and "pot" on stone and "rock" on wood, opened from
// the material folder M, which also holds the unused brick. Sorted, the rows
// are 0 "  stone", 1 box, 2 lid, 3 pot, 4 "  wood", 5 rock.
class BrowseMaterialChoiceTest : public MeshSceneTest {
protected:
    BrowseMaterialChoiceTest() : MeshSceneTest(g_editorCore) {}

    void SetUp() override
    {
        TestApplication();
        SetResourceModule(&EditorResources());
        MeshSceneTest::SetUp();
        // Set after the base class's SetUp, and once more after its TearDown, so that this loader
        // is in place whatever the base does with the hook.
        SetMaterialForTextureHook(LoadEditorMaterialForTexture);
        materials = dir.Path() / "M";
        fs::create_directories(materials);
        for (const char* name : {"stone", "wood", "brick"})
            WriteFileBytes(materials / (std::string(name) + ".mtl"), MaterialWithAmbient("0.5"));
        // The game folder is the parent of the material folder. Both are kept in Windows form,
        // which the expected paths below are built with too.
        core.gameFolder = WindowsForm(dir.Path());
        core.materialFolder = WindowsForm(materials);
        ASSERT_TRUE(window().Create(IDD_BROWSEIMAGES));
        window().CheckDlgButton(IDC_THUMBNAILS_PREVIEW, 0);
    }
    void TearDown() override
    {
        // The loader belongs to the window, so its pending work has to end before the window is
        // destroyed.
        window().Loader().WaitUntilIdle();
        window().DestroyWindow();
        MeshSceneTest::TearDown();
        // From here on global state is put back: a folder, flag or row count left by one test
        // would otherwise be the starting state of the next.
        SetMaterialForTextureHook(LoadEditorMaterialForTexture);
        MaterialCache::Clear();
        core.textureFolder.clear();
        core.gameFolder.clear();
        core.materialFolder.clear();
        core.brushesFolder.clear();
        core.meshChanged = 0;
        core.proceduralMaterialPresent = 0;
        g_objectWindow.scroll = {};
        g_objectWindow.recordCount = 0;
        SetResourceModule(nullptr);
    }
    static CBrowseImagesWindow& window() { return g_browseImagesWindow; }

    // The folder of the mesh file matters: below the brushes folder the materials come from the
    // matching folder below the material folder. A failed ASSERT in here leaves this helper only;
    // the calling test goes on.
    void OpenScene(const fs::path& file)
    {
        const FixtureMesh mesh =
            MeshOf({ObjectWithFaceValues("box", {0}, "stone"), ObjectWithFaceValues("lid", {0}, "stone"),
                    ObjectWithFaceValues("pot", {0}, "stone"), ObjectWithFaceValues("rock", {0}, "wood")});
        ASSERT_TRUE(Open(WindowsForm(file), mesh));
        ASSERT_EQ(Rows(), (std::vector<std::string>{"  stone=stone", "box=stone", "lid=stone", "pot=stone",
                                                    "  wood=wood", "rock=wood"}));
    }

    // Each row as its name (a header as its material) and the file name of
    // its runtime material.
    static std::vector<std::string> Rows()
    {
        // A header gives the same word on both sides, "  stone=stone", while an object gives its
        // own name first, "box=stone". The two leading spaces tell a header from an object of the
        // same name.
        std::vector<std::string> rows;
        for (int i = 0; i < SceneObjectTable.count; ++i) {
            const SceneObject& row = SceneObjectTable.records[i];
            const std::string material = StemOfMaterial(row.runtimeMaterial);
            rows.push_back((row.flags & kSceneHeaderRow ? "  " + material : row.name) + "=" + material);
        }
        return rows;
    }
    int Index(const std::string& name)
    {
        // Pointer subtraction gives the row number only because Record() refers into the table's
        // own array. The number holds until the table is rebuilt, so it is asked for just before
        // use.
        return static_cast<int>(&Record(name) - SceneObjectTable.records);
    }
    // The first object becomes current, the others are selected in the Objects window.
    void Choose(const std::vector<std::string>& objects)
    {
        // The list must not be empty, since front() needs an element. Choose({"box", "lid",
        // "pot"}) on the opened scene makes row 1 current and flags rows 2 and 3; flags already
        // set are not cleared.
        g_objectWindow.currentRow = Index(objects.front());
        for (std::size_t k = 1; k < objects.size(); ++k)
            Record(objects[k]).flags |= kSceneMultiSelected;
    }
    static void Select(const std::string& title)
    {
        // The list may show the files in another order than the window stores them, so the item
        // data leads from the list row to the index in files. If no title matches, the selection
        // stays as it was.
        for (int row = 0; row < window().fileList.GetCount(); ++row)
            if (window().files.title[window().fileList.GetItemData(row)] == title)
                window().fileList.SetCurSel(row);
    }

    // What every material OK leaves: object rows of one runtime material
    // share one record and the mesh's material, under one header; the
    // objects stay textured (4, never the dummy type 8); nothing selected,
    // row 1 current, the cache holds just the materials in use.
    void ExpectConsistentScene()
    {
        std::set<const Material*> used;
        std::map<const Material*, const MaterialRecord*> records;
        std::map<const Material*, int> headers;
        for (int i = 0; i < SceneObjectTable.count; ++i) {
            const SceneObject& row = SceneObjectTable.records[i];
            EXPECT_FALSE(row.flags & kSceneMultiSelected) << row.name;
            // A header stands for a group and has no mesh object to check, so it is only counted
            // under its material.
            if (row.flags & kSceneHeaderRow) {
                ++headers[row.runtimeMaterial];
                continue;
            }
            used.insert(row.runtimeMaterial);
            ASSERT_NE(row.material, nullptr) << row.name;
            // emplace inserts for the first row of a material and otherwise returns the entry
            // already there, so each later row is compared with the record of the first.
            const auto [place, fresh] = records.emplace(row.runtimeMaterial, row.material);
            EXPECT_EQ(place->second, row.material) << row.name << " shares the record of its material";
            // The mask keeps bits 4 and 8, so the result is 4 only if the textured bit is set and
            // the dummy bit is not; 0xC would fail as well as 8. The next check asks the same of
            // the mesh, which holds flags of its own.
            EXPECT_EQ(row.objectFlags & 0xC, 4u) << row.name;
            EXPECT_EQ(core.mesh->GetObjectFlags(row.meshObjectIndex) & 0xC, 4u) << row.name;
            EXPECT_EQ(core.mesh->GetObjectMaterial(row.meshObjectIndex), row.runtimeMaterial) << row.name;
        }
        // The map has one entry per material. If two materials shared a record, the set would be
        // smaller, say 1 record for 2 materials.
        std::set<const MaterialRecord*> distinct;
        for (const auto& [material, record] : records)
            distinct.insert(record);
        EXPECT_EQ(distinct.size(), records.size()) << "one record per material";
        // A material without a header is inserted by operator[] with count 0 and fails here; a
        // header left without objects makes the map larger than used and fails in the size check
        // after the loop.
        for (const Material* material : used)
            EXPECT_EQ(headers[material], 1) << StemOfMaterial(material);
        EXPECT_EQ(headers.size(), used.size());
        // A higher count means a replaced material was left in the cache, a lower one that an
        // object points to a material the cache no longer holds.
        EXPECT_EQ(MaterialCache::GetCount(), static_cast<int>(used.size()));
        // Row 0 is the first header, so row 1 is the first object row, and the current material
        // has to follow it.
        EXPECT_EQ(g_objectWindow.currentRow, 1);
        EXPECT_EQ(g_currentMaterial, SceneObjectTable.records[1].material);
        EXPECT_EQ(core.meshChanged, 1);
        EXPECT_FALSE(window().IsWindowVisible());
    }

    fs::path materials;
};

struct MaterialOkCase {
    // Becomes the last part of the test's name, so it has to be unique in the suite and made of
    // letters, digits and underscores.
    const char* name;
    std::vector<std::string> objects; // current first, then the selected ones
    const char* choice;
    // Changes stone to 0.25 and writes it before the choice, which gives the choice an unsaved
    // edit to deal with.
    bool editStone;
    int answer; // to "Do you want to save all changed materials?"; 0: not asked
    // The whole table after OK, in the format of Rows().
    std::vector<std::string> rows;
    bool stoneBackupLeft;
    // Whether stone.mtl ends with the edited bytes or those from before the edit. Without
    // editStone both are the same bytes and the value makes no difference.
    bool stoneEditKept;
};

class MaterialOk : public BrowseMaterialChoiceTest, public testing::WithParamInterface<MaterialOkCase> {};

TEST_P(MaterialOk, AssignsTheChoiceToTheCurrentAndSelectedObjects)
{
    const MaterialOkCase& c = GetParam();
    OpenScene(materials / "scene.msh");
    // Read before the edit, and once more after it, so that the last check can tell a kept edit
    // from one that was taken back.
    const std::string original = ReadFileBytes(materials / "stone.mtl");
    if (c.editStone) {
        Record("box").material->ambientIntensity = 0.25f;
        // Writes the edit to stone.mtl at once. "Unsaved" here means that the backup with the
        // earlier state is still beside it: No puts that state back, Yes keeps the edit.
        core.WriteMaterialFile(Record("box").material, nullptr);
    }
    const std::string edited = ReadFileBytes(materials / "stone.mtl");
    Choose(c.objects);
    window().OpenForMode(kBrowseMaterial, -1);
    Select(c.choice);
    // IDYES and IDNO are both nonzero, which leaves 0 free to mean that no question is expected.
    if (c.answer)
        boxes.Answer(c.answer);
    window().OnOK();

    if (c.answer) {
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "Do you want to save all changed materials?");
        EXPECT_EQ(boxes.Shown()[0].caption, "Save Materials Confirmation");
        // The masks leave out the remaining flag bits, such as the default button, so only the
        // buttons and the icon are compared.
        EXPECT_EQ(boxes.Shown()[0].flags & (MB_TYPEMASK | MB_ICONMASK), static_cast<unsigned>(MB_YESNO | MB_ICONQUESTION));
    } else {
        EXPECT_TRUE(boxes.Shown().empty());
    }
    EXPECT_EQ(Rows(), c.rows);
    ExpectConsistentScene();
    // The backup stays as long as an object is on stone, and goes once the last one has left it,
    // whether the edit was saved or dropped.
    EXPECT_EQ(fs::exists(materials / "stone_bak.mtl"), c.stoneBackupLeft);
    EXPECT_EQ(ReadFileBytes(materials / "stone.mtl"), c.stoneEditKept ? edited : original);
}

// The result when box, lid and pot all leave stone: its header goes, brick's header takes row 0
// because it sorts before wood, and the table still has 6 rows.
const std::vector<std::string> kAllOnBrick = {"  brick=brick", "box=brick", "lid=brick", "pot=brick",
                                              "  wood=wood",   "rock=wood"};

// The question depends on who still uses the replaced material. If box, lid and pot leave an
// edited stone, nobody holds it and the answer decides about the edit. If box alone leaves, lid
// and pot keep stone with its edit, nothing is asked, and the table grows from 6 rows to 7 by
// brick's header. If box goes to wood instead, it joins rock under the header that is already
// there and the count stays 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaterialOk,
    testing::Values(
        MaterialOkCase{"AnUnusedMaterialReplacesOneNoOtherObjectUses", {"box", "lid", "pot"}, "brick", false, 0,
                       kAllOnBrick, false, false},
        MaterialOkCase{"AMaterialAnotherObjectUsesLendsItsRecordAndKey",
                       {"box"},
                       "wood",
                       false,
                       0,
                       {"  stone=stone", "lid=stone", "pot=stone", "  wood=wood", "box=wood", "rock=wood"},
                       true,
                       false},
        MaterialOkCase{"TheSameMaterialAgainForItsObjectsKeepsItsEdits",
                       {"box", "lid", "pot"},
                       "stone",
                       true,
                       0,
                       {"  stone=stone", "box=stone", "lid=stone", "pot=stone", "  wood=wood", "rock=wood"},
                       true,
                       true},
        MaterialOkCase{"TheSameMaterialAgainForItsOneObjectIsReloadedFromItsBackup",
                       {"rock"},
                       "wood",
                       false,
                       0,
                       {"  stone=stone", "box=stone", "lid=stone", "pot=stone", "  wood=wood", "rock=wood"},
                       true,
                       false},
        MaterialOkCase{"EditsOfAReplacedMaterialAreSavedOnYes", {"box", "lid", "pot"}, "brick", true, IDYES,
                       kAllOnBrick, false, true},
        MaterialOkCase{"EditsOfAReplacedMaterialAreDroppedOnNo", {"box", "lid", "pot"}, "brick", true, IDNO,
                       kAllOnBrick, false, false},
        MaterialOkCase{"EditsOfAMaterialStillInUseAreNotAskedFor",
                       {"box"},
                       "brick",
                       true,
                       0,
                       {"  brick=brick", "box=brick", "  stone=stone", "lid=stone", "pot=stone", "  wood=wood",
                        "rock=wood"},
                       true,
                       true}),
    [](const testing::TestParamInfo<MaterialOkCase>& info) { return std::string(info.param.name); });

// Yes to saving before the choice drops a material with unsaved edits, and
// the save fails (a read-only file, a full disk): the choice stops as the
// closing does. Nothing is assigned or put back, the edits stay marked and
// the window stays open on the choice.
TEST_F(BrowseMaterialChoiceTest, AFailedSaveBeforeTheChoiceStopsIt)
{
    // the materials' folded names as the disk names their files
    const std::string stone = WindowsForm(materials / "stone.mtl");
    const std::string wood = WindowsForm(materials / "wood.mtl");
    // The full disk is imitated by a limit on the file size, so the system's error is EFBIG and
    // the expected text has to be built from that code.
    const std::string tooLarge = std::string(": ") + std::strerror(EFBIG);
    const std::string readOnly = "Material " + stone + " is read-only. You should check-out it";
    struct Case {
        const char* what;
        bool fullDisk; // else the file is read-only
        // The texts of the boxes after the question, in the order they are shown.
        std::vector<std::string> failures;
    };
    const Case cases[] = {
        {"read-only", false, {readOnly, readOnly, readOnly}}, // once per object
        {"full disk", true, // stone's backup is kept in memory: only wood stays unsaved
         {"These material files could not be written; their materials stay unsaved:\n" + wood + tooLarge,
          "The backups of these materials could not be written; their saved states are kept in memory until they "
          "can be, so a crash would leave the edits in the material files:\n\"" +
              stone + "\" (backup \"" + BackupName(stone) + "\")" + tooLarge}},
    };
    // Both cases run in one fixture, so each turn writes the files anew, opens the scene again and
    // at its end puts back what it changed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"stone.mtl", "wood.mtl"})
            WriteFileBytes(materials / name, MaterialWithAmbient("0.5"));
        OpenScene(materials / "scene.msh");
        Record("box").material->ambientIntensity = 0.25f;
        core.WriteMaterialFile(Record("box").material, nullptr); // written through, then checked in
        const std::string edited = ReadFileBytes(materials / "stone.mtl");
        const std::string saved = ReadFileBytes(materials / "stone_bak.mtl");
        // Only now, after the edit has been written: a read-only file would already have stopped
        // that write.
        if (!c.fullDisk)
            fs::permissions(materials / "stone.mtl", fs::perms(0444));
        // Rows and record pointer are kept from before the choice, to show afterwards that it
        // replaced neither.
        const std::vector<std::string> rows = Rows();
        const MaterialRecord* record = Record("box").material;
        Choose({"box", "lid", "pot"});
        window().OpenForMode(kBrowseMaterial, -1);
        Select("brick");
        // Answers are used up in order: first Yes to the question, then one OK for each failure.
        boxes.Answer(IDYES);
        for (std::size_t k = 0; k < c.failures.size(); ++k)
            boxes.Answer(IDOK);
        // The list of shown boxes goes on growing over both turns, so this turn's boxes are
        // counted from here. The read-only case adds 1 + 3 = 4, the full disk 1 + 2 = 3.
        const std::size_t shown = boxes.Shown().size();
        {
            // The limit has to cover OnOK and nothing else. It ends with this block, before the
            // checks and the next turn write files again; the optional stays empty in the
            // read-only case.
            std::optional<FileSizeLimit> full;
            if (c.fullDisk)
                full.emplace(16);
            window().OnOK();
        }
        ASSERT_EQ(boxes.Shown().size(), shown + 1 + c.failures.size());
        EXPECT_EQ(boxes.Shown()[shown].text, "Do you want to save all changed materials?");
        for (std::size_t k = 0; k < c.failures.size(); ++k)
            EXPECT_EQ(boxes.Shown()[shown + 1 + k].text, c.failures[k]);
        EXPECT_TRUE(window().IsWindowVisible());
        EXPECT_EQ(Rows(), rows);
        EXPECT_EQ(Record("box").material, record);
        // The two are stone and wood, as before the choice.
        EXPECT_EQ(MaterialCache::GetCount(), 2) << "brick is not loaded";
        // The edit still counts as unsaved, so a later save can try again.
        EXPECT_EQ(core.materialsChanged, 1u);
        EXPECT_EQ(ReadFileBytes(materials / "stone.mtl"), edited);
        if (!c.fullDisk) { // a backup that could not be saved is removed by the save
            EXPECT_EQ(ReadFileBytes(materials / "stone_bak.mtl"), saved);
        }
        // The window was left open by the stopped choice. It is closed, the file made writable and
        // the counter cleared, or the next turn could not rewrite stone.mtl and would start with a
        // change already marked.
        window().OnCancel();
        fs::permissions(materials / "stone.mtl", fs::perms(0644));
        core.materialsChanged = 0;
    }
}

TEST_F(BrowseMaterialChoiceTest, TwoOksKeepTheObjectsTexturedAndTheTableInItsRoom)
{
    OpenScene(materials / "scene.msh");
    // The first OK moves rock off wood too, so only brick stays cached and the second OK has to
    // load wood again. Each OK leaves one header and four objects, 5 rows.
    for (const char* choice : {"brick", "wood"}) {
        Choose({"box", "lid", "pot", "rock"});
        window().OpenForMode(kBrowseMaterial, -1);
        Select(choice);
        window().OnOK();
        ExpectConsistentScene();
    }
    EXPECT_EQ(Rows(), (std::vector<std::string>{"  wood=wood", "box=wood", "lid=wood", "pot=wood", "rock=wood"}));
    // The rows live in an array of fixed room; more rows than its capacity would mean writes past
    // its end.
    EXPECT_LE(SceneObjectTable.count, SceneObjectTable.capacity);
}

TEST_F(BrowseMaterialChoiceTest, AnObjectWithoutMaterialJoinsTheChosenOnesGroup)
{
    ASSERT_TRUE(Open(WindowsForm(materials / "plain.msh"),
                     MeshOf({ObjectWithFaceValues("box", {0}, "stone"), MakeUntexturedObject("hull", 3)})));
    // The objects without material form a group of their own, whose header has a null material and
    // so prints as a dash on both sides.
    ASSERT_EQ(Rows(), (std::vector<std::string>{"  stone=stone", "box=stone", "  -=-", "hull=-"}));
    // This is row 3. After OK brick sorts first, so hull becomes row 1, the row
    // ExpectConsistentScene wants to be current.
    Choose({"hull"});
    window().OpenForMode(kBrowseMaterial, -1);
    Select("brick");
    window().OnOK();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"  brick=brick", "hull=brick", "  stone=stone", "box=stone"}));
    // Both flags fit only an object in the group without material; left set, they would contradict
    // the brick group it is now in.
    EXPECT_FALSE(Record("hull").flags & (kSceneWithoutMaterial | kSceneCollapsed));
    ExpectConsistentScene();
}

TEST_F(BrowseMaterialChoiceTest, AMeshBelowTheBrushesFolderGetsItsCopyInTheMaterialFolder)
{
    // Mirrors the mesh's folder: Brushes\houses\old takes its materials from houses\old below the
    // material folder. Brick is left out here, so that the choice has to copy it.
    const fs::path old = materials / "houses" / "old";
    fs::create_directories(old);
    WriteFileBytes(old / "stone.mtl", MaterialWithAmbient("0.5"));
    WriteFileBytes(old / "wood.mtl", MaterialWithAmbient("0.5"));
    fs::create_directories(dir.Path() / "Brushes" / "houses" / "old");
    core.brushesFolder = WindowsForm(dir.Path() / "Brushes");
    OpenScene(dir.Path() / "Brushes" / "houses" / "old" / "hut.msh");
    Choose({"box", "lid", "pot"});
    window().OpenForMode(kBrowseMaterial, -1);
    Select("brick");
    window().OnOK();
    EXPECT_EQ(ReadFileBytes(old / "brick.mtl"), ReadFileBytes(materials / "brick.mtl"));
    // The object uses the copy and not the brick it was made from. Material names are case-folded,
    // so the expected path is folded as well.
    EXPECT_EQ(Record("box").runtimeMaterial->name, FoldCase(WindowsForm(old / "brick.mtl")));
    EXPECT_EQ(window().currentFolder, core.materialFolder + "\\houses\\old");
    EXPECT_EQ(core.brushesFolder, FoldCase(WindowsForm(dir.Path() / "Brushes")));
    EXPECT_TRUE(boxes.Shown().empty());
    ExpectConsistentScene();

    // a read-only copy there is not overwritten, and is what loads
    WriteFileBytes(materials / "wood.mtl", MaterialWithAmbient("0.75"));
    // The file in the material folder now says 0.75 and the copy 0.5, so the bytes tell which of
    // them was kept.
    fs::permissions(old / "wood.mtl", fs::perms::owner_write, fs::perm_options::remove);
    Choose({"box"});
    window().OpenForMode(kBrowseMaterial, -1);
    Select("wood");
    boxes.Answer(IDOK);
    window().OnOK();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Material " + WindowsForm(old / "wood.mtl") + " is read-only. You should check-out it");
    EXPECT_EQ(ReadFileBytes(old / "wood.mtl"), MaterialWithAmbient("0.5"));
    // Rock has been on the copy since the scene was opened; the same pointer shows that box got
    // that material and not the 0.75 one.
    EXPECT_EQ(Record("box").runtimeMaterial, Record("rock").runtimeMaterial);
    // The file is made writable again before the temporary folder is cleaned up.
    fs::permissions(old / "wood.mtl", fs::perms::owner_write, fs::perm_options::add);
}

// A modal box runs the event loop, in which the 3D view's timer or a repaint
// draws a frame: while the choice tells of a read-only copy below the
// brushes folder, rock's wood is being dropped, and the frame draws every
// object on a material that is still there.
TEST_F(BrowseMaterialChoiceTest, AFrameDrawnWhileTheChoiceShowsABoxFindsEveryMaterial)
{
    RecordedPreview preview;
    ASSERT_TRUE(preview.Ready());
    const fs::path old = materials / "houses" / "old";
    fs::create_directories(old);
    for (const char* name : {"stone", "wood", "brick"})
        WriteFileBytes(old / (std::string(name) + ".mtl"), MaterialWithAmbient("0.5"));
    // The read-only copy makes the choice show a box in the middle of its work, which is the
    // moment this test needs.
    fs::permissions(old / "brick.mtl", fs::perms::owner_write, fs::perm_options::remove);
    fs::create_directories(dir.Path() / "Brushes" / "houses" / "old");
    core.brushesFolder = WindowsForm(dir.Path() / "Brushes");
    OpenScene(dir.Path() / "Brushes" / "houses" / "old" / "hut.msh");
    // One draw for each of box, lid, pot and rock; the later frames are measured against this
    // count.
    ASSERT_EQ(preview.Frame(), 4u);
    Choose({"rock"});
    window().OpenForMode(kBrowseMaterial, -1);
    Select("brick");
    // Starts at 0, so the check for 4 also fails if the callback never ran.
    std::size_t drawn = 0;
    // The callback runs while the box is up, with OnOK still on the stack, and so draws from the
    // half-changed scene. It captures by reference, which is fine because OnOK returns before the
    // locals end.
    boxes.Answer(IDOK, [&] { drawn = preview.Frame(); });
    window().OnOK();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              "Material " + WindowsForm(old / "brick.mtl") + " is read-only. You should check-out it");
    EXPECT_EQ(drawn, 4u);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"  brick=brick", "rock=brick", "  stone=stone", "box=stone",
                                                "lid=stone", "pot=stone"}));
    ExpectConsistentScene();
    EXPECT_EQ(preview.Frame(), 4u);
    fs::permissions(old / "brick.mtl", fs::perms::owner_write, fs::perm_options::add);
}

// An animation whose second mesh, a prop read from its saved state, has its
// chest on the scene's stone: the choice that moves box, lid and pot to
// brick drops stone with its unsaved edit, and the prop keeps stone as the
// put-back file has it, in the cache; the animated frame draws every object.
TEST_F(BrowseMaterialChoiceTest, AnAnimationsOtherMeshKeepsADroppedMaterialAsItsFileHasIt)
{
    RecordedPreview preview;
    ASSERT_TRUE(preview.Ready());
    OpenScene(materials / "scene.msh");
    const std::string prop = WindowsForm(materials / "prop.msh");
    WriteMeshFixture((materials / "prop.msh").string(), MeshOf({ObjectWithFaceValues("chest", {0}, "stone")}));
    FixtureAni walk;
    // The clip covers the objects of both meshes: four of the scene and the prop's chest.
    for (const char* name : {"box", "lid", "pot", "rock", "chest"})
        walk.objects.push_back(FixtureAniObject{name});
    WriteAniFixture((materials / "walk.ani").string(), walk);
    KeyframeAnimation* clip = LoadAnimationClip(WindowsForm(materials / "walk.ani").c_str(), 0);
    ASSERT_NE(clip, nullptr);
    const std::string stream = (materials / "walk.chk").string();
    {
        // The open mesh comes first and the prop second, so after loading the prop is GetMesh(1).
        Mesh* meshes[] = {core.mesh, MeshCache::FindOrLoad(prop.c_str(), kMeshLoadEditorData | kMeshLoadMaterials, 2)};
        AnimationClip* clips[] = {clip};
        AnimationManager saved("");
        saved.Init(0.0f, 1, clips, meshes, 1, 2);
        ChunkFile file(stream.c_str(), kChunkFileWrite);
        ASSERT_TRUE(file.BeginChunk("anim", 0) && saved.Save(file) && file.EndChunk() && file.WriteDirectory());
        saved.ReleaseAll();
        // The prop was loaded just to be saved. The open mesh in meshes[0] still belongs to the
        // scene and must not be deleted.
        delete meshes[1]; // read again by the stream below
    }
    ChunkFile file(stream.c_str(), kChunkFileRead);
    ASSERT_TRUE(file.FindChunk("anim", 0, kIterateNone));
    ASSERT_TRUE(core.animationManager->Load(file));
    core.animationClip = clip;
    core.animationLoaded = 1;
    const Mesh& chest = *core.animationManager->GetMesh(1);
    ASSERT_EQ(chest.GetPath(), prop);
    // Chest and box point to the same Material object, so whatever the choice does to stone
    // reaches the prop too.
    ASSERT_EQ(chest.GetObjectMaterial(0), Record("box").runtimeMaterial);
    // The scene's four objects and the chest.
    ASSERT_EQ(preview.Frame(), 5u);

    Record("box").material->ambientIntensity = 0.25f;
    core.WriteMaterialFile(Record("box").material, nullptr);
    // Writing the record also changes the shared runtime material, so the chest shows the edit at
    // once.
    ASSERT_FLOAT_EQ(chest.GetObjectMaterial(0)->properties.ambientIntensity, 0.25f);
    Choose({"box", "lid", "pot"});
    window().OpenForMode(kBrowseMaterial, -1);
    Select("brick");
    boxes.Answer(IDNO); // the stone's edit is not saved
    window().OnOK();
    EXPECT_EQ(Rows(), kAllOnBrick);
    EXPECT_EQ(ReadFileBytes(materials / "stone.mtl"), MaterialWithAmbient("0.5"));
    // The count is taken before the lookup: GetOrLoad would load a missing stone and raise it, so
    // an unchanged count proves a cache hit. ExpectConsistentScene is not used here, because it
    // accepts only materials that rows of the scene use.
    const int cached = MaterialCache::GetCount();
    const Material* stone = MaterialCache::GetOrLoad(FoldCase(WindowsForm(materials / "stone.mtl")).c_str());
    EXPECT_EQ(MaterialCache::GetCount(), cached) << "the prop's stone stays cached";
    EXPECT_EQ(chest.GetObjectMaterial(0), stone);
    // With No the edit is gone from the material in memory too, not just from the file.
    EXPECT_FLOAT_EQ(stone->properties.ambientIntensity, 0.5f);
    EXPECT_EQ(preview.Frame(), 5u);
}

// A backup that a killed run left beside the chosen material is offered when
// the choice fills its record; after Yes the objects, the mesh and the record
// are on the material loaded again from the restored file, and so is the
// next edit.
TEST_F(BrowseMaterialChoiceTest, AChosenMaterialsRestoredBackupIsWhatTheObjectsUse)
{
    OpenScene(materials / "scene.msh");
    // Written by hand, as no object is on brick yet and this run has made no backup of it.
    WriteFileBytes(materials / "brick_bak.mtl", MaterialWithAmbient("0.25"));
    Choose({"box", "lid", "pot"});
    window().OpenForMode(kBrowseMaterial, -1);
    Select("brick");
    boxes.Answer(IDYES);
    window().OnOK();
    const std::string brick = FoldCase(WindowsForm(materials / "brick.mtl"));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Material \"" + WindowsForm(materials / "brick.mtl") +
                                         "\" has a backup left by a session that did not end normally. Restore it "
                                         "from \"" + WindowsForm(materials / "brick_bak.mtl") + "\"?");
    EXPECT_EQ(ReadFileBytes(materials / "brick.mtl"), MaterialWithAmbient("0.25"));
    EXPECT_EQ(Rows(), kAllOnBrick);
    ExpectConsistentScene();
    // The same lookup as for a cached material: if the count does not rise, runtime is the object
    // the cache already held.
    const int cached = MaterialCache::GetCount();
    Material* runtime = MaterialCache::GetOrLoad(brick.c_str());
    EXPECT_EQ(MaterialCache::GetCount(), cached);
    MaterialRecord& record = *Record("box").material;
    EXPECT_EQ(Record("box").runtimeMaterial, runtime);
    EXPECT_FLOAT_EQ(record.ambientIntensity, 0.25f);
    // The order has to match the indexes of the record's maps: diffuse 0, bump 1, gloss 2,
    // reflection 3.
    const TextureHandle maps[kMapCount] = {runtime->diffuseTexture, runtime->bumpTexture, runtime->glossTexture,
                                           runtime->reflectionTexture};
    for (int k = 0; k < kMapCount; ++k)
        EXPECT_EQ(record.maps[k].textureHandle, maps[k]) << "map " << k << ": its texture checked against the material";

    // A further edit through the record has to reach the restored file, and must not split the
    // record from the objects that use it.
    record.ambientIntensity = 0.75f;
    core.WriteMaterialFile(&record, nullptr);
    EXPECT_EQ(ReadFileBytes(materials / "brick.mtl"), *WriteMaterialText(record));
    EXPECT_EQ(Rows(), kAllOnBrick);
    ExpectConsistentScene();
}

TEST_F(BrowseMaterialChoiceTest, ADoubleClickShowsTheMaterialOnTheCurrentObjectUntilCancel)
{
    OpenScene(materials / "scene.msh");
    // Written before the window is opened, so that the list has a row for it.
    WriteFileBytes(materials / "fire.mtl", SampleProceduralMaterial());
    Choose({"lid"});
    // A reference into the table. The double-click and Cancel change the mesh but not the rows, so
    // it is still good for the checks below.
    const SceneObject& lid = Record("lid");
    Material* stone = lid.runtimeMaterial;
    window().OpenForMode(kBrowseMaterial, -1);
    Select("fire");
    // Sends the notification the list gives on a double-click, without mouse events.
    window().OnChildNotify(IDC_FILE_LIST, LBN_DBLCLK, nullptr, nullptr);
    EXPECT_TRUE(window().IsWindowVisible());
    // The preview goes to the mesh alone; the row's own material is what Cancel can put back.
    EXPECT_EQ(StemOfMaterial(core.mesh->GetObjectMaterial(lid.meshObjectIndex)), "fire");
    EXPECT_EQ(lid.runtimeMaterial, stone) << "the row keeps its own material";
    EXPECT_EQ(core.proceduralMaterialPresent, 1u);
    window().OnCancel();
    EXPECT_EQ(core.mesh->GetObjectMaterial(lid.meshObjectIndex), stone);
    EXPECT_FALSE(window().IsWindowVisible());

    // OK without a row only closes: what the double-click showed stays
    window().OpenForMode(kBrowseMaterial, -1);
    Select("brick");
    window().OnChildNotify(IDC_FILE_LIST, LBN_DBLCLK, nullptr, nullptr);
    // With no row selected OK has nothing to assign. The mesh object then stays on brick while its
    // row still says stone, as the last two checks show.
    window().fileList.SetCurSel(-1);
    window().OnOK();
    EXPECT_FALSE(window().IsWindowVisible());
    EXPECT_EQ(StemOfMaterial(core.mesh->GetObjectMaterial(lid.meshObjectIndex)), "brick");
    EXPECT_EQ(lid.runtimeMaterial, stone);
}

} // namespace
