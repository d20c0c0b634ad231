#pragma once
#include "platform/mfc/Geometry.h"
#include "platform/mfc/Messages.h"

// The placement a window is about to take; the handler may change it.
struct WINDOWPOS {
    HWND hwnd = nullptr;
    HWND hwndInsertAfter = nullptr;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
};

// Hit-test codes of non-client messages.
inline constexpr UINT HTHSCROLL = 6;
inline constexpr UINT HTVSCROLL = 7;

// Handlers of messages that only some windows take: a window derives from
// this beside CWnd. OnWindowPosChanging runs before MoveWindow places the
// window and after every resize the user makes (a changed size is then
// applied); OnNcMouseMove runs for moves over the built-in scroll bars, with
// the point in screen coordinates.
class CWndExtraHandlers {
public:
    virtual ~CWndExtraHandlers() = default;
    virtual void OnWindowPosChanging(WINDOWPOS*) {}
    virtual void OnNcMouseMove(UINT, CPoint) {}
};
