#include "editor/app/tests/desktop/EditorDesktopFixture.h"
#include "editor/resources/Resource.h"
#include "platform/mfc/Accelerators.h"

#include <QTest>
#include <QToolBar>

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
};

} // namespace

TEST_F(BarsAfterRestartTest, AfterAnExitInEachModeMeshesStartsWithItsToolbarAndTheBarsWhereTheyWere)
{
    ASSERT_TRUE(Start());
    // the artist's places of the bars
    g_mainFrame->MainWindow()->addToolBar(Qt::LeftToolBarArea, MainBar());
    g_mainFrame->MainWindow()->addToolBar(Qt::BottomToolBarArea, MeshBar());
    struct Case {
        const char* mode;
        Qt::Key key; // with Alt
        bool meshBarInMode;
        bool mainBarShown;
    };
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
        EXPECT_FALSE(MeshBar()->isHidden());
        EXPECT_TRUE(WaitForDesktop([this] { return MeshBar()->isVisible(); }));
        EXPECT_TRUE(ToolbarTicked());
        EXPECT_EQ(AreaOf(MeshBar()), Qt::BottomToolBarArea);
        EXPECT_EQ(AreaOf(MainBar()), Qt::LeftToolBarArea);
        EXPECT_EQ(MainBar()->isHidden(), !c.mainBarShown);
    }
}
