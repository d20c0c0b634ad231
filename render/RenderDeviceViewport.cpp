/*
 * Sets the device viewport and keeps the current and previous rectangles in g_renderDevice, where
 * rdRestoreViewport finds the one to go back to.
 */
#include "render/RenderDeviceViewport.h"

#include "platform/d3d8/Device.h"
#include "render/RenderDeviceState.h"

void rdSetViewport(int x, int y, int width, int height)
{
    RenderDeviceState& rd = g_renderDevice;
    ViewportRect next{x, y, width, height};
    // The whole-buffer request is resolved to real numbers here, so a later restore or query sees
    // the actual size instead of -1.
    if (x == -1)
        next = {0, 0, static_cast<int>(rd.backBufferWidth), static_cast<int>(rd.backBufferHeight)};
    if (rd.device) {
        D3DVIEWPORT8 viewport;
        viewport.X = static_cast<DWORD>(next.x);
        viewport.Y = static_cast<DWORD>(next.y);
        viewport.Width = static_cast<DWORD>(next.width);
        viewport.Height = static_cast<DWORD>(next.height);
        viewport.MinZ = 0.0f;
        viewport.MaxZ = 1.0f;
        rd.device->SetViewport(&viewport);
    }
    // Recorded even without a device.
    rd.previousViewport = rd.viewport;
    rd.viewport = next;
}

void rdRestoreViewport()
{
    const ViewportRect previous = g_renderDevice.previousViewport;
    rdSetViewport(previous.x, previous.y, previous.width, previous.height);
}

void rdGetViewport(int* x, int* y, int* width, int* height)
{
    const ViewportRect& v = g_renderDevice.viewport;
    *x = v.x;
    *y = v.y;
    *width = v.width;
    *height = v.height;
}
