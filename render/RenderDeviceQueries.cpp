/*
 * Answers questions about the device from values already stored in g_renderDevice, without calling
 * Direct3D. The limits come from the stored adapter capabilities, so they mean something only once
 * those have been filled in.
 */
#include "render/RenderDeviceQueries.h"

#include "render/RenderDeviceState.h"

int rdGetStencilBits()
{
    return g_renderDevice.stencilBits;
}

void rdGetMaxTextureSize(std::uint32_t* width, std::uint32_t* height)
{
    *width = g_renderDevice.adapter.caps.MaxTextureWidth;
    *height = g_renderDevice.adapter.caps.MaxTextureHeight;
}

std::uint32_t rdGetMaxSimultaneousTextures()
{
    return g_renderDevice.adapter.caps.MaxSimultaneousTextures;
}

std::uint32_t rdGetMaxVolumeExtent()
{
    return g_renderDevice.adapter.caps.MaxVolumeExtent;
}

// Gives 1 or 0, not the raw capability bit.
int rdHasCubeMaps()
{
    return (g_renderDevice.adapter.caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP) ? 1 : 0;
}

std::uint32_t rdGetBackBufferWidth()
{
    return g_renderDevice.backBufferWidth;
}

std::uint32_t rdGetBackBufferHeight()
{
    return g_renderDevice.backBufferHeight;
}
