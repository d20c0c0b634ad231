/*
 * Takes the device through a reset, either after it was lost or to change the display mode.
 * Direct3D refuses a reset while default-pool resources exist, so these are released first, while
 * their records stay in the tables. After the reset each one is made again from its record in the
 * same slot, and the viewport, cached states and transforms are set again. Slot numbers held by
 * callers thus stay valid, but the contents of the remade resources are gone.
 */
#include "render/RenderDeviceReset.h"

#include "platform/d3d8/CubeTexture.h"
#include "platform/d3d8/Device.h"
#include "platform/d3d8/IndexBuffer.h"
#include "platform/d3d8/Surface.h"
#include "platform/d3d8/VertexBuffer.h"
#include "platform/d3d8/Texture.h"
#include "platform/d3d8/VolumeTexture.h"
#include "platform/win32/Window.h"
#include "render/RenderDeviceBuffers.h"
#include "render/RenderDeviceFonts.h"
#include "render/RenderDeviceState.h"
#include "render/RenderDeviceStates.h"
#include "render/RenderDeviceTransforms.h"
#include "render/RenderDeviceViewport.h"
#include "render/RenderDeviceWindow.h"
#include "render/TextureCreation.h"

namespace {
// Dynamic textures and render targets are the ones RestoreTexture creates in the default pool;
// other textures are left alone by the reset.
bool HasDefaultPoolTexture(const TextureRecord& t)
{
    return t.dynamic || t.IsRenderTarget();
}

void ReleaseTextures()
{
    for (auto& t : g_renderDevice.textures)
        if (t && HasDefaultPoolTexture(*t)) {
            SafeRelease(t->volumeTexture);
            SafeRelease(t->cubeTexture);
            SafeRelease(t->texture);
        }
}

HRESULT RestoreTexture(TextureRecord& t)
{
    IDirect3DDevice8* device = g_renderDevice.device;
    const DWORD usage = rdiDefaultPoolUsage(t.IsRenderTarget(), t.dynamic);
    const D3DFORMAT format = t.pixelFormat.format;
    // Volume is tested before cube, and the last call handles the plain two-dimensional case.
    // Usage is worked out again from the record's flags.
    if (t.volume)
        return device->CreateVolumeTexture(t.width, t.height, t.depth, t.levelCount, usage, format, D3DPOOL_DEFAULT,
                                           &t.volumeTexture);
    // A cube face is square, so one edge length is enough and the height supplies it.
    if (t.IsCube())
        return device->CreateCubeTexture(t.height, t.levelCount, usage, format, D3DPOOL_DEFAULT, &t.cubeTexture);
    return device->CreateTexture(t.width, t.height, t.levelCount, usage, format, D3DPOOL_DEFAULT, &t.texture);
}

bool RestoreTextures()
{
    bool ok = true;
    // Restoring goes on after a failure: the call stands before "&& ok", so every texture gets its
    // try and the result still tells of any that failed.
    for (auto& t : g_renderDevice.textures)
        if (t && HasDefaultPoolTexture(*t))
            ok = SUCCEEDED(RestoreTexture(*t)) && ok;
    return ok;
}

void ReleaseDepthSurfaces()
{
    for (auto& d : g_renderDevice.depthSurfaces)
        if (d)
            SafeRelease(d->surface);
}

bool RestoreDepthSurfaces()
{
    bool ok = true;
    for (auto& d : g_renderDevice.depthSurfaces)
        if (d)
            ok = SUCCEEDED(g_renderDevice.device->CreateDepthStencilSurface(d->width, d->height, d->format,
                                                                           D3DMULTISAMPLE_NONE, &d->surface)) &&
                ok;
    return ok;
}

void ReleaseBuffers()
{
    for (auto& v : g_renderDevice.vertexBuffers)
        if (v)
            SafeRelease(v->buffer);
    for (auto& i : g_renderDevice.indexBuffers)
        if (i)
            SafeRelease(i->buffer);
}

bool RestoreBuffers()
{
    IDirect3DDevice8* device = g_renderDevice.device;
    bool ok = true;
    for (auto& v : g_renderDevice.vertexBuffers) {
        if (!v)
            continue;
        // The stored capacity is in bytes, so this serves both buffers with an FVF and those made
        // with an explicit stride.
        ok = SUCCEEDED(device->CreateVertexBuffer(v->capacity, rdiBufferUsage(v->dynamic), v->fvf, D3DPOOL_DEFAULT,
                                                  &v->buffer)) &&
            ok;
        // The new buffer holds none of the streamed data, so filling starts again at the
        // beginning.
        v->used = 0;
    }
    for (auto& i : g_renderDevice.indexBuffers) {
        if (!i)
            continue;
        ok = SUCCEEDED(device->CreateIndexBuffer(i->size, rdiBufferUsage(i->dynamic), D3DFMT_INDEX16,
                                                 D3DPOOL_DEFAULT, &i->buffer)) &&
            ok;
        i->used = 0;
    }
    return ok;
}
}

