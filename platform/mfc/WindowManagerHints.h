#pragma once
#include "platform/win32/WinTypes.h"

#include <Qt>

class QWidget;

// What a top-level window asks of the window manager, from its Win32 styles.

// The boxes of a frame: Win32 shows them only with a system menu.
struct FrameBoxes {
    bool title = false; // a caption at all
    bool sizing = false;
    bool systemMenu = false;
    bool minimise = false;
    bool maximise = false;
    bool close = false;
};
FrameBoxes FrameBoxesOf(DWORD style, UINT classStyle);

// Qt's flags for a top-level window of that type (Qt::Window, Qt::Tool,
// Qt::Dialog) and styles.
Qt::WindowFlags TopLevelFlags(Qt::WindowFlags type, DWORD style, DWORD exStyle, UINT classStyle);

// Tells the window manager the boxes of the window's frame (on X11, the Motif
// hints: Qt offers every box to a window that asks for none). Nothing on
// platforms without a window manager.
void WriteFrameBoxes(QWidget* window, const FrameBoxes& boxes);

// Keeps a window above the others, or not, without making its native window
// again (which would lose its place); its frame keeps its boxes. (Qt's xcb
// layer makes the window anew at its next show, hidden from the widget.)
void SetStaysOnTop(QWidget* window, bool on, const FrameBoxes& boxes);

// A modal window about to open goes above the program's topmost windows
// while one of them is shown, so that they cannot cover it.
void KeepAboveTopmostWindows(QWidget* modal);

// Calls `changed` for every top-level widget whose frame the window manager
// changes (on X11, its _NET_FRAME_EXTENTS), once Qt has taken the change in.
// The first call installs the watch; later calls change nothing.
void FollowFrameChanges(void (*changed)(QWidget* window));

// The frame the window manager drew around the window (on X11 its
// _NET_FRAME_EXTENTS, read from the server: Qt's margins can lag behind a
// change); false when it tells none.
bool WindowManagerFrame(QWidget* window, RECT& frame);

// Whether the window manager holds the window maximised or full screen (on
// X11 asked of the server: its resize comes before Qt hears of the state).
bool SizedByWindowManager(QWidget* window);

// Whether a window manager draws the frames and decides the screens (false
// on the offscreen and minimal platforms, where the frames are the metrics').
bool WindowManagerDecides();
