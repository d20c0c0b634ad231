#pragma once
#include "platform/mfc/Wnd.h"

#include <string>

// The "3D View" window with the live preview.
class C3DViewWindow : public CWnd {
public:
    // Draws one preview frame.
    void RenderFrame();

    std::string backgroundName;   // the background picture's file name without extension
    std::string backgroundFolder; // its folder
};

extern C3DViewWindow g_3dViewWindow;
