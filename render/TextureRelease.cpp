/*
 * Takes textures out of the table and lowers the current totals, leaving the peaks as they are.
 */
#include "render/TextureRelease.h"

#include "platform/d3d8/CubeTexture.h"
#include "platform/d3d8/Device.h"
#include "platform/d3d8/VolumeTexture.h"
#include "render/RenderDeviceState.h"
#include "render/TextureSettings.h"

int rdReleaseTexture(TextureHandle handle)
{
    RenderDeviceState& rd = g_renderDevice;
    if (handle < 0 || handle >= kMaxTextures || !rd.textures[handle])
        return -1;
    // The device holds a reference to each bound texture, so unbinding comes first.
    if (rd.device)
        for (DWORD stage = 0; stage < kTextureStageCount; ++stage)
            rd.device->SetTexture(stage, nullptr);
    TextureRecord& t = *rd.textures[handle];
    SafeRelease(t.volumeTexture);
    SafeRelease(t.cubeTexture);
    SafeRelease(t.texture);
    g_textureStatistics.textures -= 1;
    // Has to precede the reset, which destroys the record t refers to.
    g_textureStatistics.bytes -= t.byteSize;
    rd.textures[handle].reset();
    return 0;
}

int rdReleaseAllTextures()
{
    int released = 0;
    // Empty slots return -1 and are not counted.
    for (TextureHandle handle = 0; handle < kMaxTextures; ++handle)
        if (rdReleaseTexture(handle) == 0)
            ++released;
    return released;
}
