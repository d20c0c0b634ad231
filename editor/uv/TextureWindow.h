#pragma once
#include "platform/mfc/Wnd.h"

#include <cstdint>

// The "Textures" tool window.
class CTextureWindow : public CWnd {
public:
    double zoom = 1.0;
    std::uint16_t tool = 2; // 1 Select, 2 Move, 4 Rotate, 8 Scale
    std::uint8_t selectConnected = 0;
    std::uint8_t alignToPixel = 0;
    std::uint8_t tiles = 0;
    std::uint8_t selectById = 1;
    std::uint8_t lockUv = 0;
    std::uint8_t lockProjectionPosition = 0;
    std::uint8_t hideHidden = 0;
    std::int32_t clipboardMode = 2; // 0 RGB picture, 1 Alpha channel, 2 Automatic
    std::uint8_t showTexture = 1;
};

extern CTextureWindow g_textureWindow;
