#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialBackups.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/materials/MaterialText.h"
#include "platform/win32/CurrentDirectory.h"
#include "render/Material.h"
#include "render/MaterialCache.h"
#include "testing/FileSizeLimit.h"
#include "testing/MaterialFixture.h"
#include "testing/ScriptedMessageBoxes.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

using testing::HasSubstr;

const std::string kStone = MaterialFileText({"#Basic Material Properties", "{", "\tAMBIENT_INTENSITY = 0.5;",
                                             "\tDIFFUSE_MAP = walls\\stone;", "}"});
const std::string kEdited = MaterialFileText({"#Basic Material Properties", "{", "\tAMBIENT_INTENSITY = 0.25;",
                                              "\tDIFFUSE_MAP = walls\\stone;", "}"});

bool Exists(const char* path) { return std::filesystem::exists(path); }

// Objects whose records were filled from their material files, as a mesh
// opening leaves them.
class MaterialLifecycleTest : public ::testing::Test {
public:
    ~MaterialLifecycleTest() override { core.ReleaseMesh(); }

    // One object per file; objects of the same file share its record.
    void Open(std::initializer_list<const char*> files)
    {
        AllocateSceneObjectTable(static_cast<int>(files.size()));
        for (const char* file : files) {
            SceneObject& object = SceneObjectTable.records[SceneObjectTable.count++];
            object.flags = kObjectWithMaterialFlags;
            object.runtimeMaterial = MaterialCache::GetOrLoad(file);
            for (int i = 0; i + 1 < SceneObjectTable.count; ++i)
                if (SceneObjectTable.records[i].runtimeMaterial == object.runtimeMaterial)
                    object.material = SceneObjectTable.records[i].material;
            if (!object.material) {
                object.material = new MaterialRecord;
                core.LoadMaterialRecord(*object.material, object.runtimeMaterial);
            }
        }
    }
    MaterialRecord& Record(int i) { return *SceneObjectTable.records[i].material; }

    TempDir dir;
    TempRegistry registry;
    ScriptedMessageBoxes boxes;
    EditorCore core;
};

TEST_F(MaterialLifecycleTest, ReleaseRestoresUnsavedEditsKeepingTheModeAndRemovesTheBackup)
{
    WriteFileBytes("stone.mtl", kStone);
    Open({"stone.mtl"});
    EXPECT_EQ(ReadFileBytes("stone_bak.mtl"), kStone);
    WriteFileBytes("stone.mtl", kEdited);
    Record(0).fileBytes = kEdited; // as the editor's write-through leaves it
    ::chmod("stone.mtl", 0640);
    core.materialsChanged = 1;
    core.ReleaseMesh();
    EXPECT_EQ(ReadFileBytes("stone.mtl"), kStone);
    EXPECT_EQ(FileModeBits("stone.mtl"), 0640u);
    EXPECT_FALSE(Exists("stone_bak.mtl"));
    EXPECT_EQ(SceneObjectTable.count, 0);
    EXPECT_EQ(core.materialsChanged, 0);
    EXPECT_EQ(core.undoCounter, -1);
    EXPECT_EQ(core.undoTop, -1);
}

TEST_F(MaterialLifecycleTest, ReleaseKeepsAnEditMadeOutsideAndRemovesTheBackup)
{
    WriteFileBytes("stone.mtl", kStone);
    Open({"stone.mtl"});
    WriteFileBytes("stone.mtl", kEdited); // saved in a text editor, never read back
    core.materialsChanged = 1;
    core.ReleaseMesh();
    EXPECT_EQ(ReadFileBytes("stone.mtl"), kEdited);
    EXPECT_FALSE(Exists("stone_bak.mtl"));
}

TEST_F(MaterialLifecycleTest, SavedTextIsTheRecordsAndStaysThroughTheRelease)
{
    WriteFileBytes("stone.mtl", kStone);
    Open({"stone.mtl"});
    Record(0).ambientIntensity = 0.75f;
    core.materialsChanged = 1;
    core.SaveMaterials();
    const std::string saved = ReadFileBytes("stone.mtl");
    EXPECT_THAT(saved, HasSubstr("AMBIENT_INTENSITY = 0.75;"));
    EXPECT_EQ(ReadFileBytes("stone_bak.mtl"), saved);
    EXPECT_EQ(core.materialsChanged, 0);
    core.ReleaseMesh();
    EXPECT_EQ(ReadFileBytes("stone.mtl"), saved);
    EXPECT_FALSE(Exists("stone_bak.mtl"));
}

