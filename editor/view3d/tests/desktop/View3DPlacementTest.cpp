#include "EditorResources.h"
#include "editor/app/EditorApp.h"
#include "editor/app/WindowLayout.h"
#include "editor/view3d/FunctionWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "platform/d3d8/recording/RecordingBackend.h"
#include "platform/mfc/Resources.h"
#include "platform/win32/Window.h"
#include "render/RenderDeviceState.h"
#include "testing/QtDesktop.h"
#include "testing/QtTestApplication.h"
#include "testing/TempRegistry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

// The 3D view as start-up makes it, on a desktop with a window manager.
class View3DPlacementTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        SetResourceModule(&EditorResources());
        g_renderDevice = RenderDeviceState{};
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under tools/desktop-session";
    }
    void TearDown() override
    {
        if (view)
            view->DestroyWindow();
        view.reset();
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
        return WaitForDesktop(
            [&] { return FramedByWindowManager(Widget()) && Text(Frame()) == expected && Settled(); });
    }
    // Ends the view as the program's exit does: the window, then the object.
    void Stop()
    {
        view->DestroyWindow();
        view.reset();
    }
    void Store(const WindowLayout& layout)
    {
        RECT rect{layout.x, layout.y, layout.x + layout.width, layout.y + layout.height};
        CEditorApp::SaveWindowLayout(rect, layout.visible, "3DViewWindow");
    }
    bool Settled() const
    {
        RECT rect;
        view->GetWindowRect(&rect);
        return Text(FrameOnScreen(Widget())) == Text(rect);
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
    ASSERT_TRUE(Start("900,500 308x328")) << Text(Frame());
    for (const bool above : {false, true}) {
        view->ToggleTopmost();
        ASSERT_TRUE(WaitForDesktop(
            [&] { return HasWindowState(Widget(), "_NET_WM_STATE_ABOVE") == above && Settled(); }));
        EXPECT_EQ(Text(Frame()), "900,500 308x328") << (above ? "on top" : "not on top");
    }
    Stop();
    const WindowLayout stored = RestoreWindowLayout("3DViewWindow");
    EXPECT_EQ(Text(RECT{stored.x, stored.y, stored.x + stored.width, stored.y + stored.height}), "900,500 308x328")
        << "the place stored at exit";

    EXPECT_TRUE(Start("900,500 308x328")) << "the place after a restart: " << Text(Frame());
}

TEST_F(View3DPlacementTest, AStoredPlaceWithTheTitleBarOffScreenComesBackInTheWorkArea)
{
    Store({-3, -22, 308, 328, 1});
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const RECT expected{work.left(), work.top(), work.left() + 308, work.top() + 328};
    EXPECT_TRUE(Start(Text(expected))) << Text(Frame());
}

TEST_F(View3DPlacementTest, MaximisedTheViewIsTheLargestSquareOfTheWorkAreaAndRestoresItsPlace)
{
    Store({700, 400, 308, 328, 1});
    ASSERT_TRUE(Start("700,400 308x328")) << Text(Frame());
    const RECT before = Frame();
    CRect client;
    view->GetClientRect(&client);
    const LONG frameWidth = (before.right - before.left) - client.Width();
    const LONG frameHeight = (before.bottom - before.top) - client.Height();
    AskToMaximise(Widget(), true);
    ASSERT_TRUE(WaitForDesktop([&] {
        return HasWindowState(Widget(), "_NET_WM_STATE_MAXIMIZED_VERT") && Text(Frame()) != Text(before) && Settled();
    })) << Text(Frame());
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry(); // 1920 x 1040
    view->GetClientRect(&client);
    EXPECT_EQ(client.Width(), client.Height());
    EXPECT_EQ(client.Height(), std::min<LONG>(work.width() - frameWidth, work.height() - frameHeight))
        << "the largest square the work area holds with the window's frame";
    const RECT frame = Frame();
    EXPECT_GE(frame.left, work.left());
    EXPECT_GE(frame.top, work.top());
    EXPECT_LE(frame.right, work.left() + work.width());
    EXPECT_LE(frame.bottom, work.top() + work.height());

    AskToMaximise(Widget(), false);
    EXPECT_TRUE(WaitForDesktop([&] {
        return !HasWindowState(Widget(), "_NET_WM_STATE_MAXIMIZED_VERT") && Text(Frame()) == Text(before) &&
               Settled();
    })) << Text(Frame());
}
