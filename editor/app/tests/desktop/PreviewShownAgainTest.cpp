/*
 * Checks that the 3D view still draws the sample crate after its window has been hidden, shown,
 * switched in or out of On top, or put through Game mode. Each round sends toggle commands to the
 * main frame, waits for the window to be placed, draws a frame and then judges the picture by
 * counting coloured pixels. The pixels come from the screen, so what is tested is what a user
 * would see. The rounds share one run of the editor, each starting from the state the last one
 * left.
 */
#include "editor/app/MainFrame.h"
#include "editor/app/tests/gui/EditorStartFixture.h"
#include "editor/resources/Resource.h"
#include "editor/view3d/View3DWindow.h"
#include "testing/QtDesktop.h"

#include <QImage>
#include <QWidget>

namespace {

// What the screen shows in the 3D view's client area: the crate's orange
// planks, and the bluish background around them.
struct PreviewPixels {
    int plank = 0;
    int background = 0;
    int total = 0;
};

PreviewPixels PreviewPixelsShown()
{
    CRect client;
    g_3dViewWindow.GetClientRect(&client);
    g_3dViewWindow.ClientToScreen(&client);
    const QImage shown = ScreenPixels(client);
    PreviewPixels pixels;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb p = shown.pixel(x, y);
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            // Each test adds 0 or 1. The colour (48, 56, 72) counts as background since 72 > 68,
            // and not as plank since 48 > 96 fails.
            pixels.plank += r > g + 40 && g > b + 20;
            pixels.background += b > r + 20;
            ++pixels.total;
        }
    return pixels;
}

// The crate and the background both in view: a frame, not a fill.
bool CrateShown()
{
    const PreviewPixels p = PreviewPixelsShown();
    // In a view of 400 by 300 pixels this needs more than 2400 of plank and 12000 of background.
    // An empty view gives false, as 0 > 0 fails.
    return p.plank > p.total / 50 && p.background > p.total / 10;
}

bool PreviewPlaced()
{
    RECT rect;
    g_3dViewWindow.GetWindowRect(&rect);
    return g_3dViewWindow.IsWindowVisible() && FramedByWindowManager(g_3dViewWindow.GetWidget()) &&
           PlaceText(FrameOnScreen(g_3dViewWindow.GetWidget())) == PlaceText(rect);
}

bool RunCommand(UINT command)
{
    return g_mainFrame->OnCmdMsg(command, CommandPass::Execute, nullptr);
}

std::string Counts()
{
    // Takes a new reading when the failure message is built, so its numbers can differ from those
    // of the last poll.
    const PreviewPixels p = PreviewPixelsShown();
    return "plank " + std::to_string(p.plank) + ", background " + std::to_string(p.background) + " of " +
           std::to_string(p.total);
}

} // namespace

TEST_F(SampleGameStartTest, ThePreviewDrawsTheCrateAgainOnceShownAgainOrPutOnTopOrNot)
{
    ASSERT_TRUE(StartOnTheCrate());
    ASSERT_TRUE(WaitForDesktop(PreviewPlaced));
    g_3dViewWindow.RenderFrame();
    ASSERT_TRUE(WaitForDesktop(CrateShown)) << Counts();

    struct Case {
        const char* what;
        UINT command;
        int times;
    };
    // (Qt makes the window anew at the first show after a change of On top,
    // start-up's included)
    const Case cases[] = {
        {"hidden and shown", ID_3D_PREVIEW_VISIBLE, 2},
        {"hidden and shown again", ID_3D_PREVIEW_VISIBLE, 2},
        {"On top off", ID_ON_TOP, 1},
        {"minimised and restored by Game mode", ID_GAME_MODE, 1},
        {"On top again", ID_ON_TOP, 1},
        {"hidden and shown after On top", ID_3D_PREVIEW_VISIBLE, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < c.times; ++i) {
            ASSERT_TRUE(RunCommand(c.command));
            // Without this wait the second toggle could come before the window had left the
            // screen, and the round would not test a window shown anew.
            if (c.command == ID_3D_PREVIEW_VISIBLE && i == 0) {
                // off the screen
                ASSERT_TRUE(WaitForDesktop([] { return !FramedByWindowManager(g_3dViewWindow.GetWidget()); }));
            }
        }
        ASSERT_TRUE(WaitForDesktop(PreviewPlaced));
        // Drawn only once the window is in place, so that the frame goes to the window as now
        // shown; the screen may follow later, hence the wait below.
        g_3dViewWindow.RenderFrame();
        EXPECT_TRUE(WaitForDesktop(CrateShown)) << Counts();
    }
}
