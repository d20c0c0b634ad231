/*
 * Checks where the 3D view's window ends up on a real desktop: at its stored place, after topmost
 * changes, when maximised, and what its client area shows before any frame. Each test stores a
 * layout in a temporary registry, starts the view from it and polls until the window manager's
 * frame and the view's own rectangle agree. Window managers act asynchronously, so every check of
 * a place follows such a wait. Stop and a second Start act out a restart of the program within one
 * test.
 */
#include "EditorResources.h"
#include "editor/app/EditorApp.h"
#include "editor/app/WindowLayout.h"
#include "editor/view3d/FunctionWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "platform/d3d8/recording/RecordingBackend.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/Resources.h"
#include "platform/win32/Window.h"
#include "render/RenderDeviceState.h"
#include "testing/QtDesktop.h"
#include "testing/QtTestApplication.h"
#include "testing/TempRegistry.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// The 3D view as start-up makes it, on a desktop with a window manager.
class View3DPlacementTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        SetResourceModule(&EditorResources());
        g_renderDevice = RenderDeviceState{};
        // The tests read X11 window states, so on another Qt platform they end here.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under tools/desktop-session";
    }
    void TearDown() override
    {
        if (view)
            view->DestroyWindow();
        view.reset();
        // This window is a global that outlives the fixture, so its desktop window has to be
        // closed here.
        g_functionWindow.DestroyWindow();
        g_renderDevice = RenderDeviceState{};
    }

    // Starts the view at the stored placement and waits until the window
    // manager framed it at `expected`, where the view says it is (the
    // device's start-up moves it first).
    bool Start(const std::string& expected)
    {
        view = std::make_unique<C3DViewWindow>();
        if (!view->CreateAtStart(RestoreWindowLayout("3DViewWindow")))
            return false;
        // All four conditions must hold in the same poll: framed, exposed, at the expected place,
        // and known to the view at that place.
        return WaitForDesktop([&] {
            return FramedByWindowManager(Widget()) && Widget()->windowHandle()->isExposed() &&
                   PlaceText(Frame()) == expected && Settled();
        });
    }
    // Ends the view as the program's exit does: the window, then the object.
    void Stop()
    {
        view->DestroyWindow();
        view.reset();
    }
    void Store(const WindowLayout& layout)
    {
        // Turns origin and size into edges: 900, 500, 308 x 328 is saved as the rectangle 900,
        // 500, 1208, 828.
        RECT rect{layout.x, layout.y, layout.x + layout.width, layout.y + layout.height};
        CEditorApp::SaveWindowLayout(rect, layout.visible, "3DViewWindow");
    }
    bool Settled() const
    {
        // Compares what the view reports with the frame on screen; the two differ while a move is
        // still under way.
        RECT rect;
        view->GetWindowRect(&rect);
        return PlaceText(FrameOnScreen(Widget())) == PlaceText(rect);
    }
    QWidget* Widget() const { return view->GetWidget(); }
    RECT Frame() const { return FrameOnScreen(Widget()); }

    TempRegistry registry;
    RecordingBackend backend;
    std::unique_ptr<C3DViewWindow> view;
};

} // namespace

TEST_F(View3DPlacementTest, OnTopOffAndOnKeepsThePlaceThroughARestart)
{
    Store({900, 500, 308, 328, 1});
    ASSERT_TRUE(Start("900,500 308x328")) << PlaceText(Frame());
    // The view starts on top, so the first toggle is expected to take it off and the second to put
    // it back.
    for (const bool above : {false, true}) {
        view->ToggleTopmost();
        ASSERT_TRUE(WaitForDesktop(
            [&] { return HasWindowState(Widget(), "_NET_WM_STATE_ABOVE") == above && Settled(); }));
        EXPECT_EQ(PlaceText(Frame()), "900,500 308x328") << (above ? "on top" : "not on top");
    }
    // The window must be gone before the layout is read, as the place is stored at exit. A toggle
    // or exit that shifted the window by its frame would show up here.
    Stop();
    const WindowLayout stored = RestoreWindowLayout("3DViewWindow");
    EXPECT_EQ(PlaceText(RECT{stored.x, stored.y, stored.x + stored.width, stored.y + stored.height}), "900,500 308x328")
        << "the place stored at exit";

    EXPECT_TRUE(Start("900,500 308x328")) << "the place after a restart: " << PlaceText(Frame());
}

