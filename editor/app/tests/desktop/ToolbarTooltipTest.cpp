/*
 * Moves the real pointer over toolbar buttons and checks that the right tooltip appears although a
 * tool window, not the main window, is active. The 3D view is made active first and must still be
 * active after each button. Waiting is done by running the event loop, since both activation and
 * tooltips arrive as events.
 */
#include "editor/app/MainFrame.h"
#include "editor/app/tests/gui/EditorStartFixture.h"
#include "editor/resources/Resource.h"
#include "editor/view3d/View3DWindow.h"
#include "platform/mfc/CommandIds.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QToolBar>
#include <QToolTip>
#include <QWidget>

namespace {

class ToolbarTooltipTest : public EditorStartTest {
protected:
    // Runs the event loop until `done` holds, for at most ten seconds.
    template <typename Done>
    static bool WaitFor(Done done)
    {
        // The captureless lambda becomes a plain function pointer and reaches `done` through the
        // context pointer, which is valid only until this call returns.
        return ProcessEventsUntil([](void* context) { return (*static_cast<Done*>(context))(); }, &done, 10000);
    }
    static QAction* ButtonOf(QToolBar* bar, UINT id)
    {
        for (QAction* action : bar->actions())
            if (action->property("commandId").toUInt() == id)
                return action;
        return nullptr;
    }
};

} // namespace

TEST_F(ToolbarTooltipTest, ThePointerOnAButtonShowsItsTooltipWhileAToolWindowIsActive)
{
    ASSERT_TRUE(Start());
    QWidget* view = g_3dViewWindow.GetWidget();
    view->activateWindow();
    // By default Qt shows tooltips only in the active window, so the test means something only
    // once another window is active.
    ASSERT_TRUE(WaitFor([view] { return QApplication::activeWindow() == view; }));
    struct Case {
        QToolBar* bar;
        UINT id;
        const char* tooltip;
    };
    const Case cases[] = {
        {g_mainFrame->m_wndToolBar.Bar(), ID_FILE_OPEN, "Open (Ctrl+O)"},
        {app->m_wndMeshToolBar.Bar(), ID_ROTATE_SELECTION, "Rotate selection (R)"},
        {app->m_wndMeshToolBar.Bar(), ID_ZOOM_0_5, "Zoom 0.5"},
    };
    for (const Case& c : cases) {
        QAction* action = ButtonOf(c.bar, c.id);
        ASSERT_NE(action, nullptr) << c.id;
        QWidget* button = c.bar->widgetForAction(action);
        // the X server's pointer, moved as a person's mouse would
        QCursor::setPos(button->mapToGlobal(button->rect().center()));
        const QString expected = QString::fromUtf8(c.tooltip);
        // The text is compared as well as the visibility, so the previous button's tooltip, if
        // still up, does not pass for this one.
        EXPECT_TRUE(WaitFor([&expected] { return QToolTip::isVisible() && QToolTip::text() == expected; }))
            << c.id << " shows \"" << QToolTip::text().toStdString() << "\"";
        EXPECT_EQ(QApplication::activeWindow(), view) << c.id;
    }
}
