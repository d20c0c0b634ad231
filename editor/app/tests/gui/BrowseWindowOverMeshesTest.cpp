// The browse window shown for an image of the current material, or for the
// current object's material, while the artist opens another mesh over it,
// opens the window from another place, makes another object current or
// answers a save question: it ends as its Cancel ends it, taking back what a
// double-click tried, before the material records it writes into go, the
// current object changes or anything is saved.
#include "editor/app/tests/gui/EditorStartFixture.h"

#include "editor/animation/AnimationDlg.h"
#include "editor/app/MainFrame.h"
#include "editor/app/SceneRecords.h"
#include "editor/browse/BrowseImagesWindow.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/materials/MaterialWindow.h"
#include "editor/materials/ShaderWindow.h"
#include "editor/resources/Resource.h"
#include "editor/uv/ObjectList.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "effects/scene/SceneRenderer.h"
#include "foundation/Matrix4.h"
#include "platform/mfc/Accelerators.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/Messages.h"
#include "platform/mfc/VirtualKeys.h"
#include "platform/win32/WindowsForm.h"
#include "render/Camera.h"
#include "render/Mesh.h"
#include "render/ViewFrustum.h"
#include "testing/TgaFixture.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

enum class OtherMesh { kOpenCommand, kRecentFile, kDrop };
enum class Target { kDiffuseMap, kStageTexture, kMaterial };
enum class Next { kCancel, kOk, kDoubleClick };
enum class Way { kPick, kObjectsWindow, kEnterKey };

struct OverMeshCase {
    const char* name;
    Target target;
    OtherMesh opening;
    Next next; // what the artist does next in the browse window
};

// The sample game with one more image beside the crate's and the skin's
// diffuse maps, and one in the texture folder itself, where a new stage
// texture is looked for.
class BrowseWindowOverMeshesTest : public SampleGameStartTest {
protected:
    void SetUp() override
    {
        SampleGameStartTest::SetUp();
        TgaFixture tga;
        tga.width = tga.height = 2;
        tga.descriptor = 0x20;
        tga.pixels.assign(12, '\x40');
        for (const char* image : {"Textures/crate/planks.tga", "Textures/rust.tga", "Textures/character/paint.tga"})
            WriteFileBytes(game / image, MakeTgaFile(tga));
    }

