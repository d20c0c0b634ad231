#pragma once
#include "platform/mfc/Wnd.h"

// The "Textures" tool window.
class CTextureWindow : public CWnd {};

extern CTextureWindow g_textureWindow;
