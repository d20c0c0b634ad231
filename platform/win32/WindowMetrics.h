#pragma once
#include "platform/win32/Window.h"

// Metrics the GUI layer decides: the width of its vertical scroll bars, and
// the window rectangle around a drawing area.
inline constexpr int SM_CXVSCROLL = 2;

// GetSystemMetrics(SM_CXVSCROLL) answers this width (16 until the GUI layer sets it).
void SetVerticalScrollBarWidth(int width);
int VerticalScrollBarWidth();

// Grows a drawing-area rectangle into the outer rectangle of a window of that
// style, by the frame WindowFrame gives. The menu and extended styles add nothing.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
