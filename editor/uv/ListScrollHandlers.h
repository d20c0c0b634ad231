#pragma once
#include "editor/uv/ListScroll.h"

class CWnd;

// The wheel and scroll-bar handling of a window that lists rows through a
// ListScroll: the list moves, the window's bar follows and the window repaints.
BOOL ScrollListByWheel(CWnd& window, ListScroll& scroll, short delta);
void ScrollListByCode(CWnd& window, ListScroll& scroll, UINT code, UINT thumb);
// After the rows were counted again: a position past the end moves back to it.
void ClampListScroll(CWnd& window, ListScroll& scroll);
