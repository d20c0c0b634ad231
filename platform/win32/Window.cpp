/*
 * Keeps window state and screen figures in plain memory behind the Win32 window calls and draws
 * nothing itself. Calls that change a window update its fields first and then tell its host, if it
 * has one. Screen metrics, cursor clip and window system are shared by the whole process. The
 * frame around a window comes from the window when set, else from its style and the metrics, and
 * it links outer rectangle, client size and client origin.
 */
#include "platform/win32/Window.h"

#include "platform/win32/WindowMetrics.h"

#include <algorithm>
#include <optional>

namespace {
ScreenMetrics g_metrics;
std::optional<RECT> g_cursorClip;
WindowSystem g_windowSystem = WindowSystem::None;

void Changed(HWND window)
{
    // Called after the fields are updated, so the host sees the new state.
    if (window->host)
        window->host->WindowChanged(window);
}
}

ScreenMetrics SetScreenMetrics(const ScreenMetrics& metrics)
{
    ScreenMetrics previous = g_metrics;
    g_metrics = metrics;
    return previous;
}

const ScreenMetrics& GetScreenMetrics()
{
    return g_metrics;
}

void SetWindowSystem(WindowSystem system)
{
    g_windowSystem = system;
}

WindowSystem GetWindowSystem()
{
    return g_windowSystem;
}

namespace {
LONG OverlapArea(const RECT& a, const RECT& b)
{
    // Right and bottom edges are exclusive, so rectangles that merely touch have width or height
    // 0. Both signs are tested because two negative sides would multiply to a positive area: -10
    // by -20 gives 200.
    const LONG width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const LONG height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}
} // namespace

RECT WorkAreaOf(const RECT& rect)
{
    const ScreenArea* best = nullptr;
    LONG bestArea = 0;
    for (const ScreenArea& screen : g_metrics.screens) {
        const LONG area = OverlapArea(rect, screen.bounds);
        // Strictly greater, so of two screens covering equal parts the one listed first wins.
        if (area > bestArea)
            best = &screen, bestArea = area;
    }
    // A rectangle off every screen gets the first screen's work area; with no screens listed the
    // whole screen size serves.
    if (!best && !g_metrics.screens.empty())
        best = &g_metrics.screens.front();
    return best ? best->work : RECT{0, 0, g_metrics.screenWidth, g_metrics.screenHeight};
}

bool OnSomeScreen(const RECT& rect)
{
    for (const ScreenArea& screen : g_metrics.screens)
        if (OverlapArea(rect, screen.bounds) > 0)
            return true;
    return false;
}

RECT WindowFrame(const HWND__& window)
{
    // A frame set on the window overrides the estimate from its style.
    if (window.frameSet)
        return window.frame;
    DWORD style = static_cast<DWORD>(window.style);
    // WS_CAPTION is made of two bits, so it is compared in full: a plain border sets just one of
    // them and has no title bar.
    if ((style & (WS_POPUP | WS_CHILD)) || (style & WS_CAPTION) != WS_CAPTION)
        return {};
    // The RECT holds margins, not coordinates, and the caption adds to the top alone: frame 3 by 3
    // with caption 20 gives {3, 23, 3, 3}.
    return {g_metrics.frameWidth, g_metrics.captionHeight + g_metrics.frameHeight,
            g_metrics.frameWidth, g_metrics.frameHeight};
}