    static bool Run(UINT id) { return g_mainFrame->OnCmdMsg(id, CommandPass::Execute, nullptr); }
    static CBrowseImagesWindow& browse() { return g_browseImagesWindow; }
    static void SelectRow(const std::string& title)
    {
        for (int row = 0; row < browse().fileList.GetCount(); ++row)
            if (browse().files.title[browse().fileList.GetItemData(row)] == title)
                browse().fileList.SetCurSel(row);
    }
    static void DoubleClick(const std::string& title)
    {
        SelectRow(title);
        browse().OnChildNotify(IDC_FILE_LIST, LBN_DBLCLK, nullptr, nullptr);
    }
    static int RowOf(const std::string& object)
    {
        for (int i = 0; i < SceneObjectTable.count; ++i)
            if (SceneObjectTable.records[i].name == object && !(SceneObjectTable.records[i].flags & kSceneHeaderRow))
                return i;
        return -1;
    }
    static void MakeCurrent(const std::string& object)
    {
        g_objectWindow.currentRow = RowOf(object);
        g_editorCore.SelectCurrentObject();
    }
    // The material the mesh draws the object with.
    static const Material* ShownMaterial(const std::string& object)
    {
        return g_editorCore.mesh->GetObjectMaterial(SceneObjectTable.records[RowOf(object)].meshObjectIndex);
    }
    // The browse window opened as the material window's "..." of the diffuse
    // map or the shader window's "Insert ..." of the first stage open it;
    // the title of the image it lists besides the target's own.
    static std::string OpenFor(Target target)
    {
        if (target == Target::kDiffuseMap) {
            MakeCurrent("crate");
            g_materialWindow.OnChildNotify(IDC_BROWSE_DIFFUSE_MAP, BN_CLICKED, nullptr, nullptr);
            return "planks";
        }
        if (target == Target::kMaterial) {
            MakeCurrent("crate");
            EXPECT_TRUE(Run(ID_MANAGE_MATERIALS));
            return "skin";
        }
        MakeCurrent("lid");
        auto* stages = static_cast<CListBox*>(g_shaderWindow.GetDlgItem(IDC_STAGE_LIST));
        stages->SetCurSel(0);
        g_shaderWindow.OnChildNotify(IDC_STAGE_LIST, LBN_SELCHANGE, nullptr, nullptr);
        g_shaderWindow.OnChildNotify(IDC_INSERT_TEXTURE, BN_CLICKED, nullptr, nullptr);
        return "rust";
    }
    // The character opened by Ctrl+O, the recent list or a drop on the main frame.
    void OpenCharacter(OtherMesh way)
    {
        switch (way) {
        case OtherMesh::kOpenCommand:
            dialogs.AnswerFile(character);
            ASSERT_TRUE(Run(ID_FILE_OPEN));
            break;
        case OtherMesh::kRecentFile:
            app->AddToRecentFileList(character.c_str());
            ASSERT_TRUE(app->OnCmdMsg(ID_FILE_MRU_FILE1, CommandPass::Execute, nullptr));
            break;
        case OtherMesh::kDrop: {
            QMimeData files;
            files.setUrls({QUrl::fromLocalFile(QString::fromStdString((game / "Models" / "character.msh").string()))});
            // a drop goes to the widget that took the drag's entering
            QWidget* frame = g_mainFrame->GetWidget();
            QDragEnterEvent enter(QPoint(40, 40), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(frame, &enter);
            QDropEvent drop(QPointF(40, 40), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(frame, &drop);
            break;
        }
        }
    }
    // Cancel, OK or a double-click, where the window is still on the screen
    // to take them.
    static void Press(Next next, const std::string& image)
    {
        if (!browse().IsWindowVisible())
            return;
        switch (next) {
        case Next::kCancel: browse().OnDialogKey(VK_ESCAPE); break;
        case Next::kOk:
            SelectRow(image);
            browse().OnChildNotify(IDC_BROWSE_OK, BN_CLICKED, nullptr, nullptr);
            break;
        case Next::kDoubleClick: DoubleClick(image); break;
        }
    }
    // A point of the 3D view whose Shift+click picks a face of the object:
    // the centre of one of its triangles, seen through the near plane.
    static std::optional<CPoint> PointOn(const std::string& object)
    {
        C3DViewWindow& view = g_3dViewWindow;
        view.RenderFrame(); // the near plane of the camera shown
        CRect client;
        view.GetClientRect(&client);
        const int row = RowOf(object);
        const SceneObject& record = SceneObjectTable.records[row];
        Vector3 corner, across, up;
        rdGetNearPlaneRect(&corner, &across, &up);
        const Vector3 eye = view.renderer->GetCamera()->position;
        const Vector3 normal = Vec3Cross(across, up);
        const auto width = static_cast<float>(client.Width()), height = static_cast<float>(client.Height());
        for (int t = 0; t < record.faceCount; ++t) {
            Vector3 centre{0, 0, 0};
            for (int k = 0; k < 3; ++k) {
                const float* p = record.positions + 3 * record.triangles[3 * t + k];
                Vector3 world;
                Matrix4TransformPoint(view.worldMatrix, {p[0], p[1], p[2]}, world);
                centre = centre + world / 3.0f;
            }
            const Vector3 ray = centre - eye;
            if (Vec3Dot(ray, normal) == 0.0f)
                continue;
            const Vector3 onPlane = eye + (Vec3Dot(corner - eye, normal) / Vec3Dot(ray, normal)) * ray - corner;
            const CPoint point{static_cast<int>(Vec3Dot(onPlane, across) / Vec3Dot(across, across) * width),
                               static_cast<int>(height - Vec3Dot(onPlane, up) / Vec3Dot(up, up) * height)};
            if (!client.PtInRect(point))
                continue;
            view.pickPoint = point;
            view.PickFace(view.worldMatrix);
            if (view.pickedObject == row)
                return point;
        }
        return std::nullopt;
    }
    // The object made current by a Shift+click on one of its faces in the
    // 3D view, a click on its row in the Objects window (given to the
    // window's handler: the browse window disables it) or Enter with one of
    // its projections selected.
    static void MakeCurrentBy(Way way, const std::string& object)
    {
        const int row = RowOf(object);
        switch (way) {
        case Way::kPick: {
            const std::optional<CPoint> point = PointOn(object);
            ASSERT_TRUE(point) << "no face of " << object << " in sight";
            QTest::mouseClick(g_3dViewWindow.GetWidget(), Qt::LeftButton, Qt::ShiftModifier,
                              QPoint(point->x, point->y));
            break;
        }
        case Way::kObjectsWindow:
            for (int n = 0;; ++n) {
                const int listed = ListedRecord(SceneObjectTable, g_objectWindow.scroll.position, n);
                ASSERT_GE(listed, 0) << object << " is not listed";
                if (listed == row) {
                    g_objectWindow.OnLButtonDown(0, CPoint(4, n * g_objectWindow.rowHeight + 4));
                    break;
                }
            }
            break;
        case Way::kEnterKey:
            for (int i = 0; i < SceneObjectTable.count; ++i) {
                SceneObject& record = SceneObjectTable.records[i];
                for (int p = 0; record.projections && p < record.projectionCount; ++p) {
                    std::uint16_t& flags = record.projections[p].flags;
                    flags = i == row && p == 0 ? flags | kProjectionSelected
                                               : flags & static_cast<std::uint16_t>(~kProjectionSelected);
                }
            }
            InstallAcceleratorFilter(); // the program's keys, as its main() has them
            QTest::keyClick(g_3dViewWindow.GetWidget(), Qt::Key_Return);
            break;
        }
        ASSERT_EQ(g_objectWindow.currentRow, row);
    }
    static void ExpectEditingWindowsBack()
    {
        EXPECT_FALSE(browse().IsWindowVisible());
        EXPECT_TRUE(g_objectWindow.IsWindowEnabled());
        EXPECT_TRUE(g_shaderWindow.IsWindowEnabled());
        EXPECT_TRUE(g_materialWindow.IsWindowEnabled());
        EXPECT_EQ(g_editorCore.autoFocus, 1u);
    }

    ScriptedDialogs dialogs;
    const std::string character = WindowsForm(game / "Models" / "character.msh");
};

class OverAnotherMesh : public BrowseWindowOverMeshesTest, public testing::WithParamInterface<OverMeshCase> {};

TEST_P(OverAnotherMesh, EndsTheWindowAsCancelDoesAndLeavesTheNewMeshsMaterialsAlone)
{
    const OverMeshCase& c = GetParam();
    ASSERT_TRUE(StartOnTheCrate());
    const fs::path target = game / "Models" / (c.target == Target::kDiffuseMap ? "crate.mtl" : "panel.mtl");
    const std::string before = ReadFileBytes(target);
    const std::string skin = ReadFileBytes(game / "Models" / "skin.mtl");
    const std::string image = OpenFor(c.target);
    ASSERT_TRUE(browse().IsWindowVisible());
    DoubleClick(image); // tried
    if (g_editorCore.materialsChanged)
        boxes.Answer(IDNO); // "Do you want to save all changed materials?"

    OpenCharacter(c.opening);
    ASSERT_EQ(g_editorCore.mesh->GetPath(), character);
    ExpectEditingWindowsBack();
    Press(c.next, image);
    EXPECT_EQ(ReadFileBytes(target), before);
    EXPECT_EQ(ReadFileBytes(game / "Models" / "skin.mtl"), skin);
    ASSERT_NE(g_currentMaterial, nullptr);
    EXPECT_EQ(g_currentMaterial->maps[kMapDiffuse].name, "character\\skin");
    EXPECT_EQ(g_currentMaterial->stageCount, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OverAnotherMesh,
    testing::Values(OverMeshCase{"MapSlotOpenCommandThenCancel", Target::kDiffuseMap, OtherMesh::kOpenCommand,
                                 Next::kCancel},
                    OverMeshCase{"MapSlotRecentFileThenOk", Target::kDiffuseMap, OtherMesh::kRecentFile, Next::kOk},
                    OverMeshCase{"MapSlotDropThenDoubleClick", Target::kDiffuseMap, OtherMesh::kDrop,
                                 Next::kDoubleClick},
                    OverMeshCase{"StageTextureDropThenCancel", Target::kStageTexture, OtherMesh::kDrop, Next::kCancel},
                    OverMeshCase{"StageTextureOpenCommandThenOk", Target::kStageTexture, OtherMesh::kOpenCommand,
                                 Next::kOk},
                    OverMeshCase{"StageTextureRecentFileThenDoubleClick", Target::kStageTexture, OtherMesh::kRecentFile,
                                 Next::kDoubleClick}),
    [](const testing::TestParamInfo<OverMeshCase>& info) { return std::string(info.param.name); });

// Another program rewrites the crate's material while the window is shown
// for its diffuse map; the try that follows finds the file changed and reads
// it back instead. Cancel leaves that file as the other program wrote it; OK
// writes the choice into it.
TEST_F(BrowseWindowOverMeshesTest, AFileChangedByAnotherProgramMeanwhileKeepsThatChange)
{
    const struct {
        Next next;
        const char* diffuse; // the line the file ends with
    } cases[] = {{Next::kCancel, "DIFFUSE_MAP = rust;"}, {Next::kOk, "DIFFUSE_MAP = crate\\planks;"}};
    ASSERT_TRUE(StartOnTheCrate());
    const fs::path file = game / "Models" / "crate.mtl";
    const std::string saved = ReadFileBytes(file);
    const std::string line = "DIFFUSE_MAP = crate\\crate;";
    ASSERT_NE(saved.find(line), std::string::npos);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.diffuse);
        std::string changed = saved;
        changed.replace(changed.find(line), line.size(), "DIFFUSE_MAP = rust;");
        const std::string image = OpenFor(Target::kDiffuseMap);
        ASSERT_TRUE(browse().IsWindowVisible());
        WriteFileBytes(file, changed); // the other program
        DoubleClick(image);
        ASSERT_EQ(g_currentMaterial->maps[kMapDiffuse].name, "rust") << "read back";
        Press(c.next, image);
        ExpectEditingWindowsBack();
        std::string expected = changed;
        expected.replace(expected.find("DIFFUSE_MAP = rust;"), std::strlen("DIFFUSE_MAP = rust;"), c.diffuse);
        EXPECT_EQ(ReadFileBytes(file), expected);
        WriteFileBytes(file, saved); // and back, for the next case
        ASSERT_TRUE(g_editorCore.ReloadCurrentMaterial());
    }
    if (g_editorCore.materialsChanged)
        boxes.Answer(IDNO); // closing: the choice made OK is not saved
}

struct ReopenCase {
    const char* name;
    bool fromAnimationDialog; // else "Manage materials"
    const char* title;
};

class OpenedFromElsewhere : public BrowseWindowOverMeshesTest, public testing::WithParamInterface<ReopenCase> {};

// The Animation dialog's "..." on a particle row and the Manage materials
// command stay usable while the window is shown for the skin's diffuse map.
TEST_P(OpenedFromElsewhere, TakesBackTheImageTriedByDoubleClick)
{
    const ReopenCase& c = GetParam();
    ASSERT_TRUE(Start({(game / "Models" / "character.msh").string()}));
    const fs::path skinFile = game / "Models" / "skin.mtl";
    const std::string skin = ReadFileBytes(skinFile);
    ASSERT_TRUE(Run(ID_WORK_MODE_ANIMATIONS));
    dialogs.AnswerFile(WindowsForm(game / "Models" / "walk.ani"));
    ASSERT_TRUE(Run(ID_OPEN_ANIMATION));
    ASSERT_NE(g_animationDlg.particlesNode, nullptr);
    MaterialRecord* record = g_currentMaterial;
    ASSERT_NE(record, nullptr);

    g_materialWindow.OnChildNotify(IDC_BROWSE_DIFFUSE_MAP, BN_CLICKED, nullptr, nullptr);
    DoubleClick("paint");
    ASSERT_EQ(record->maps[kMapDiffuse].name, "character\\paint");
    ASSERT_NE(ReadFileBytes(skinFile), skin);
    if (c.fromAnimationDialog) {
        CTreeCtrl& tree = g_animationDlg.tree;
        tree.SelectItem(tree.GetChildItem(g_animationDlg.particlesNode));
        g_animationDlg.OnChildNotify(IDC_BROWSE_SOUND_FILE, BN_CLICKED, nullptr, nullptr);
    } else {
        ASSERT_TRUE(Run(ID_MANAGE_MATERIALS));
    }
    EXPECT_TRUE(browse().IsWindowVisible());
    EXPECT_EQ(browse().GetWindowText(), c.title);
    EXPECT_EQ(record->maps[kMapDiffuse].name, "character\\skin");
    EXPECT_EQ(ReadFileBytes(skinFile), skin);

    browse().OnDialogKey(VK_ESCAPE);
    ExpectEditingWindowsBack();
    EXPECT_EQ(ReadFileBytes(skinFile), skin);
    boxes.Answer(IDNO); // closing: the materials the try marked changed are not saved
}

INSTANTIATE_TEST_SUITE_P(Places, OpenedFromElsewhere,
                         testing::Values(ReopenCase{"AnimationDialog", true, "Select Particle System File"},
                                         ReopenCase{"ManageMaterials", false, "Select Material for Object"}),
                         [](const testing::TestParamInfo<ReopenCase>& info) { return std::string(info.param.name); });

// The object the window was opened for, and the other one of the crate.
std::string OpenedFor(Target target)
{
    return target == Target::kStageTexture ? "lid" : "crate";
}

std::string OtherThan(const std::string& object)
{
    return object == "lid" ? "crate" : "lid";
}

struct ObjectChangeCase {
    const char* name;
    Target target;
    Way way;
};

class ObjectChange : public BrowseWindowOverMeshesTest, public testing::WithParamInterface<ObjectChangeCase> {};

// With an image tried on the crate's diffuse map or the lid's new stage
// texture, or the skin shown on the crate, the artist makes the other object
// current; OK afterwards has no window to come from.
TEST_P(ObjectChange, EndsTheWindowAsCancelDoesOnTheObjectItWasOpenedFor)
{
    const ObjectChangeCase& c = GetParam();
    ASSERT_TRUE(StartOnTheCrate());
    const fs::path models = game / "Models";
    const std::string crateFile = ReadFileBytes(models / "crate.mtl");
    const std::string panelFile = ReadFileBytes(models / "panel.mtl");
    const std::string opened = OpenedFor(c.target), other = OtherThan(opened);
    const MaterialRecord& otherRecord = *SceneObjectTable.records[RowOf(other)].material;
    const int otherStages = otherRecord.stageCount;
    const int otherTextures = otherRecord.stages[0].textureCount;
    const std::string image = OpenFor(c.target);
    ASSERT_TRUE(browse().IsWindowVisible());
    DoubleClick(image);

    MakeCurrentBy(c.way, other);
    ExpectEditingWindowsBack();
    EXPECT_EQ(g_currentMaterial, &otherRecord);
    for (const std::string& object : {opened, other})
        EXPECT_EQ(ShownMaterial(object), SceneObjectTable.records[RowOf(object)].runtimeMaterial) << object;
    EXPECT_EQ(ReadFileBytes(models / "crate.mtl"), crateFile);
    EXPECT_EQ(ReadFileBytes(models / "panel.mtl"), panelFile);

    Press(Next::kOk, image);
    EXPECT_EQ(otherRecord.stageCount, otherStages);
    EXPECT_EQ(otherRecord.stages[0].textureCount, otherTextures);
    EXPECT_EQ(ReadFileBytes(models / "crate.mtl"), crateFile);
    EXPECT_EQ(ReadFileBytes(models / "panel.mtl"), panelFile);
    boxes.Answer(IDYES); // "Are you sure you want\nto save MSH file ?"
    ASSERT_TRUE(Run(ID_FILE_SAVE));
    EXPECT_EQ(ReadFileBytes(models / "crate.msh").find("skin"), std::string::npos);
    if (g_editorCore.materialsChanged)
        boxes.Answer(IDNO); // closing: the materials a try marked changed are not saved
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ObjectChange,
    testing::Values(ObjectChangeCase{"MapSlotByPick", Target::kDiffuseMap, Way::kPick},
                    ObjectChangeCase{"MapSlotByObjectsWindow", Target::kDiffuseMap, Way::kObjectsWindow},
                    ObjectChangeCase{"MapSlotByEnter", Target::kDiffuseMap, Way::kEnterKey},
                    ObjectChangeCase{"StageTextureByPick", Target::kStageTexture, Way::kPick},
                    ObjectChangeCase{"StageTextureByObjectsWindow", Target::kStageTexture, Way::kObjectsWindow},
                    ObjectChangeCase{"StageTextureByEnter", Target::kStageTexture, Way::kEnterKey},
                    ObjectChangeCase{"MaterialByPick", Target::kMaterial, Way::kPick},
                    ObjectChangeCase{"MaterialByObjectsWindow", Target::kMaterial, Way::kObjectsWindow},
                    ObjectChangeCase{"MaterialByEnter", Target::kMaterial, Way::kEnterKey}),
    [](const testing::TestParamInfo<ObjectChangeCase>& info) { return std::string(info.param.name); });

// A pick on the object the window was opened for changes no object: the
// window stays, the editors stay disabled, and OK gives the lid's stage the
// texture.
TEST_F(BrowseWindowOverMeshesTest, APickOnTheSameObjectKeepsTheWindowAndItsChoice)
{
    ASSERT_TRUE(StartOnTheCrate());
    const std::string image = OpenFor(Target::kStageTexture);
    const MaterialRecord& lid = *g_currentMaterial;
    const int textures = lid.stages[0].textureCount;
    MakeCurrentBy(Way::kPick, "lid");
    EXPECT_TRUE(browse().IsWindowVisible());
    EXPECT_FALSE(g_shaderWindow.IsWindowEnabled());
    EXPECT_FALSE(g_materialWindow.IsWindowEnabled());
    EXPECT_FALSE(g_objectWindow.IsWindowEnabled());
    Press(Next::kOk, image);
    ExpectEditingWindowsBack();
    ASSERT_EQ(lid.stages[0].textureCount, textures + 1);
    EXPECT_EQ(lid.stages[0].textures[static_cast<std::size_t>(textures)].name, "rust");
    EXPECT_NE(ReadFileBytes(game / "Models" / "panel.mtl").find("rust"), std::string::npos);
    boxes.Answer(IDNO); // closing: the changed panel is not saved
}

// Insert ... on the lid's stage, a pick of the crate and OK, again and again:
// no stage gets a texture from it, none more than it has room for.
TEST_F(BrowseWindowOverMeshesTest, ChoicesAfterPicksNeverFillAStage)
{
    ASSERT_TRUE(StartOnTheCrate());
    const std::string panel = ReadFileBytes(game / "Models" / "panel.mtl");
    const MaterialRecord& crate = *SceneObjectTable.records[RowOf("crate")].material;
    const MaterialRecord& lid = *SceneObjectTable.records[RowOf("lid")].material;
    const int crateTextures = crate.stages[0].textureCount;
    const int lidTextures = lid.stages[0].textureCount;
    for (int round = 0; round <= kMaxStageTextures; ++round) {
        SCOPED_TRACE(round);
        const std::string image = OpenFor(Target::kStageTexture);
        ASSERT_TRUE(browse().IsWindowVisible());
        MakeCurrentBy(Way::kPick, "crate");
        Press(Next::kOk, image);
        EXPECT_EQ(crate.stages[0].textureCount, crateTextures);
        EXPECT_EQ(lid.stages[0].textureCount, lidTextures);
    }
    EXPECT_EQ(ReadFileBytes(game / "Models" / "panel.mtl"), panel);
}

enum class Question { kOpenCommand, kRecentFile, kDrop, kNew, kExit };

struct SaveQuestionCase {
    const char* name;
    Target target; // kDiffuseMap: planks tried; kMaterial: skin shown, the mesh changed
    Question question;
};

class SaveQuestion : public BrowseWindowOverMeshesTest, public testing::WithParamInterface<SaveQuestionCase> {};

// Yes to the question saves what the crate had before the try, and its
// backup keeps that too.
TEST_P(SaveQuestion, IsAskedOnceTheWindowEndedAsCancelDoes)
{
    const SaveQuestionCase& c = GetParam();
    ASSERT_TRUE(StartOnTheCrate());
    const fs::path models = game / "Models";
    const std::string crateFile = ReadFileBytes(models / "crate.mtl");
    const std::string image = OpenFor(c.target);
    DoubleClick(image);
    if (c.target == Target::kMaterial) {
        g_editorCore.MarkMeshChanged(); // UV work on the crate
        boxes.Answer(IDYES);            // "Model has been changed !! Do you want\nto save changes ?"
    } else {
        ASSERT_EQ(g_currentMaterial->maps[kMapDiffuse].name, "crate\\planks");
        boxes.Answer(IDYES); // "Do you want to save all changed materials?"
    }

    switch (c.question) {
    case Question::kOpenCommand: OpenCharacter(OtherMesh::kOpenCommand); break;
    case Question::kRecentFile: OpenCharacter(OtherMesh::kRecentFile); break;
    case Question::kDrop: OpenCharacter(OtherMesh::kDrop); break;
    case Question::kNew: ASSERT_TRUE(Run(ID_FILE_NEW)); break;
    case Question::kExit: Close(); break;
    }
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption,
              c.target == Target::kMaterial ? "Save File Confirmation" : "Save Materials Confirmation");
    EXPECT_FALSE(browse().IsWindowVisible());
    EXPECT_EQ(ReadFileBytes(models / "crate.mtl"), crateFile);
    if (fs::exists(models / "crate_bak.mtl")) {
        EXPECT_EQ(ReadFileBytes(models / "crate_bak.mtl"), crateFile);
    }
    EXPECT_EQ(ReadFileBytes(models / "crate.msh").find("skin"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Questions, SaveQuestion,
    testing::Values(SaveQuestionCase{"MapSlotOpenCommand", Target::kDiffuseMap, Question::kOpenCommand},
                    SaveQuestionCase{"MapSlotRecentFile", Target::kDiffuseMap, Question::kRecentFile},
                    SaveQuestionCase{"MapSlotDrop", Target::kDiffuseMap, Question::kDrop},
                    SaveQuestionCase{"MapSlotNew", Target::kDiffuseMap, Question::kNew},
                    SaveQuestionCase{"MapSlotExit", Target::kDiffuseMap, Question::kExit},
                    SaveQuestionCase{"MaterialOpenCommand", Target::kMaterial, Question::kOpenCommand},
                    SaveQuestionCase{"MaterialRecentFile", Target::kMaterial, Question::kRecentFile},
                    SaveQuestionCase{"MaterialDrop", Target::kMaterial, Question::kDrop},
                    SaveQuestionCase{"MaterialNew", Target::kMaterial, Question::kNew},
                    SaveQuestionCase{"MaterialExit", Target::kMaterial, Question::kExit}),
    [](const testing::TestParamInfo<SaveQuestionCase>& info) { return std::string(info.param.name); });

} // namespace
