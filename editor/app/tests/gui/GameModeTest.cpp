/*
 * Runs the game-mode command in a started editor, with small shell scripts in place of the game. A
 * script leaves ran.txt in its current directory, so that file tells whether it ran, where, and
 * with which arguments. The tests look at it as soon as the command returns, so the command has to
 * wait for the game to end.
 */
#include "editor/app/tests/gui/EditorStartFixture.h"

#include "editor/app/MainFrame.h"
#include "editor/resources/Resource.h"
#include "editor/view3d/View3DWindow.h"
#include "platform/win32/Window.h"
#include "render/RenderDeviceState.h"

#include <QWidget>

#include <cstdlib>
#include <sys/stat.h>

namespace {

// A started editor whose game folder is current; the saved bar state has
// the main toolbar hidden while it is shown now.
class GameModeTest : public EditorStartTest {
protected:
    void SetUp() override
    {
        EditorStartTest::SetUp();
        SetSetting("game path", WindowsForm(game));
        ASSERT_TRUE(Start());
        g_mainFrame->ShowControlBar(&g_mainFrame->m_wndToolBar, FALSE, FALSE);
        g_mainFrame->SaveBarState(kBarStateSection);
        g_mainFrame->ShowControlBar(&g_mainFrame->m_wndToolBar, TRUE, FALSE);
        // Kept as a string of its own, since a later setenv may invalidate the pointer getenv
        // returned.
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
    }
    void TearDown() override
    {
        // PATH belongs to the whole process, so a changed one would reach the tests that run after
        // this one.
        setenv("PATH", savedPath_.c_str(), 1);
        EditorStartTest::TearDown();
    }

    // A shell script that writes its first two arguments into "ran.txt" of the current directory.
    static void WriteGame(const std::filesystem::path& path)
    {
        // The bar marks where the first argument ends, so one argument with a space cannot pass
        // for two.
        WriteFileBytes(path, "#!/bin/sh\nprintf '%s|%s' \"$1\" \"$2\" > ran.txt\n");
        chmod(path.c_str(), 0755);
    }
    bool ToolbarShown() const { return !g_mainFrame->m_wndToolBar.GetWidget()->isHidden(); }
    bool RunGameMode() { return g_mainFrame->OnCmdMsg(ID_GAME_MODE, CommandPass::Execute, nullptr); }

private:
    std::string savedPath_;
};

} // namespace

TEST_F(GameModeTest, TheGameRunsFromTheGameFolderAndTheEditorComesBackAsItWas)
{
    const std::filesystem::path bin = folder.Path() / "bin";
    std::filesystem::create_directories(bin);
    WriteGame(bin / "Vexhol.exe");
    // A lookup by bare name would now find this script first; the second case expects no ran.txt,
    // so the search path must not be used.
    setenv("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str(), 1);
    struct Case {
        const char* what;
        bool inGameFolder;
        bool previewShown;
    };
    const Case cases[] = {
        {"the game beside the editor's files", true, true},
        {"a same-named program only on the search path", false, true},
        {"a hidden preview stays hidden", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(game / "ran.txt");
        std::filesystem::remove(game / "Vexhol.exe");
        if (c.inGameFolder)
            WriteGame(game / "Vexhol.exe");
        g_3dViewWindow.ShowWindow(c.previewShown ? SW_SHOW : SW_HIDE);
        // The case before ended with the toolbar hidden; without showing it again the check below
        // would pass even if nothing were restored.
        g_mainFrame->ShowControlBar(&g_mainFrame->m_wndToolBar, TRUE, FALSE);
        ASSERT_TRUE(RunGameMode());
        EXPECT_EQ(std::filesystem::exists(game / "ran.txt"), c.inGameFolder);
        EXPECT_EQ(std::filesystem::current_path(), game);
        EXPECT_EQ(g_renderDevice.active, 1) << "rendering is back";
        EXPECT_EQ(g_3dViewWindow.IsWindowVisible() != FALSE, c.previewShown);
        EXPECT_FALSE(ToolbarShown()) << "the saved bar state";
        EXPECT_TRUE(boxes.Shown().empty());
    }
}

TEST_F(GameModeTest, TheGameCommandSettingNamesTheProgramAndItsArguments)
{
    const std::filesystem::path scripts = game / "my scripts";
    std::filesystem::create_directories(scripts);
    WriteGame(scripts / "run game.sh");
    // The quotes hold the spaces together: the script gets -windowed as its first argument and
    // level one as its second.
    SetSetting("game command", "\"my scripts\\run game.sh\" -windowed \"level one\"");
    ASSERT_TRUE(RunGameMode());
    EXPECT_EQ(ReadFileBytes(game / "ran.txt"), "-windowed|level one");
}