TEST_F(MaterialLifecycleTest, ReadOnlyMaterialIsRefusedPerObjectAndKeptAtRelease)
{
    WriteFileBytes("stone.mtl", kStone);
    ::chmod("stone.mtl", 0444);
    Open({"stone.mtl", "stone.mtl"});
    EXPECT_FALSE(RestoreMaterialBackup(Record(0).backup));
    core.materialsChanged = 1;
    boxes.Answer(IDOK);
    boxes.Answer(IDOK);
    core.SaveMaterials();
    ASSERT_EQ(boxes.Shown().size(), 2u);
    for (const ScriptedMessageBoxes::Box& box : boxes.Shown()) {
        EXPECT_EQ(box.text, "Material stone.mtl is read-only. You should check-out it");
        EXPECT_EQ(box.caption, "Dravolinth2000");
    }
    EXPECT_EQ(core.materialsChanged, 0);
    core.ReleaseMesh();
    EXPECT_EQ(ReadFileBytes("stone.mtl"), kStone);
    EXPECT_FALSE(Exists("stone_bak.mtl"));
}

TEST_F(MaterialLifecycleTest, RevertCopiesTheBackupOverTheFile)
{
    WriteFileBytes("stone.mtl", kStone);
    Open({"stone.mtl"});
    WriteFileBytes("stone.mtl", kEdited);
    EXPECT_TRUE(RestoreMaterialBackup(Record(0).backup));
    EXPECT_EQ(ReadFileBytes("stone.mtl"), kStone);
    EXPECT_EQ(ReadFileBytes("stone_bak.mtl"), kStone);
}

TEST_F(MaterialLifecycleTest, ABackupLeftByAnotherSessionIsOffered)
{
    struct Case {
        const char* what;
        std::string backup;
        int answer; // 0: no question
        std::string file;
    };
    const Case cases[] = {
        {"restored", kEdited, IDYES, kEdited},
        {"declined", kEdited, IDNO, kStone},
        {"equal to the file", kStone, 0, kStone},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "m" + std::to_string(n++);
        WriteFileBytes(name + ".mtl", kStone);
        WriteFileBytes(name + "_bak.mtl", c.backup);
        if (c.answer)
            boxes.Answer(c.answer);
        const std::size_t shown = boxes.Shown().size();
        MaterialRecord record;
        core.LoadMaterialRecord(record, MaterialCache::GetOrLoad((name + ".mtl").c_str()));
        ASSERT_EQ(boxes.Shown().size(), shown + (c.answer ? 1 : 0)) << c.what;
        if (c.answer) {
            EXPECT_EQ(boxes.Shown().back().text, "Material \"" + name +
                    ".mtl\" has a backup left by a session that did not end normally. Restore it from \"" + name +
                    "_bak.mtl\"?");
        }
        EXPECT_EQ(ReadFileBytes(name + ".mtl"), c.file) << c.what;
        EXPECT_EQ(ReadFileBytes(name + "_bak.mtl"), c.file) << c.what;
        // the runtime material is the file's
        EXPECT_FLOAT_EQ(MaterialCache::GetOrLoad((name + ".mtl").c_str())->properties.ambientIntensity,
                        c.file == kEdited ? 0.25f : 0.5f)
            << c.what;
    }
}

TEST_F(MaterialLifecycleTest, ThisRunsOwnBackupRaisesNoQuestion)
{
    WriteFileBytes("stone.mtl", kStone);
    Open({"stone.mtl"});
    WriteFileBytes("stone.mtl", kEdited); // an edit, then Reload Material
    core.LoadMaterialRecord(Record(0), SceneObjectTable.records[0].runtimeMaterial);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(ReadFileBytes("stone_bak.mtl"), kEdited);
}

