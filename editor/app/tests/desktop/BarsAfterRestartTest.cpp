/*
 * Runs the editor through repeated exits and restarts and checks that its toolbars come back as
 * expected. The fixture adds to the restart fixture shared helpers for reading the View menu,
 * finding the two bars and running Game mode. One test places both bars once, then exits in
 * different modes and looks at the next start. The other runs Game mode in several modes after
 * each restart.
 */
#include "editor/app/tests/desktop/EditorDesktopFixture.h"
#include "editor/resources/Resource.h"
#include "platform/mfc/Accelerators.h"

#include <QTest>
#include <QToolBar>

#include <sys/stat.h>

namespace {

class BarsAfterRestartTest : public EditorRestartTest {
protected:
    void SetUp() override
    {
        EditorRestartTest::SetUp();
        InstallAcceleratorFilter(); // the program's keys, as its main() has them
    }
    // Whether the View menu, opened, shows Toolbar ticked.
    static bool ToolbarTicked()
    {
        // The menu is really popped up and its item read while it is up, so an update made on
        // opening counts. A missing menu, a missing or disabled item and a menu that never appears
        // all give false. It is hidden again before returning, so that it does not stay over the
        // window for later key clicks.
        QMenu* view = Menu("&View");
        if (!view)
            return false;
        view->popup(g_mainFrame->MainWindow()->mapToGlobal(QPoint(40, 40)));
        const bool shown = WaitForDesktop([view] { return view->isVisible(); });
        QAction* toolbar = Item(view, ID_VIEW_TOOLBAR);
        const bool ticked = shown && toolbar && toolbar->isEnabled() && toolbar->isChecked();
        view->hide();
        return ticked;
    }
    static QToolBar* MainBar() { return g_mainFrame->m_wndToolBar.Bar(); }
    QToolBar* MeshBar() const { return app->m_wndMeshToolBar.Bar(); }
    static Qt::ToolBarArea AreaOf(QToolBar* bar) { return g_mainFrame->MainWindow()->toolBarArea(bar); }
    static bool RunGameMode() { return g_mainFrame->OnCmdMsg(ID_GAME_MODE, CommandPass::Execute, nullptr); }
    // A game in the game folder that ends at once.
    void InstallGame()
    {
        SetSetting("game path", WindowsForm(game));
        // The program is a shell script despite its name, so it needs the execute permission set
        // below; it exits at once, so Game mode has nothing to wait for.
        WriteFileBytes(game / "Vexhol.exe", "#!/bin/sh\nexit 0\n");
        chmod((game / "Vexhol.exe").c_str(), 0755);
    }
};

} // namespace

TEST_F(BarsAfterRestartTest, AfterAnExitInEachModeMeshesStartsWithItsToolbarAndTheBarsWhereTheyWere)
{
    ASSERT_TRUE(Start());
    // the artist's places of the bars
    g_mainFrame->MainWindow()->addToolBar(Qt::LeftToolBarArea, MainBar());
    // Adding a bar the main window already has moves it. This is done once, before the loop, so
    // the last case checks places that have come through four exits.
    g_mainFrame->MainWindow()->addToolBar(Qt::BottomToolBarArea, MeshBar());
    struct Case {
        const char* mode;
        Qt::Key key; // with Alt
        bool meshBarInMode;
        bool mainBarShown;
    };
    // Particle emitters comes twice on purpose: the second time follows a start with the main
    // toolbar hidden, so it also checks that showing the bar again is kept.
    const Case cases[] = {
        {"Meshes", Qt::Key_F1, true, true},
        {"Particle emitters", Qt::Key_F2, false, true},
        {"Animations", Qt::Key_F3, false, false},
        {"Particle emitters", Qt::Key_F2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("an exit in ") + c.mode + (c.mainBarShown ? "" : ", the main toolbar hidden"));
        QTest::keyClick(g_mainFrame->GetWidget(), c.key, Qt::AltModifier);
        ASSERT_EQ(MeshBar()->isHidden(), !c.meshBarInMode);
        g_mainFrame->ShowControlBar(&g_mainFrame->m_wndToolBar, c.mainBarShown, FALSE);
        ASSERT_TRUE(Exit());
        ASSERT_TRUE(Restart());

        EXPECT_EQ(g_editorCore.workMode, kWorkModeMeshes);
        // The hidden flag is checked at once, while real visibility also depends on the main
        // window being shown and is therefore waited for.
        EXPECT_FALSE(MeshBar()->isHidden());
        EXPECT_TRUE(WaitForDesktop([this] { return MeshBar()->isVisible(); }));
        // The tick is expected in every round, even after the exit in Animations, where the main
        // bar itself is expected hidden.
        EXPECT_TRUE(ToolbarTicked());
        EXPECT_EQ(AreaOf(MeshBar()), Qt::BottomToolBarArea);
        EXPECT_EQ(AreaOf(MainBar()), Qt::LeftToolBarArea);
        EXPECT_EQ(MainBar()->isHidden(), !c.mainBarShown);
    }
}

TEST_F(BarsAfterRestartTest, AfterARestartGameModeComesBackWithTheBarsOfTheModeItRanIn)
{
    InstallGame();
    ASSERT_TRUE(Start());
    struct Mode {
        const char* name;
        Qt::Key key; // with Alt
        bool meshBar;
    };
    const Mode meshes{"Meshes", Qt::Key_F1, true};
    const Mode particles{"Particle emitters", Qt::Key_F2, false};
    const Mode animations{"Animations", Qt::Key_F3, false};
    for (const Mode& exitMode : {particles, meshes, animations}) {
        SCOPED_TRACE(std::string("an exit in ") + exitMode.name);
        QTest::keyClick(g_mainFrame->GetWidget(), exitMode.key, Qt::AltModifier);
        ASSERT_TRUE(Exit());
        ASSERT_TRUE(Restart());
        // Starting and ending with Meshes makes the mesh toolbar go from shown to hidden and back
        // within one run of the editor. With three exits this gives twelve runs of Game mode.
        for (const Mode& gameMode : {meshes, particles, animations, meshes}) {
            SCOPED_TRACE(std::string("Game mode in ") + gameMode.name);
            QTest::keyClick(g_mainFrame->GetWidget(), gameMode.key, Qt::AltModifier);
            ASSERT_TRUE(RunGameMode());
            EXPECT_EQ(MeshBar()->isHidden(), !gameMode.meshBar);
            EXPECT_TRUE(WaitForDesktop([&] { return MeshBar()->isVisible() == gameMode.meshBar; }));
            EXPECT_FALSE(MainBar()->isHidden());
        }
    }
}
