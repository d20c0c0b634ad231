#pragma once
#include "platform/d3d8/Types.h"

// A windowed X8R8G8B8 back buffer with a D24S8 depth buffer, as the tests use it.
inline D3DPRESENT_PARAMETERS WindowedPresentParameters(HWND window, UINT width, UINT height, D3DSWAPEFFECT swap)
{
    D3DPRESENT_PARAMETERS p;
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = swap;
    p.hDeviceWindow = window;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    return p;
}
