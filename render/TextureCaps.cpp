/*
 * Answers from the capability bits kept with the render device's adapter.
 */
#include "render/TextureCaps.h"

#include "render/RenderDeviceState.h"

bool HasCubeMipCaps()
{
    return (g_renderDevice.adapter.caps.TextureCaps & D3DPTEXTURECAPS_MIPCUBEMAP) != 0;
}
