#pragma once
#include "editor/app/WindowLayout.h"
#include "platform/mfc/WinApp.h"

// The editor's application object.
class CEditorApp : public CWinApp {
public:
    // Opens (creating when missing) the window's key and reads the five
    // values into the layout; a missing value keeps what the caller put there.
    static void LoadWindowLayout(const char* key, WindowLayout& layout);
    // Writes x, y, width, height from the screen rectangle, and visible.
    static void SaveWindowLayout(const RECT& windowRect, std::int32_t visible, const char* key);
};
