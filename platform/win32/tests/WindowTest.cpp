/*
 * Checks windows that exist without a screen: their geometry, the style and visibility calls, and
 * the notices sent to a host. A recording host keeps the notices as strings in order, so one
 * comparison at the end of a test judges the whole sequence. Screen metrics and the cursor clip
 * are shared state, which the last test changes and then puts back or lifts.
 */
#include "platform/win32/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
struct RecordingHost : WindowHost {
    std::vector<std::string> events;
    void WindowChanged(HWND) override { events.push_back("changed"); }
    void WindowRepaint(HWND) override { events.push_back("repaint"); }
    void FramePresented(HWND) override { events.push_back("presented"); }
};
}

TEST(Window, HeadlessWindowHasCaptionAndFixedFrameAroundItsDrawingArea)
{
    HWND__ window = MakeHeadlessWindow(640, 480, 10, 20);
    RECT outer, client;
    ASSERT_TRUE(GetWindowRect(&window, &outer));
    ASSERT_TRUE(GetClientRect(&window, &client));
    int frameX = GetSystemMetrics(SM_CXFIXEDFRAME);
    int frameY = GetSystemMetrics(SM_CYFIXEDFRAME);
    int caption = GetSystemMetrics(SM_CYCAPTION);
    EXPECT_EQ(outer.left, 10);
    EXPECT_EQ(outer.top, 20);
    // The frame lies on both sides, the caption only at the top: with a frame of 3 and a caption
    // of 20, the window would be 646 by 506 and its drawing area would begin at 13, 43.
    EXPECT_EQ(outer.right - outer.left, 640 + 2 * frameX);
    EXPECT_EQ(outer.bottom - outer.top, 480 + caption + 2 * frameY);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    POINT origin = ClientOrigin(&window);
    EXPECT_EQ(origin.x, 10 + frameX);
    EXPECT_EQ(origin.y, 20 + caption + frameY);
    EXPECT_FALSE(window.visible);
}

TEST(Window, StyleVisibilityAndMovesReachTheHost)
{
    HWND__ window = MakeHeadlessWindow(100, 50);
    RecordingHost host;
    window.host = &host;

    // The result is whether the window was visible before the call, not whether the call worked.
    EXPECT_FALSE(ShowWindow(&window, SW_SHOWDEFAULT));
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(ShowWindow(&window, SW_SHOW));
    EXPECT_TRUE(UpdateWindow(&window));

    LONG before = window.style;
    EXPECT_EQ(SetWindowLongA(&window, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE)), before);
    EXPECT_EQ(GetWindowLongA(&window, GWL_STYLE), static_cast<LONG>(WS_POPUP | WS_VISIBLE));
    EXPECT_EQ(SetWindowLongA(&window, 12345, 7), 0);

    // A popup has no frame: the whole rectangle is drawing area.
    EXPECT_TRUE(MoveWindow(&window, 5, 6, 320, 200, TRUE));
    RECT client;
    GetClientRect(&window, &client);
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 200);
    EXPECT_EQ(ClientOrigin(&window).x, 5);

    EXPECT_TRUE(ShowWindow(&window, SW_HIDE));
    EXPECT_FALSE(window.visible);
    NotifyFramePresented(&window);
    EXPECT_EQ(window.front.frames, 1u);

    // Showing a visible window still reports a change, the unknown index 12345 reports nothing,
    // and MoveWindow with TRUE gives both a change and a repaint.
    std::vector<std::string> expected = {"changed", "changed", "repaint", "changed",
                                         "changed", "repaint", "changed", "presented"};
    EXPECT_EQ(host.events, expected);
}

TEST(Window, NullHandlesAreRefused)
{
    RECT r;
    EXPECT_FALSE(ShowWindow(nullptr, SW_SHOW));
    EXPECT_FALSE(UpdateWindow(nullptr));
    EXPECT_FALSE(GetWindowRect(nullptr, &r));
    EXPECT_FALSE(MoveWindow(nullptr, 0, 0, 1, 1, FALSE));
    EXPECT_EQ(SetWindowLongA(nullptr, GWL_STYLE, 1), 0);
}

TEST(Window, MetricsAreReplaceableAndCursorClipIsRemembered)
{
    ScreenMetrics custom;
    custom.screenWidth = 800;
    custom.screenHeight = 600;
    custom.fullScreenWidth = 800;
    custom.fullScreenHeight = 560;
    ScreenMetrics previous = SetScreenMetrics(custom);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 560);
    EXPECT_EQ(GetSystemMetrics(9999), 0);

    RECT area{10, 20, 30, 40}, got;
    ClipCursor(&area);
    GetClipCursor(&got);
    EXPECT_EQ(got.left, 10);
    EXPECT_EQ(got.bottom, 40);
    // Null lifts the clip, and the area is then the whole screen by the custom metrics, so this
    // must come before they are put back.
    ClipCursor(nullptr);
    GetClipCursor(&got);
    EXPECT_EQ(got.right, 800);
    EXPECT_EQ(got.bottom, 600);
    SetScreenMetrics(previous);
}
