// The browse window shown for an image of the current material while the
// artist opens another mesh over it, or opens the window from another place:
// it ends as its Cancel ends it, taking back an image tried by double-click,
// before the material records it writes into go.
#include "editor/app/tests/gui/EditorStartFixture.h"

#include "editor/animation/AnimationDlg.h"
#include "editor/app/MainFrame.h"
#include "editor/app/SceneRecords.h"
#include "editor/browse/BrowseImagesWindow.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/materials/MaterialWindow.h"
#include "editor/materials/ShaderWindow.h"
#include "editor/resources/Resource.h"
#include "editor/uv/ObjectWindow.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/Messages.h"
#include "platform/mfc/VirtualKeys.h"
#include "platform/win32/WindowsForm.h"
#include "testing/TgaFixture.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

enum class OtherMesh { kOpenCommand, kRecentFile, kDrop };
enum class Target { kDiffuseMap, kStageTexture };
enum class Next { kCancel, kOk, kDoubleClick };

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
    static void MakeCurrent(const std::string& object)
    {
        for (int i = 0; i < SceneObjectTable.count; ++i)
            if (SceneObjectTable.records[i].name == object)
                g_objectWindow.currentRow = i;
        g_editorCore.SelectCurrentObject();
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

} // namespace
