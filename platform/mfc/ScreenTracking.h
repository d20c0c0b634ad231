#pragma once
#include "platform/win32/WinTypes.h"

// The desktop's screens and the window manager's frames, kept in the win32
// layer's metrics while the program runs. Both do nothing where no window
// manager decides (the offscreen platform keeps the headless metrics).

// Takes the screens now and again whenever they or their work areas change.
void FollowScreens();
// A captioned window with a sizing border got this frame from the window
// manager: windows placed from now on start from it.
void NoteWindowManagerFrame(const RECT& frame);
