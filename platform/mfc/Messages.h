/*
 * Declares the numbers and plain structures that window code shares with its message handlers; it
 * holds no logic. Several groups reuse the same numbers, so a value has meaning only within its
 * own group. Others are single bits meant to be combined with OR and tested with AND.
 */
#pragma once
#include "platform/win32/WinTypes.h"

#include <cstdint>

// Message, notification and flag values of the window framework, with their
// Win32 values.

using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;

// Messages (as the `message` of a set-cursor call).
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
// Each button takes three values in a row: down, up, double click. The left button has 0x0201 to
// 0x0203, the right one starts at 0x0204 and the middle one at 0x0207.
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;

// Key and button state of mouse messages.
inline constexpr UINT MK_LBUTTON = 0x0001;
// These are bits: a drag with the left button and Shift held gives 0x0001 | 0x0004 = 0x0005.
inline constexpr UINT MK_RBUTTON = 0x0002;
inline constexpr UINT MK_SHIFT = 0x0004;
inline constexpr UINT MK_CONTROL = 0x0008;
inline constexpr UINT MK_MBUTTON = 0x0010;
// One notch of a classic wheel. A turn of 240 is two notches, and finer wheels may report less
// than 120 at a time.
inline constexpr int WHEEL_DELTA = 120;

// Key message flags: the key was already down (auto-repeat).
inline constexpr UINT KF_REPEAT = 0x4000;
// The KF_ flags apply to the high word of a key message's lParam, so 0x2000 here is bit 29 of the
// full value.
inline constexpr UINT KF_ALTDOWN = 0x2000;

// Hit-test result of a set-cursor call.
inline constexpr UINT HTCLIENT = 1;

// Size types.
inline constexpr UINT SIZE_RESTORED = 0;
inline constexpr UINT SIZE_MINIMIZED = 1;
inline constexpr UINT SIZE_MAXIMIZED = 2;

// Scroll codes of WM_HSCROLL and WM_VSCROLL (slider codes TB_ share them).
inline constexpr UINT SB_LINEUP = 0;
// The horizontal names repeat the vertical values, so a switch cannot have a case for both
// SB_LINEUP and SB_LINELEFT; the message tells the direction.
inline constexpr UINT SB_LINELEFT = 0;
inline constexpr UINT SB_LINEDOWN = 1;
inline constexpr UINT SB_LINERIGHT = 1;
inline constexpr UINT SB_PAGEUP = 2;
inline constexpr UINT SB_PAGELEFT = 2;
inline constexpr UINT SB_PAGEDOWN = 3;
inline constexpr UINT SB_PAGERIGHT = 3;
inline constexpr UINT SB_THUMBPOSITION = 4;
// Sent repeatedly while the thumb is dragged, whereas SB_THUMBPOSITION reports where it was let
// go.
inline constexpr UINT SB_THUMBTRACK = 5;
inline constexpr UINT SB_TOP = 6;
inline constexpr UINT SB_BOTTOM = 7;
inline constexpr UINT SB_ENDSCROLL = 8;
inline constexpr UINT TB_LINEUP = 0;
inline constexpr UINT TB_LINEDOWN = 1;
inline constexpr UINT TB_PAGEUP = 2;
inline constexpr UINT TB_PAGEDOWN = 3;
inline constexpr UINT TB_THUMBPOSITION = 4;
inline constexpr UINT TB_THUMBTRACK = 5;
inline constexpr UINT TB_TOP = 6;
inline constexpr UINT TB_BOTTOM = 7;
inline constexpr UINT TB_ENDTRACK = 8;

// Scroll bar selectors.
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr int SB_CTL = 2;
inline constexpr int SB_BOTH = 3;

// Control notifications sent as WM_COMMAND codes.
inline constexpr int BN_CLICKED = 0;
inline constexpr int BN_DOUBLECLICKED = 5;
inline constexpr int BN_SETFOCUS = 6;
inline constexpr int BN_KILLFOCUS = 7;
inline constexpr int EN_SETFOCUS = 0x0100;
inline constexpr int EN_KILLFOCUS = 0x0200;
inline constexpr int EN_CHANGE = 0x0300;
inline constexpr int EN_UPDATE = 0x0400;
// List, combo and static codes overlap: 1 is LBN_SELCHANGE, CBN_SELCHANGE and STN_DBLCLK, and 5 is
// LBN_KILLFOCUS, CBN_EDITCHANGE and BN_DOUBLECLICKED. A handler must know the kind of control
// before it reads the code.
inline constexpr int LBN_SELCHANGE = 1;
inline constexpr int LBN_DBLCLK = 2;
inline constexpr int LBN_SETFOCUS = 4;
inline constexpr int LBN_KILLFOCUS = 5;
inline constexpr int CBN_SELCHANGE = 1;
inline constexpr int CBN_DBLCLK = 2;
inline constexpr int CBN_SETFOCUS = 3;
inline constexpr int CBN_KILLFOCUS = 4;
inline constexpr int CBN_EDITCHANGE = 5;
inline constexpr int CBN_DROPDOWN = 7;
inline constexpr int CBN_CLOSEUP = 8;
inline constexpr int STN_CLICKED = 0;
inline constexpr int STN_DBLCLK = 1;

