#pragma once
#include "platform/win32/WinTypes.h"

#include <cstdint>

// The state of Shift (VK_SHIFT), Ctrl (VK_CONTROL) or Alt (VK_MENU) now:
// the top bit is set while the key is down. Other keys read as up.
std::int16_t GetAsyncKeyState(int key);
// The same keys as the last input event left them.
std::int16_t GetKeyState(int key);
// True while the key is held (top bit of GetKeyState).
inline bool IsKeyDown(int key)
{
    return GetKeyState(key) < 0;
}