TEST_F(MaterialLifecycleTest, AFailedWriteAtAnyStepLeavesTheMaterialWhole)
{
    struct Case {
        const char* what;
        std::function<void(MaterialLifecycleTest&)> before;
        std::function<void(MaterialLifecycleTest&)> failing;
        std::string file;
        std::string backup; // empty: none
    };
    const Case cases[] = {
        {"fill", [](MaterialLifecycleTest&) {}, [](MaterialLifecycleTest& t) { t.Open({"stone.mtl"}); }, kStone, ""},
        {"save",
            [](MaterialLifecycleTest& t) {
                t.Open({"stone.mtl"});
                t.Record(0).ambientIntensity = 0.75f;
            },
            [](MaterialLifecycleTest& t) { t.core.SaveMaterials(); }, kStone, kStone},
        {"revert",
            [](MaterialLifecycleTest& t) {
                t.Open({"stone.mtl"});
                WriteFileBytes("stone.mtl", kEdited);
            },
            [](MaterialLifecycleTest& t) { RestoreMaterialBackup(t.Record(0).backup); }, kEdited, kStone},
        {"release",
            [](MaterialLifecycleTest& t) {
                t.Open({"stone.mtl"});
                WriteFileBytes("stone.mtl", kEdited);
                t.Record(0).fileBytes = kEdited;
            },
            [](MaterialLifecycleTest& t) { t.core.ReleaseMesh(); }, kEdited, kStone},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("stone_bak.mtl");
        WriteFileBytes("stone.mtl", kStone);
        c.before(*this);
        {
            FileSizeLimit limit(16);
            c.failing(*this);
        }
        EXPECT_EQ(ReadFileBytes("stone.mtl"), c.file) << c.what;
        if (c.backup.empty()) {
            EXPECT_FALSE(Exists("stone_bak.mtl")) << c.what;
        } else {
            EXPECT_EQ(ReadFileBytes("stone_bak.mtl"), c.backup) << c.what;
        }
        core.ReleaseMesh();
        MaterialCache::Clear();
    }
}

TEST_F(MaterialLifecycleTest, BrushMaterialsComeFromBelowTheMaterialFolder)
{
    struct Case {
        const char* path;
        const char* file; // where the material stands
    };
    const Case cases[] = {
        {"level\\BRUSHES\\rock\\a.mtl", "materials/rock/a.mtl"},
        {"Level\\Brushes\\b.mtl", "materials/b.mtl"},
        {"x\\level\\brushes\\c.mtl", "x/level/brushes/c.mtl"},  // not a leading part
        {"Level\\BrushesOld\\d.mtl", "level/brushesold/d.mtl"}, // not a whole folder name
    };
    for (const char* folder : {"materials/rock", "x/level/brushes", "level/brushesold"})
        std::filesystem::create_directories(folder);
    g_editorCore.brushesFolder = "Level\\Brushes";
    g_editorCore.materialFolder = "materials";
    for (const Case& c : cases) {
        Material* material = LoadEditorMaterialForTexture(c.path);
        ASSERT_NE(material, nullptr) << c.path;
        const std::string stem = std::filesystem::path(c.file).stem().string();
        EXPECT_EQ(ReadFileBytes(c.file), DefaultMaterialText(("\\" + stem).c_str())) << c.path;
    }
    WriteFileBytes("materials/rock/a.mtl", kStone);
    LoadEditorMaterialForTexture("LEVEL\\brushes\\rock\\a.mtl");
    EXPECT_EQ(ReadFileBytes("materials/rock/a.mtl"), kStone) << "an existing material is left alone";
    g_editorCore.brushesFolder.clear();
    g_editorCore.materialFolder.clear();
    MaterialCache::Clear();
}

TEST_F(MaterialLifecycleTest, OneDirectoryGivesTheMeshFolderItsTexturesMaterials)
{
    std::filesystem::create_directories("meshes/Textures");
    WriteFileBytes("meshes/Textures/stone.tga", "");
    WriteFileBytes("meshes/Textures/wood.tga", "");
    WriteFileBytes("meshes/wood.mtl", kStone);
    char here[512] = {};
    GetCurrentDirectoryA(sizeof here, here);
    const std::string folder = std::string(here) + "\\meshes";
    const std::string mesh = folder + "\\m.msh";

    core.ScanMaterialDirectory(mesh.c_str());
    EXPECT_EQ(core.meshFolder, folder);
    EXPECT_FALSE(Exists("meshes/stone.mtl")) << "only with one directory";

    core.oneDirectory = 1;
    core.ScanMaterialDirectory(mesh.c_str());
    EXPECT_EQ(core.textureFolder, folder + "\\Textures");
    EXPECT_EQ(ReadFileBytes(dir.Path() / "meshes/stone.mtl"), DefaultMaterialText("\\stone"));
    EXPECT_EQ(ReadFileBytes(dir.Path() / "meshes/wood.mtl"), kStone);
}

} // namespace
