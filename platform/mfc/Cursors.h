#pragma once
#include "platform/mfc/Wnd.h"

// Cursors: the system arrow and wait cursors and the script's CURSOR
// resources. Handles stay valid for the whole run.
inline constexpr UINT IDC_ARROW = 32512;
inline constexpr UINT IDC_IBEAM = 32513;
inline constexpr UINT IDC_WAIT = 32514;
inline constexpr UINT IDC_CROSS = 32515;
inline constexpr UINT IDC_SIZEALL = 32646;
inline constexpr UINT IDC_NO = 32648;
inline constexpr UINT IDC_HAND = 32649;

HCURSOR LoadStandardCursor(UINT id);
// A CURSOR resource of the script; null when there is none.
HCURSOR LoadCursorResource(UINT id);
// Shows `cursor` over the window under the mouse (SetCursor calls this).
void ApplyCursor(HCURSOR cursor);

// The wait cursor over every window while any is begun.
void BeginWaitCursor();
void EndWaitCursor();

class CWaitCursor {
public:
    CWaitCursor() { BeginWaitCursor(); }
    ~CWaitCursor() { EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
