/*
 * Starts the editor on desktops of two sizes and checks the default window places in each work
 * mode. Settled polls until the window manager has finished, then each shown window's frame is
 * compared with the screen's work area. In the Meshes mode the frames are also compared with every
 * toolbar button. All rectangles are in screen coordinates with exclusive right and bottom edges,
 * which the helpers rely on.
 */
#include "editor/app/tests/desktop/EditorDesktopFixture.h"
#include "testing/QtDesktopSize.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <QWidget>

namespace {

// The main window maximised, and every shown tool window framed by the
// window manager where the editor has it.
bool Settled()
{
    QWidget* main = g_mainFrame->GetWidget();
    return FramedByWindowManager(main) && HasWindowState(main, "_NET_WM_STATE_MAXIMIZED_VERT") &&
           ShownToolWindowsFramed();
}

RECT ScreenRectOf(const QWidget* widget)
{
    // Right and bottom are one past the last pixel: a button 24 wide at x 100 spans 100 to 124.
    const QPoint corner = widget->mapToGlobal(QPoint(0, 0));
    return {corner.x(), corner.y(), corner.x() + widget->width(), corner.y() + widget->height()};
}

bool Inside(const RECT& inner, const RECT& outer)
{
    // Shared edges count as inside, so a window may touch the border of the work area.
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool Overlap(const RECT& a, const RECT& b)
{
    // The comparisons are strict, so touching is no overlap: a frame ending at x 200 and a button
    // starting at 200 give 200 < 200, which is false.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A first start, in a fresh registry, on a desktop of the test's size.
class FirstStartPlacesTest : public EditorStartTest, public testing::WithParamInterface<DesktopSize> {};

} // namespace

TEST_P(FirstStartPlacesTest, EveryWindowOfEachModeIsWholeInTheWorkAreaAndTheBarsStayClear)
{
    if (!OnDesktopOfSize(GetParam()))
        return;
    ASSERT_TRUE(Start());
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Built from left plus width because QRect::right() is one less: for a width of 1366 from 0 it
    // gives 1365, which would make the work area a pixel too small.
    const RECT work{available.left(), available.top(), available.left() + available.width(),
                    available.top() + available.height()};
    for (const std::int32_t mode : {kWorkModeMeshes, kWorkModeParticles, kWorkModeAnimations}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        // The editor starts in Meshes, so that round checks the places as start-up left them, with
        // no mode change.
        if (mode != kWorkModeMeshes)
            g_editorCore.SetWorkMode(mode);
        ASSERT_TRUE(WaitForDesktop(Settled));
        int shown = 0;
        for (const ToolWindow& tool : kToolWindows) {
            if (!tool.window->IsWindowVisible())
                continue;
            ++shown;
            const RECT frame = FrameOnScreen(tool.window->GetWidget());
            // (a dialog taller than the work area shows the most of itself)
            const bool tooTall = frame.bottom - frame.top > work.bottom - work.top;
            // Only the bottom is cut off, and the top must then be exactly the work area's. With a
            // work area from 40 to 768, a frame from 40 to 840 passes as 40 to 768, while one from
            // 30 to 830 fails. The left and right edges get no such allowance.
            const RECT onScreen = tooTall ? RECT{frame.left, frame.top, frame.right, work.bottom} : frame;
            EXPECT_TRUE(Inside(onScreen, work) && (!tooTall || frame.top == work.top))
                << tool.name << " at " << PlaceText(frame) << " in " << PlaceText(work);
            if (mode != kWorkModeMeshes)
                continue;
            // the Meshes mode's windows leave every toolbar button clear
            for (const CToolBar* bar : {static_cast<const CToolBar*>(&g_mainFrame->m_wndToolBar),
                                        static_cast<const CToolBar*>(&app->m_wndMeshToolBar)})
                for (QAction* action : bar->Bar()->actions()) {
                    const QWidget* button = bar->Bar()->widgetForAction(action);
                    if (action->isSeparator() || !button)
                        continue;
                    EXPECT_FALSE(Overlap(frame, ScreenRectOf(button)))
                        << tool.name << " at " << PlaceText(frame) << " over the button of "
                        << action->property("commandId").toUInt() << " at " << PlaceText(ScreenRectOf(button));
                }
        }
        // Keeps the round from passing with hardly a window shown, since the loop checks nothing
        // for hidden ones.
        EXPECT_GE(shown, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, FirstStartPlacesTest,
                         testing::Values(DesktopSize{1366, 768, 40}, DesktopSize{1600, 1000, 40}),
                         [](const testing::TestParamInfo<DesktopSize>& info) { return DesktopSizeName(info.param); });
