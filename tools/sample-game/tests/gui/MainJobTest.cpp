// The editor started on the sample game folder as tools/run starts it: the
// crate from the command line, shown in the 3D view; then the particle mesh.
#include "editor/app/tests/gui/EditorStartFixture.h"

#include "editor/animation/AnimationDlg.h"
#include "editor/app/SceneRecords.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "tools/sample-game/SampleGame.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

class MainJobTest : public SampleGameStartTest {
protected:
    std::uint32_t FrontPixel(int x, int y) const
    {
        const FrontImage& front = g_3dViewWindow.GetSafeHwnd()->front;
        return front.pixels.at(static_cast<std::size_t>(y) * front.width + x) & 0xFFFFFF;
    }
};

// Every file below the game folder, relative to it; the logs and the material
// backups that come and go with the open mesh are left out.
std::set<std::string> GameFiles(const std::filesystem::path& game)
{
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(game))
        if (entry.is_regular_file() && entry.path().extension() != ".log" &&
            !entry.path().string().ends_with("_bak.mtl") && !entry.path().string().ends_with("_bak.mtl.lock"))
            files.insert(entry.path().lexically_relative(game).generic_string());
    return files;
}

int Red(std::uint32_t rgb) { return (rgb >> 16) & 0xFF; }
int Green(std::uint32_t rgb) { return (rgb >> 8) & 0xFF; }
int Blue(std::uint32_t rgb) { return rgb & 0xFF; }

TEST_F(MainJobTest, TheCrateOpensInTheViewAndTheParticleMeshInParticleMode)
{
    ASSERT_TRUE(StartOnTheCrate());
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;

    // two materials, each a header row above its object
    ASSERT_EQ(SceneObjectTable.count, 4);
    const SceneObject* rows = SceneObjectTable.records;
    EXPECT_TRUE(rows[0].flags & kSceneHeaderRow);
    EXPECT_EQ(rows[1].name, "crate");
    EXPECT_TRUE(rows[2].flags & kSceneHeaderRow);
    EXPECT_EQ(rows[3].name, "lid");
    EXPECT_EQ(g_objectWindow.currentRow, 1);

    const FrontImage& front = g_3dViewWindow.GetSafeHwnd()->front;
    ASSERT_GT(front.width, 8);
    ASSERT_GT(front.height, 8);
    const std::uint32_t centre = FrontPixel(front.width / 2, front.height / 2);
    EXPECT_GT(Red(centre), Blue(centre) + 60) << std::hex << centre << ": the orange crate";
    // the top of the blue-grey background picture (110, 125, 150)
    const std::uint32_t corner = FrontPixel(1, 1);
    EXPECT_LE(std::abs(Red(corner) - 110), 4) << std::hex << corner;
    EXPECT_LE(std::abs(Green(corner) - 125), 4) << std::hex << corner;
    EXPECT_LE(std::abs(Blue(corner) - 150), 4) << std::hex << corner;

    ASSERT_TRUE(g_editorCore.OpenFile(WindowsForm(game / "def_part.msh").c_str()));
    EXPECT_EQ(g_editorCore.workMode, kWorkModeParticles);
    ASSERT_EQ(AttachmentTable.count, 1);
    EXPECT_EQ(AttachmentTable.records[0].particleSystemName, "fire");
    EXPECT_EQ(AttachmentTable.records[0].emitterCount, 2);
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;

    EXPECT_EQ(Close(), 0);
}

TEST_F(MainJobTest, TheCharacterOpensInTheFirstStandardViewLookingAtItsTop)
{
    ASSERT_TRUE(Start({(game / "Models" / "character.msh").string()}));
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
    ASSERT_EQ(SceneObjectTable.count, 2);
    EXPECT_EQ(SceneObjectTable.records[1].name, "body");
    EXPECT_EQ(SceneObjectTable.records[1].projectionCount, 2); // the sides and the caps

    const FrontImage& front = g_3dViewWindow.GetSafeHwnd()->front;
    ASSERT_GT(front.width, 8);
    const std::uint32_t centre = FrontPixel(front.width / 2, front.height / 2);
    EXPECT_GT(Red(centre), Blue(centre) + 40) << std::hex << centre << ": the skin-coloured top cap";
    EXPECT_EQ(Close(), 0);
}

// Every object of the character has its clip object in the walk clip, so the
// clip attaches and the Animation dialog lists its sound and particle events.
TEST_F(MainJobTest, TheWalkClipAttachesToTheCharacter)
{
    ASSERT_TRUE(Start({(game / "Models" / "character.msh").string()}));
    ASSERT_TRUE(g_editorCore.AttachAnimation(WindowsForm(game / "Models" / "walk.ani").c_str()));
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
    CTreeCtrl& tree = g_animationDlg.tree;
    EXPECT_EQ(tree.GetItemText(tree.GetChildItem(g_animationDlg.soundsNode)), "[ 0.50] step.wav (3D 768,1536,1)");
    EXPECT_EQ(tree.GetItemText(tree.GetChildItem(g_animationDlg.particlesNode)), "[ 0.25] bone_arm - fire");
    EXPECT_EQ(Close(), 0);
}

// Opening and saving each sample mesh finds every material and map: no
// warning, nothing reported missing, no material written or copied anywhere.
TEST_F(MainJobTest, EachSampleMeshSavesWithoutAWarning)
{
    ASSERT_TRUE(Start());
    const char* const meshes[] = {"Models/crate.msh", "Models/character.msh", "def_part.msh"};
    for (const char* mesh : meshes) {
        SCOPED_TRACE(mesh);
        const std::set<std::string> before = GameFiles(game);
        CapturedDebugOutput output;
        ASSERT_TRUE(g_editorCore.OpenFile(WindowsForm(game / mesh).c_str()));
        EXPECT_TRUE(g_editorCore.SaveMesh(nullptr));
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
        EXPECT_EQ(output.Text().find("Wrong material"), std::string::npos) << output.Text();
        EXPECT_EQ(GameFiles(game), before);
    }
    EXPECT_EQ(Close(), 0);
}

} // namespace
