#pragma once
#include "platform/win32/WinTypes.h"

// The pointer's position in screen coordinates.
BOOL GetCursorPos(POINT* point);
