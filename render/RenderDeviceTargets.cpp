/*
 * Points the device at a texture level or back at an earlier target, and keeps the current and
 * previous colour and depth pairs in g_renderDevice for the way back.
 */
#include "render/RenderDeviceTargets.h"

#include "platform/d3d8/CubeTexture.h"
#include "platform/d3d8/Device.h"
#include "platform/d3d8/Texture.h"
#include "render/RenderDeviceState.h"

namespace {
IDirect3DSurface8* LevelZero(TextureRecord& t, int cubeFace)
{
    IDirect3DSurface8* surface = nullptr;
    if (t.IsCube()) {
        if (t.cubeTexture && cubeFace >= 0 && cubeFace < 6)
            t.cubeTexture->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(cubeFace), 0, &surface);
    } else if (t.texture) {
        t.texture->GetSurfaceLevel(0, &surface);
    }
    return surface;
}
}

bool rdSetRenderTargetTexture(TextureHandle handle, int depthSurface, int cubeFace)
{
    RenderDeviceState& rd = g_renderDevice;
    if (handle < 0 || handle >= kMaxTextures || !rd.textures[handle] || depthSurface < 0 ||
        depthSurface >= kMaxDepthSurfaces || !rd.depthSurfaces[depthSurface] || !rd.device)
        return false;
    IDirect3DSurface8* surface = LevelZero(*rd.textures[handle], cubeFace);
    if (!surface)
        return false;
    IDirect3DSurface8* depth = rd.depthSurfaces[depthSurface]->surface;
    const HRESULT hr = rd.device->SetRenderTarget(surface, depth);
    // The surface getters added a reference; the device holds its own once the target is set, so
    // this one is given back on success and failure alike.
    surface->Release();
    if (FAILED(hr))
        return false;
    rd.previousTarget = rd.currentTarget;
    rd.currentTarget = {surface, depth};
    return true;
}

void rdRestoreRenderTarget(bool toBackBuffer)
{
    RenderDeviceState& rd = g_renderDevice;
    const RenderTargetPair target = toBackBuffer ? rd.backBufferTarget : rd.previousTarget;
    if (rd.device)
        rd.device->SetRenderTarget(target.color, target.depth);
    // previousTarget stays as it is, so a second call with false selects the same pair again.
    rd.currentTarget = target;
}