HWND__ MakeHeadlessWindow(int width, int height, int x, int y)
{
    HWND__ window;
    // Set before WindowFrame is asked, which derives the frame from the style.
    window.style = static_cast<LONG>(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    RECT frame = WindowFrame(window);
    // width and height mean the client area, and the outer rectangle grows around it: 640 by 480
    // at (10, 10) with margins {3, 23, 3, 3} gives {10, 10, 656, 516}.
    window.rect = {x, y, x + frame.left + width + frame.right, y + frame.top + height + frame.bottom};
    window.client = {width, height};
    return window;
}

POINT ClientOrigin(HWND window)
{
    RECT frame = WindowFrame(*window);
    return {window->rect.left + frame.left, window->rect.top + frame.top};
}

void NotifyFramePresented(HWND window)
{
    if (!window)
        return;
    // Counted before the host is told, so the count already includes this frame when
    // FramePresented runs.
    ++window->front.frames;
    if (window->host)
        window->host->FramePresented(window);
}

bool ShowKeptFrame(HWND window)
{
    // The window does not keep the keeper alive. lock gives null once it is gone, and otherwise
    // holds it until the call below is done.
    std::shared_ptr<FrameKeeper> keeper = window ? window->front.keeper.lock() : nullptr;
    if (!keeper)
        return false;
    keeper->ShowKeptFrame(window);
    return true;
}

LONG SetWindowLongA(HWND window, int index, LONG value)
{
    if (!window)
        return 0;
    // Only the two style fields can be set; another index changes nothing, and the host is not
    // told.
    LONG* field = index == GWL_STYLE ? &window->style : index == GWL_EXSTYLE ? &window->exStyle : nullptr;
    if (!field)
        return 0;
    LONG previous = *field;
    *field = value;
    // visible mirrors the WS_VISIBLE bit; ShowWindow keeps the same pair in step from the other
    // side.
    if (index == GWL_STYLE)
        window->visible = (static_cast<DWORD>(value) & WS_VISIBLE) != 0;
    Changed(window);
    return previous;
}

LONG GetWindowLongA(HWND window, int index)
{
    if (!window)
        return 0;
    if (index == GWL_STYLE)
        return window->style;
    return index == GWL_EXSTYLE ? window->exStyle : 0;
}

BOOL ShowWindow(HWND window, int command)
{
    if (!window)
        return FALSE;
    // The result says whether the window was visible before, not whether the call worked.
    BOOL wasVisible = window->visible ? TRUE : FALSE;
    window->visible = command != SW_HIDE;
    if (window->visible)
        window->style = static_cast<LONG>(static_cast<DWORD>(window->style) | WS_VISIBLE);
    else
        window->style = static_cast<LONG>(static_cast<DWORD>(window->style) & ~WS_VISIBLE);
    Changed(window);
    return wasVisible;
}

BOOL UpdateWindow(HWND window)
{
    if (!window)
        return FALSE;
    if (window->host)
        window->host->WindowRepaint(window);
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect)
{
    if (!window || !rect)
        return FALSE;
    *rect = window->rect;
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    if (!window || !rect)
        return FALSE;
    *rect = {0, 0, window->client.cx, window->client.cy};
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    if (!window)
        return FALSE;
    // Here width and height are outer sizes, unlike in MakeHeadlessWindow, and the client area is
    // what the frame leaves.
    window->rect = {x, y, x + width, y + height};
    RECT frame = WindowFrame(*window);
    LONG clientWidth = width - frame.left - frame.right;
    LONG clientHeight = height - frame.top - frame.bottom;
    // A window smaller than its frame gets an empty client area: width 4 with margins of 3 and 3
    // leaves -2, stored as 0.
    window->client = {clientWidth > 0 ? clientWidth : 0, clientHeight > 0 ? clientHeight : 0};
    Changed(window);
    // Comes last, so the host knows the new size before it is asked to repaint.
    if (repaint)
        UpdateWindow(window);
    return TRUE;
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
        return g_metrics.screenWidth;
    case SM_CYSCREEN:
        return g_metrics.screenHeight;
    case SM_CYCAPTION:
        return g_metrics.captionHeight;
    case SM_CXFIXEDFRAME:
        return g_metrics.frameWidth;
    case SM_CYFIXEDFRAME:
        return g_metrics.frameHeight;
    case SM_CXFULLSCREEN:
        return g_metrics.fullScreenWidth;
    case SM_CYFULLSCREEN:
        return g_metrics.fullScreenHeight;
    case SM_CXVSCROLL:
        // The one figure here that is not kept in g_metrics.
        return VerticalScrollBarWidth();
    default:
        return 0;
    }
}

BOOL ClipCursor(const RECT* area)
{
    // The rectangle is copied, so the caller's may go away; null lifts the clip.
    if (area)
        g_cursorClip = *area;
    else
        g_cursorClip.reset();
    return TRUE;
}

// With no clip set, the whole screen is reported, as on Windows.
BOOL GetClipCursor(RECT* area)
{
    if (!area)
        return FALSE;
    *area = g_cursorClip.value_or(RECT{0, 0, g_metrics.screenWidth, g_metrics.screenHeight});
    return TRUE;
}
