#pragma once
#include "platform/win32/WinTypes.h"

// The cursor's display counter: the cursor is hidden while the counter is
// below 0. ShowCursor(TRUE) raises it, ShowCursor(FALSE) lowers it; the
// result is the new count.
int ShowCursor(BOOL show);
int GetCursorDisplayCount();