// Common-control notifications sent as WM_NOTIFY codes.
inline constexpr int NM_CLICK = -2;
// The notify codes are negative and so stay apart from the command codes above, which are zero or
// more.
inline constexpr int NM_DBLCLK = -3;
inline constexpr int NM_RETURN = -4;
inline constexpr int NM_RCLICK = -5;
inline constexpr int NM_SETFOCUS = -7;
inline constexpr int NM_KILLFOCUS = -8;
inline constexpr int NM_CUSTOMDRAW = -12;
// Comes before the selection moves, when a handler can still refuse it; TVN_SELCHANGED comes
// after.
inline constexpr int TVN_SELCHANGING = -401;
inline constexpr int TVN_SELCHANGED = -402;
inline constexpr int UDN_DELTAPOS = -722;

// The common head of the notify structures. Handlers get a pointer to it and cast to the larger
// structure that the code calls for, so it must stay the first member there.
struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    int code = 0;
};

// In UDN_DELTAPOS iPos is the position before the change and iDelta the proposed step: 10 and -1
// ask for 9.
struct NMUPDOWN {
    NMHDR hdr;
    int iPos = 0;
    int iDelta = 0;
};

using HTREEITEM = struct TreeItem__*;

// For a selection change itemOld loses the selection and itemNew gains it; a null handle stands
// for no item.
struct NMTREEVIEW {
    NMHDR hdr;
    UINT action = 0;
    HTREEITEM itemOld = nullptr;
    HTREEITEM itemNew = nullptr;
    POINT ptDrag;
};

// Custom-draw stages.
inline constexpr DWORD CDDS_PREPAINT = 0x0001;
inline constexpr LRESULT CDRF_DODEFAULT = 0;

struct NMCUSTOMDRAW {
    NMHDR hdr;
    DWORD dwDrawStage = CDDS_PREPAINT;
};

// ShowWindow status of OnShowWindow.
inline constexpr UINT SW_PARENTCLOSING = 1;

// SetWindowPos flags.
inline constexpr UINT SWP_NOSIZE = 0x0001;
// The SWP_NO flags name what to leave alone, so SWP_NOSIZE | SWP_NOMOVE (0x0003) keeps the
// rectangle and lets the other changes through.
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;

// RedrawWindow flags.
inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_ALLCHILDREN = 0x0080;
// Paints before the call returns; without it an invalidated area waits for the next paint message.
inline constexpr UINT RDW_UPDATENOW = 0x0100;

// Window class styles.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_NOCLOSE = 0x0200;

// Button states.
inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;
inline constexpr int BST_INDETERMINATE = 2;

// List and combo box results.
inline constexpr int LB_ERR = -1;
// Negative because 0 is a valid index, that of the first item.
inline constexpr int CB_ERR = -1;

// Sides of a window being moved or sized (OnMoving, OnSizing).
inline constexpr UINT WMSZ_LEFT = 1;
inline constexpr UINT WMSZ_RIGHT = 2;
inline constexpr UINT WMSZ_TOP = 3;
// A corner is the sum of its sides: top 3 + left 1 = 4, top 3 + right 2 = 5, bottom 6 + left 1 =
// 7, bottom 6 + right 2 = 8.
inline constexpr UINT WMSZ_TOPLEFT = 4;
inline constexpr UINT WMSZ_TOPRIGHT = 5;
inline constexpr UINT WMSZ_BOTTOM = 6;
inline constexpr UINT WMSZ_BOTTOMLEFT = 7;
inline constexpr UINT WMSZ_BOTTOMRIGHT = 8;

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// The two strings are bare pointers that the structure does not own, so their text must outlive
// its use.
struct CREATESTRUCT {
    const char* lpszName = nullptr;
    const char* lpszClass = nullptr;
    DWORD style = 0;
    DWORD dwExStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
};
