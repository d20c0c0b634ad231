#pragma once
#include "platform/mfc/Wnd.h"

#include <cstdint>
#include <string>

// The "3D View" window with the live preview.
class C3DViewWindow : public CWnd {
public:
    // Creates the renderer and starts the 40 ms timer.
    void InitRenderer();
    // Draws one preview frame.
    void RenderFrame();
    void ToggleTopmost();
    void NextWireframeColor();

    std::uint8_t wireframeOn = 0;
    std::int32_t topmost = 1;
    std::int32_t backgroundPictureOn = 1;
    std::int32_t emittersShown = 1;
    std::string backgroundName;   // the background picture's file name without extension
    std::string backgroundFolder; // its folder
    std::int32_t centreOnObject = 0;
    std::int32_t centreOnProjections = 0;
    std::int32_t restartOnWrapAround = 1;
    std::uint16_t colourMode = 0;
    std::uint8_t previewVisible = 1;
    std::int32_t lightOn = 1;
    std::int32_t texturedObjectsOnly = 0;
    std::int32_t selectedProjectionsOnly = 0;
    std::int32_t cylinderMapping = 0;
};

extern C3DViewWindow g_3dViewWindow;
