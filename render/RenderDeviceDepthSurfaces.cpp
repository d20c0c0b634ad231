/*
 * Keeps the table of depth-stencil surfaces that go with the device's depth and stencil bit
 * counts. Creation fills the lowest free slot, and release drops the surface and empties the slot.
 * Each record stores size and format so that the surface can be made again after a device reset.
 */
#include "render/RenderDeviceDepthSurfaces.h"

#include "platform/d3d8/Device.h"
#include "platform/d3d8/Surface.h"
#include "render/RenderDeviceStartup.h"
#include "render/RenderDeviceState.h"

int rdCreateDepthSurface(int width, int height)
{
    RenderDeviceState& rd = g_renderDevice;
    const D3DFORMAT format = rdiGetZBufferFormat(rd.depthBits, rd.stencilBits);
    if (format == D3DFMT_UNKNOWN || !rd.device)
        return -1;
    for (int slot = 0; slot < kMaxDepthSurfaces; ++slot) {
        if (rd.depthSurfaces[slot])
            continue;
        // The record is stored only once the surface exists. A failed creation ends the search,
        // since another slot would not change the result.
        auto record = std::make_unique<DepthSurfaceRecord>();
        record->width = static_cast<std::uint32_t>(width);
        record->height = static_cast<std::uint32_t>(height);
        record->format = format;
        if (FAILED(rd.device->CreateDepthStencilSurface(record->width, record->height, format, D3DMULTISAMPLE_NONE,
                                                        &record->surface)))
            return -1;
        rd.depthSurfaces[slot] = std::move(record);
        return slot;
    }
    return -1;
}

void rdReleaseDepthSurface(int slot)
{
    if (slot < 0 || slot >= kMaxDepthSurfaces || !g_renderDevice.depthSurfaces[slot])
        return;
    // The record does not release its surface itself, so this comes before the reset.
    SafeRelease(g_renderDevice.depthSurfaces[slot]->surface);
    g_renderDevice.depthSurfaces[slot].reset();
}

void rdReleaseAllDepthSurfaces()
{
    for (int slot = 0; slot < kMaxDepthSurfaces; ++slot)
        rdReleaseDepthSurface(slot);
}