TEST_F(View3DPlacementTest, AStoredPlaceWithTheTitleBarOffScreenComesBackInTheWorkArea)
{
    // A top of -22 puts the title bar above the screen. The size is kept and only the corner
    // moves, to the top left of the work area.
    Store({-3, -22, 308, 328, 1});
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const RECT expected{work.left(), work.top(), work.left() + 308, work.top() + 328};
    EXPECT_TRUE(Start(PlaceText(expected))) << PlaceText(Frame());
}

TEST_F(View3DPlacementTest, MaximisedTheViewIsTheLargestSquareOfTheWorkAreaAndRestoresItsPlace)
{
    Store({700, 400, 308, 328, 1});
    ASSERT_TRUE(Start("700,400 308x328")) << PlaceText(Frame());
    const RECT before = Frame();
    CRect client;
    view->GetClientRect(&client);
    // The frame's share is the outer size less the client size. It is measured before maximising,
    // to be taken off the work area below.
    const LONG frameWidth = (before.right - before.left) - client.Width();
    const LONG frameHeight = (before.bottom - before.top) - client.Height();
    AskToMaximise(Widget(), true);
    // The state alone does not tell that the window was already resized, so the place must have
    // changed as well.
    ASSERT_TRUE(WaitForDesktop([&] {
        return HasWindowState(Widget(), "_NET_WM_STATE_MAXIMIZED_VERT") && PlaceText(Frame()) != PlaceText(before) && Settled();
    })) << PlaceText(Frame());
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry(); // 1920 x 1040
    view->GetClientRect(&client);
    EXPECT_EQ(client.Width(), client.Height());
    // The shorter side decides. In a work area of 1920 x 1040, a frame share of 8 x 28 would give
    // min(1912, 1012), a square of 1012.
    EXPECT_EQ(client.Height(), std::min<LONG>(work.width() - frameWidth, work.height() - frameHeight))
        << "the largest square the work area holds with the window's frame";
    const RECT frame = Frame();
    EXPECT_GE(frame.left, work.left());
    EXPECT_GE(frame.top, work.top());
    // Left plus width is the edge just past the last pixel, as in a RECT; QRect::right() would be
    // one less.
    EXPECT_LE(frame.right, work.left() + work.width());
    EXPECT_LE(frame.bottom, work.top() + work.height());

    AskToMaximise(Widget(), false);
    EXPECT_TRUE(WaitForDesktop([&] {
        return !HasWindowState(Widget(), "_NET_WM_STATE_MAXIMIZED_VERT") && PlaceText(Frame()) == PlaceText(before) &&
               Settled();
    })) << PlaceText(Frame());
}


TEST_F(View3DPlacementTest, WhatNoFrameCoversShowsTheBackgroundColourNotTheWindowsBeneath)
{
    // a red window where the view goes
    class RedWindow : public CWnd {
        void OnPaint() override
        {
            CPaintDC dc(this);
            CRect client;
            GetClientRect(&client);
            dc.FillSolidRect(client, RGB(255, 0, 0));
        }
    } beneath;
    ASSERT_TRUE(beneath.CreateEx(0, "Beneath", WS_POPUP | WS_VISIBLE, 600, 300, 800, 600, nullptr));
    // Red has to be on the screen first, or the check below could pass with nothing beneath to
    // shine through.
    ASSERT_TRUE(WaitForDesktop([&] { return ScreenPixels({600, 300, 601, 301}).pixel(0, 0) == qRgb(255, 0, 0); }));

    // The view's 700..1200 by 400..700 lies wholly inside the red window's 600..1400 by 300..900.
    Store({700, 400, 500, 300, 1}); // not square, and no frame presented (no mesh)
    view = std::make_unique<C3DViewWindow>();
    // Set before creation, so that it already holds when the window first paints. Red is the high
    // byte here: 0x2040A0 is red 0x20, green 0x40, blue 0xA0.
    view->backgroundColour = 0x2040A0;
    ASSERT_TRUE(view->CreateAtStart(RestoreWindowLayout("3DViewWindow")));
    CRect client;
    // Asked anew at each poll, because the window manager may still be moving the view.
    auto clientOnScreen = [&] {
        view->GetClientRect(&client);
        view->ClientToScreen(&client);
        return RECT(client);
    };
    EXPECT_TRUE(WaitForDesktop([&] {
        const QImage pixels = ScreenPixels(clientOnScreen());
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x)
                if (pixels.pixel(x, y) != qRgb(0x20, 0x40, 0xA0))
                    return false;
        // A null image has no pixels and would skip the loops, so a failed grab must not count as
        // a match.
        return !pixels.isNull() && Settled();
    })) << PlaceText(clientOnScreen());
    beneath.DestroyWindow();
}
