#include "editor/app/MainFrame.h"
#include "editor/app/tests/gui/EditorStartFixture.h"
#include "editor/resources/Resource.h"
#include "platform/mfc/Accelerators.h"
#include "platform/mfc/CommandIds.h"
#include "testing/QtDesktop.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

namespace {

// The editor ended with File > Exit and started again in the same registry.
class BarsAfterRestartTest : public EditorStartTest {
protected:
    void SetUp() override
    {
        EditorStartTest::SetUp();
        InstallAcceleratorFilter(); // the program's keys, as its main() has them
    }
    static QMenu* Menu(const char* title)
    {
        for (QAction* top : g_mainFrame->MainWindow()->menuBar()->actions())
            if (top->menu() && top->text() == QString::fromUtf8(title))
                return top->menu();
        return nullptr;
    }
    static QAction* Item(QMenu* menu, UINT id)
    {
        for (QAction* action : menu->actions())
            if (action->property("commandId").toUInt() == id)
                return action;
        return nullptr;
    }
    // File > Exit chosen, then the application's exit.
    bool Exit()
    {
        QMenu* file = Menu("&File");
        QAction* exit = file ? Item(file, ID_APP_EXIT) : nullptr;
        if (!exit)
            return false;
        exit->trigger();
        if (!WaitForDesktop([] { return AfxGetMainWnd() == nullptr; }))
            return false;
        Close();
        return true;
    }
    bool Restart()
    {
        app = std::make_unique<CEditorApp>();
        app->m_arguments = {"Dravolinth2000"};
        closed = false;
        ResetEditorCore();
        return Start();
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
