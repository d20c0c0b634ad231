#include "editor/app/SceneRecords.h"
#include "editor/app/tests/desktop/EditorDesktopFixture.h"
#include "testing/QtScriptedDialogs.h"

#include <map>
#include <string>

namespace {

// "window in mode" -> its frame on screen, of every window shown.
using ShownFrames = std::map<std::string, std::string>;

// Restarts of the editor on the sample game.
class PlacesAfterRestartTest : public EditorRestartTest {
protected:
    void SetUp() override
    {
        EditorRestartTest::SetUp();
        std::string error;
        ASSERT_TRUE(WriteSampleGame(game.string(), registry.File().string(), error)) << error;
        std::filesystem::current_path(game);
    }
    std::string Crate() const { return (game / "Models" / "crate.msh").string(); }
    void OpenTheCrate()
    {
        ScriptedDialogs dialogs;
        dialogs.AnswerFile(WindowsForm(game / "Models" / "crate.msh"));
        ASSERT_TRUE(dynamic_cast<CFrameWnd*>(AfxGetMainWnd())->ExecuteCommand(ID_FILE_OPEN));
    }
    // The lid made the current object, as a click on its row does: its
    // procedural material shows the Shader Editor.
    static void ClickTheLid()
    {
        for (int row = 0; row < SceneObjectTable.count; ++row)
            if (SceneObjectTable.records[row].name == "lid") {
                g_objectWindow.SelectObject(row);
                g_editorCore.SelectCurrentObject();
                return;
            }
        ADD_FAILURE() << "no lid";
    }
    // The frames of the windows each work mode shows, the Browse Images
    // window opened in the Meshes mode; back in the Meshes mode at the end.
    static ShownFrames FramesOfEachMode()
    {
        ShownFrames frames;
        g_browseImagesWindow.OpenForMode(kBrowseMaterial, -1);
        for (const std::int32_t mode : {kWorkModeMeshes, kWorkModeParticles, kWorkModeAnimations}) {
            if (mode != kWorkModeMeshes)
                g_editorCore.SetWorkMode(mode);
            EXPECT_TRUE(WaitForDesktop(ShownToolWindowsFramed)) << "mode " << mode;
            for (const ToolWindow& tool : kToolWindows)
                if (tool.window->IsWindowVisible())
                    frames[std::string(tool.name) + " in mode " + std::to_string(mode)] =
                        PlaceText(FrameOnScreen(tool.window->GetWidget()));
            if (mode == kWorkModeMeshes)
                g_browseImagesWindow.CloseWindow();
        }
        g_editorCore.SetWorkMode(kWorkModeMeshes);
        EXPECT_TRUE(WaitForDesktop(ShownToolWindowsFramed));
        return frames;
    }
};

} // namespace

// Each start reads the places the last exit wrote, whether the Shader Editor
// started hidden (the crate's first object has a plain material) or shown
// (no mesh), and shows every window in the frame of the first start. (The 3D
// view writes its place when the program ends, after these restarts.)
TEST_F(PlacesAfterRestartTest, EveryWindowKeepsItsFrameWithTheShaderEditorHiddenOrShownAtStart)
{
    const struct {
        const char* start;
        bool onTheCrate;
    } starts[] = {
        {"on the crate, the Shader Editor hidden", true},
        {"on the crate again", true},
        {"without a mesh, the Shader Editor shown", false},
        {"on the crate after a start without a mesh", true},
    };
    ShownFrames first;
    for (const auto& start : starts) {
        SCOPED_TRACE(start.start);
        std::vector<std::string> arguments;
        if (start.onTheCrate)
            arguments.push_back(Crate());
        ASSERT_TRUE(&start == starts ? Start(arguments) : Restart(arguments));
        ASSERT_TRUE(WaitForDesktop(ShownToolWindowsFramed));
        ASSERT_EQ(g_shaderWindow.IsWindowVisible() != FALSE, !start.onTheCrate);
        if (!start.onTheCrate)
            OpenTheCrate();
        ClickTheLid();
        ASSERT_TRUE(g_shaderWindow.IsWindowVisible());
        const ShownFrames frames = FramesOfEachMode();
        EXPECT_EQ(frames.count("Shader Editor in mode 1"), 1u);
        if (&start == starts)
            first = frames;
        else
            EXPECT_EQ(frames, first);
        ASSERT_TRUE(Exit());
    }
}