// Both getters add a reference, which is given back at once; the device itself keeps these
// surfaces alive. The pointers are no longer good after a reset, hence the new reading at the end
// of each restore. Current and previous target go back to the back buffer too.
void rdiReadBackBufferTarget()
{
    RenderDeviceState& rd = g_renderDevice;
    IDirect3DSurface8* color = nullptr;
    IDirect3DSurface8* depth = nullptr;
    rd.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &color);
    rd.device->GetDepthStencilSurface(&depth);
    if (color)
        color->Release();
    if (depth)
        depth->Release();
    rd.backBufferTarget = {color, depth};
    rd.currentTarget = rd.backBufferTarget;
    rd.previousTarget = rd.backBufferTarget;
}

void rdiReleaseDefaultPool()
{
    RenderDeviceState& rd = g_renderDevice;
    if (rd.releaseCallback)
        rd.releaseCallback();
    // A bound texture is still referenced by the device, so releasing it would not free it. All
    // stages are unbound before the textures go.
    if (rd.device)
        for (DWORD stage = 0; stage < kTextureStageCount; ++stage)
            rd.device->SetTexture(stage, nullptr);
    ReleaseTextures();
    ReleaseDepthSurfaces();
    ReleaseBuffers();
    rdiReleaseFontObjects();
}

bool rdiRestoreResources()
{
    RenderDeviceState& rd = g_renderDevice;
    if (rd.restoreCallback)
        rd.restoreCallback();
    // The height is 0 until a back buffer size has been recorded; until then the viewport and the
    // state caches are not replayed.
    if (rd.backBufferHeight != 0)
        rdSetViewport(-1, -1, -1, -1);
    bool ok = RestoreTextures();
    ok = RestoreDepthSurfaces() && ok;
    ok = RestoreBuffers() && ok;
    ok = rdiRestoreFonts() && ok;
    if (rd.backBufferHeight != 0)
        rdiReplayStateCaches();
    // A reset puts the device's transforms back to their defaults, so the saved matrices are sent
    // again.
    for (int slot : {kTransformWorld, kTransformView, kTransformProjection})
        rdSetTransform(slot, rd.transforms[slot]);
    rdiReadBackBufferTarget();
    return ok;
}

// False means either that the reset itself failed or that some resource could not be made again;
// in the second case the device is already reset.
bool rdResetDevice()
{
    rdiReleaseDefaultPool();
    if (FAILED(g_renderDevice.device->Reset(&g_renderDevice.presentParameters)))
        return false;
    return rdiRestoreResources();
}

void rdSwitchMode(int width, int height, int bitsPerPixel, int refreshRate, bool windowed)
{
    RenderDeviceState& rd = g_renderDevice;
    D3DPRESENT_PARAMETERS& p = rd.presentParameters;
    p.BackBufferWidth = static_cast<UINT>(width);
    p.BackBufferHeight = static_cast<UINT>(height);
    if (windowed) {
        p.FullScreen_RefreshRateInHz = 0;
        // A windowed back buffer has to suit the desktop's format, so the caller's depth is
        // replaced: 16 on an R5G6B5 desktop, otherwise 32. The refresh rate must be 0 in a window.
        bitsPerPixel = rd.adapter.desktop.Format == D3DFMT_R5G6B5 ? 16 : 32;
    } else {
        p.FullScreen_RefreshRateInHz = static_cast<UINT>(refreshRate);
    }
    p.Windowed = windowed ? TRUE : FALSE;
    if (bitsPerPixel == 16)
        p.BackBufferFormat = D3DFMT_R5G6B5;
    else
        p.BackBufferFormat = rd.alphaBackBuffer ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;

    rdResetDevice();

    // The size is recorded after the reset, so the restore inside it still saw the old height. The
    // viewport is therefore set here for the new size.
    rd.backBufferWidth = static_cast<std::uint32_t>(width);
    rd.backBufferHeight = static_cast<std::uint32_t>(height);
    rd.viewport = {0, 0, width, height};
    rd.previousViewport = rd.viewport;
    rdSetViewport(0, 0, width, height);
    if (windowed) {
        rdiCentreWindow(rd.window, rd.windowWidth, rd.windowHeight);
        ShowWindow(rd.window, SW_SHOW);
        // The cursor is confined to the window's outer rectangle, read after centring so that it
        // matches the final position.
        RECT outer;
        GetWindowRect(rd.window, &outer);
        ClipCursor(&outer);
    }
}
