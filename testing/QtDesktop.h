#pragma once
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QImage;
class QRect;
class QWidget;

// The X server and the window manager of a desktop test (the program runs
// under tools/desktop-session), asked directly rather than through Qt's
// idea of them.

// Runs the event loop until `done` holds; every X event wakes it, and
// `milliseconds` is only the limit after which the wait fails. Returns done().
bool WaitForDesktop(const std::function<bool()>& done, int milliseconds = 20000);

// The X window of a shown top-level widget.
std::uint32_t XWindowOf(QWidget* window);
// A window's property as 32-bit words; empty when it has none. Root: 0.
std::vector<std::uint32_t> XProperty(std::uint32_t window, const char* name);
std::uint32_t XAtom(const char* name);
// The names of the window manager's _NET_WM_STATE atoms of a window.
std::vector<std::string> WindowStates(QWidget* window);
bool HasWindowState(QWidget* window, const char* state);

// The window's outer frame on screen as the window manager placed it: the
// drawing area's position on the root window grown by _NET_FRAME_EXTENTS.
RECT FrameOnScreen(QWidget* window);
// Whether the window manager manages the window and drew its frame.
bool FramedByWindowManager(QWidget* window);

// Requests a pager or a title bar gives the window manager (EWMH client
// messages to the root window).
void AskToClose(QWidget* window);
void AskToMaximise(QWidget* window, bool on);
// The notice a window manager sends a window it moved (a synthetic
// ConfigureNotify of the drawing area on the root), here of a place the
// window may already have left.
void SendMoveNotice(QWidget* window, const QRect& geometry);

// The windows the window manager manages, from the bottom of the stack up.
std::vector<std::uint32_t> StackingOrder();
// Whether `upper` is stacked above `lower`.
bool StackedAbove(QWidget* upper, QWidget* lower);

// Holds the X server for this program alone while it lives: the window
// manager's requests wait until it ends, so the program's own come first.
class ServerGrab {
public:
    ServerGrab();
    ~ServerGrab();
    ServerGrab(const ServerGrab&) = delete;
    ServerGrab& operator=(const ServerGrab&) = delete;
};

// "x,y widthxheight", for comparing and showing placements.
std::string PlaceText(const RECT& rect);

// The screen's pixels in a rectangle of screen coordinates, as shown.
QImage ScreenPixels(const RECT& area);
