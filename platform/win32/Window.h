#pragma once
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

// Window handles. An HWND points at an HWND__: a window's outer rectangle in
// screen coordinates, its style, visibility, the size of its drawing area and
// the front image that a device presents into. Windows without a host are
// headless (tests, batch runs); the GUI layer attaches a host that mirrors
// them on screen.

// Window styles, ShowWindow commands, SetWindowLongA indices and system
// metrics, with their Win32 values.
enum : DWORD {
    WS_OVERLAPPED = 0x00000000,
    WS_MAXIMIZEBOX = 0x00010000,
    WS_MINIMIZEBOX = 0x00020000,
    WS_THICKFRAME = 0x00040000,
    WS_SYSMENU = 0x00080000,
    WS_DLGFRAME = 0x00400000,
    WS_BORDER = 0x00800000,
    WS_CAPTION = 0x00C00000,
    WS_CHILD = 0x40000000,
    WS_VISIBLE = 0x10000000,
    WS_POPUP = 0x80000000,
};

enum : int {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3,
    SW_SHOWNOACTIVATE = 4,
    SW_SHOW = 5,
    SW_MINIMIZE = 6,
    SW_SHOWNA = 8,
    SW_RESTORE = 9,
    SW_SHOWDEFAULT = 10,
};

enum : int {
    GWL_EXSTYLE = -20,
    GWL_STYLE = -16,
};

enum : int {
    SM_CXSCREEN = 0,
    SM_CYSCREEN = 1,
    SM_CYCAPTION = 4,
    SM_CXFIXEDFRAME = 7,
    SM_CYFIXEDFRAME = 8,
    SM_CXFULLSCREEN = 16,
    SM_CYFULLSCREEN = 17,
};

// A device that keeps a window's last frame itself, shown in the window's
// native surface, instead of copying it into the front image.
class FrameKeeper {
public:
    virtual ~FrameKeeper() = default;
    // Shows the kept frame in the window again (its surface was exposed).
    virtual void ShowKeptFrame(HWND window) = 0;
};

// The picture last presented into a window: 32-bit pixels 0xAARRGGBB (bytes
// B, G, R, A in memory), rows from the top, no padding.
struct FrontImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint64_t frames = 0; // images presented so far
    // Set while a device keeps the last frame (the pixels are older then);
    // expires with the device.
    std::weak_ptr<FrameKeeper> keeper;
};

// Whoever shows windows on screen. Every notification has an empty default.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    // Style, visibility or rectangle changed.
    virtual void WindowChanged(HWND) {}
    // UpdateWindow asked for a repaint.
    virtual void WindowRepaint(HWND) {}
    // A new front image is ready.
    virtual void FramePresented(HWND) {}
};

struct HWND__ {
    RECT rect;               // outer rectangle, screen coordinates
    SIZE client;             // drawing area
    LONG style = 0;
    LONG exStyle = 0;
    bool visible = false;
    FrontImage front;
    WindowHost* host = nullptr; // null: headless
    // The window system's window over the drawing area, into which a device
    // may present directly (an X11 window id); 0: the front image only.
    std::uintptr_t nativeSurface = 0;
    // The border the window has around its drawing area (the window
    // manager's, once it drew one); unset, WindowFrame takes the metrics'.
    RECT frame{};
    bool frameSet = false;
};

// The window system that shows the windows, as the GUI layer announces it
// before the first device is made: none (headless), or X11, whose window ids
// the windows' native surfaces then carry.
enum class WindowSystem { None, X11 };
void SetWindowSystem(WindowSystem system);
WindowSystem GetWindowSystem();

// A headless top-level window with a caption and a fixed frame whose drawing
// area is width x height, placed with its outer corner at (x, y).
HWND__ MakeHeadlessWindow(int width, int height, int x = 0, int y = 0);

// One screen of the desktop and its work area (the screen less the panels).
struct ScreenArea {
    RECT bounds;
    RECT work;
};

// The screens the windows live on. Headless defaults: one of 1280 x 1024.
// The estimated frame of a captioned window: frameWidth at the sides,
// captionHeight + frameHeight at the top, frameHeight at the bottom.
struct ScreenMetrics {
    int screenWidth = 1280;
    int screenHeight = 1024;
    int captionHeight = 19;
    int frameWidth = 3;
    int frameHeight = 3;
    int fullScreenWidth = 1280;  // drawing area of a maximised window
    int fullScreenHeight = 975;
    std::vector<ScreenArea> screens{{{0, 0, 1280, 1024}, {0, 0, 1280, 994}}}; // the primary first
};
// Installs metrics (the GUI layer reads them from the real screen); returns the previous ones.
ScreenMetrics SetScreenMetrics(const ScreenMetrics& metrics);
const ScreenMetrics& GetScreenMetrics();

// The work area of the screen that holds the most of `rect` (the primary
// screen's when none holds any of it).
RECT WorkAreaOf(const RECT& rect);
// Whether some screen shows a part of `rect`.
bool OnSomeScreen(const RECT& rect);

// The border between a window's outer rectangle and its drawing area: the
// window's own once set, else the current metrics' (none for popup and child
// windows).
RECT WindowFrame(const HWND__& window);
// Screen position of the top-left corner of a window's drawing area.
POINT ClientOrigin(HWND window);

// Called by a device after it presented a new picture into the window's
// front image or its native surface.
void NotifyFramePresented(HWND window);
// Shows the window's last frame again where a device keeps it; false when none does.
bool ShowKeptFrame(HWND window);

LONG SetWindowLongA(HWND window, int index, LONG value);
LONG GetWindowLongA(HWND window, int index);
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
int GetSystemMetrics(int index);

// Cursor confinement: null releases it. GetClipCursor gives the screen when unconfined.
BOOL ClipCursor(const RECT* area);
BOOL GetClipCursor(RECT* area);
