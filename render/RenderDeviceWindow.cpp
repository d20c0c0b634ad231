/*
 * Centres a window by halving the space left over: a width of 800 in an area 1024 wide leaves 224,
 * so left is 112.
 */
#include "render/RenderDeviceWindow.h"

#include "platform/win32/Window.h"

void rdiCentreWindow(HWND window, int width, int height)
{
    const int left = (GetSystemMetrics(SM_CXFULLSCREEN) - width) / 2;
    const int top = (GetSystemMetrics(SM_CYFULLSCREEN) - height) / 2;
    MoveWindow(window, left, top, width, height, TRUE);
}
