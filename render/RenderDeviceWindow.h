#pragma once
#include "platform/win32/WinTypes.h"

// Moves the window, at this outer size, to the centre of the full-screen area.
void rdiCentreWindow(HWND window, int width, int height);
