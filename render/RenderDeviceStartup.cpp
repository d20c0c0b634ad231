/*
 * Finds the display adapters, picks a mode, creates the device and takes it all down again, with
 * g_renderDevice as the shared state. rdInitialize must run first, because it creates the Direct3D
 * object and fills the adapter table that mode lookup and rdSetMode read. The option setters only
 * store values, which take effect when a mode is next set. rdSetMode settles mode and formats,
 * swaps the old device for a new one, restores the resources and records the creation values.
 * rdShutdown releases resources, device and Direct3D object in that order.
 */
#include "render/RenderDeviceStartup.h"

#include "foundation/LogChannels.h"
#include "platform/d3d8/Device.h"
#include "platform/d3d8/Direct3D8.h"
#include "platform/win32/Window.h"
#include "render/RenderDeviceBuffers.h"
#include "render/RenderDeviceDepthSurfaces.h"
#include "render/RenderDeviceFonts.h"
#include "render/RenderDevicePixelFormats.h"
#include "render/RenderDeviceReset.h"
#include "render/RenderDeviceStates.h"
#include "render/RenderDeviceTransforms.h"
#include "render/RenderDeviceViewport.h"
#include "render/RenderDeviceWindow.h"
#include "render/TextureRelease.h"
#include "render/TextureSettings.h"

namespace {
struct DepthFormat {
    D3DFORMAT format;
    int depthBits;
    int stencilBits;
};

constexpr DepthFormat kDepthFormats[] = {
    {D3DFMT_D16, 16, 0},   {D3DFMT_D15S1, 15, 1}, {D3DFMT_D32, 32, 0},
    {D3DFMT_D24S8, 24, 8}, {D3DFMT_D24X8, 24, 0}, {D3DFMT_D24X4S4, 24, 4},
};

// Refresh rates tried for a full-screen mode after the one asked for.
constexpr int kRefreshFallbacks[] = {100, 85, 75, 60, 0};

AdapterRecord ReadAdapter(IDirect3D8* d3d, UINT index)
{
    AdapterRecord a;
    // An adapter without hardware support still gets a record, which keeps positions in the table
    // equal to Direct3D adapter numbers.
    a.hasHal = SUCCEEDED(d3d->GetDeviceCaps(index, D3DDEVTYPE_HAL, &a.caps)) ? 1 : 0;
    a.monitor = d3d->GetAdapterMonitor(index);
    d3d->GetAdapterIdentifier(index, 0, &a.identifier);
    d3d->GetAdapterDisplayMode(index, &a.desktop);
    a.modes.resize(d3d->GetAdapterModeCount(index));
    for (UINT mode = 0; mode < a.modes.size(); ++mode)
        d3d->EnumAdapterModes(index, mode, &a.modes[mode]);
    return a;
}

// Only the refresh rate is relaxed, never the size or colour depth. Asked for 120 Hz where the
// list has just 85 and 60, it tries 120, 100 and 85 and keeps the last; the result is -1 if the
// fallbacks run out too.
int FindFullScreenMode(int width, int height, int bitsPerPixel, int refreshRate)
{
    int index = rdGetModeIndex(width, height, bitsPerPixel, refreshRate);
    for (int rate : kRefreshFallbacks)
        if (index < 0)
            index = rdGetModeIndex(width, height, bitsPerPixel, rate);
    return index;
}

void SetStartValues()
{
    RenderDeviceState& rd = g_renderDevice;
    // Clearing the valid bits first makes the state calls below reach the device; otherwise a
    // value equal to the cached one would be skipped.
    rdiInvalidateStateCaches();
    for (auto& t : rd.textures)
        t.reset();
    for (auto& d : rd.depthSurfaces)
        d.reset();
    for (auto& v : rd.vertexBuffers)
        v.reset();
    for (auto& i : rd.indexBuffers)
        i.reset();
    rd.fonts.fill({});
    rd.firstCreation = 0;
    rdiResetTextureSettings();
    rd.statistics = {};
    rd.active = 1;
    rdSetLighting(0);
    rdSetColorVertex(0);
    rdSetZEnable(1);
    rdSetZWriteEnable(1);
    rd.clearColor = 0xFFFFFFFF;
    rd.clearTarget = 0;
}
}

bool rdInitialize()
{
    RenderDeviceState& rd = g_renderDevice;
    rd.direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!rd.direct3d)
        return false;
    rd.adapterCount = static_cast<int>(rd.direct3d->GetAdapterCount());
    rd.adapters.clear();
    bool anyHal = false;
    for (int i = 0; i < rd.adapterCount; ++i) {
        rd.adapters.push_back(ReadAdapter(rd.direct3d, static_cast<UINT>(i)));
        anyHal = anyHal || rd.adapters.back().hasHal;
    }
    // Without any hardware adapter the start is undone, so this failure leaves neither table
    // entries nor a Direct3D object.
    if (!anyHal) {
        rd.adapters.clear();
        rd.adapterCount = 0;
        SafeRelease(rd.direct3d);
        return false;
    }
    rd.adapter = rd.adapters[0];
    rd.device = nullptr;
    rd.adapterIndex = 0;
    return true;
}

// Copies the record and index only; a running device stays on its adapter until rdSetMode creates
// another.
bool rdSelectAdapter(int index)
{
    RenderDeviceState& rd = g_renderDevice;
    if (index < 0 || index >= rd.adapterCount)
        return false;
    rd.adapter = rd.adapters[static_cast<std::size_t>(index)];
    rd.adapterIndex = index;
    return true;
}

// The result is a position in the current adapter's copy of the mode list, so it loses its meaning
// once rdSelectAdapter picks another adapter.
int rdGetModeIndex(int width, int height, int bitsPerPixel, int refreshRate)
{
    const D3DFORMAT format = bitsPerPixel == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
    const std::vector<D3DDISPLAYMODE>& modes = g_renderDevice.adapter.modes;
    for (std::size_t i = 0; i < modes.size(); ++i) {
        const D3DDISPLAYMODE& m = modes[i];
        if (static_cast<int>(m.Width) == width && static_cast<int>(m.Height) == height &&
            static_cast<int>(m.RefreshRate) == refreshRate && m.Format == format)
            return static_cast<int>(i);
    }
    return -1;
}

// Both counts must match: 24 and 8 give D3DFMT_D24S8, while 16 and 8 match no row. There is no
// fallback to a nearby format.
D3DFORMAT rdiGetZBufferFormat(int depthBits, int stencilBits)
{
    for (const DepthFormat& d : kDepthFormats)
        if (d.depthBits == depthBits && d.stencilBits == stencilBits)
            return d.format;
    return D3DFMT_UNKNOWN;
}

// The checks on mode and formats come before the release, so a request they refuse leaves the
// current device in place. A failure in CreateDevice comes after it and leaves no device.
bool rdSetMode(HWND window, int width, int height, int bitsPerPixel, int refreshRate, int depthBits,
               int stencilBits, bool windowed, DWORD vertexProcessing)
{
    RenderDeviceState& rd = g_renderDevice;
    const UINT adapter = static_cast<UINT>(rd.adapterIndex);

    D3DDISPLAYMODE mode;
    if (!windowed) {
        const int index = FindFullScreenMode(width, height, bitsPerPixel, refreshRate);
        if (index < 0) {
            LogError("rdGetModeIndex failed (%dx%d %dbpp)", width, height, bitsPerPixel);
            return false;
        }
        mode = rd.adapter.modes[static_cast<std::size_t>(index)];
    }

    const D3DFORMAT depthFormat = rdiGetZBufferFormat(depthBits, stencilBits);
    if (depthFormat == D3DFMT_UNKNOWN) {
        LogError("rdiGetZBufferFormat failed");
        return false;
    }

    D3DFORMAT displayFormat;
    D3DFORMAT backBufferFormat;
    if (!windowed) {
        displayFormat = mode.Format;
        // Alpha can exist only in the back buffer, so the display format stays X8R8G8B8 when
        // alphaBackBuffer turns the back buffer into A8R8G8B8. A 16-bit mode ignores the option.
        backBufferFormat = displayFormat == D3DFMT_X8R8G8B8 && rd.alphaBackBuffer ? D3DFMT_A8R8G8B8 : displayFormat;
    } else if (rd.adapter.desktop.Format == D3DFMT_R5G6B5) {
        displayFormat = D3DFMT_R5G6B5;
        backBufferFormat = D3DFMT_R5G6B5;
    } else {
        displayFormat = D3DFMT_X8R8G8B8;
        backBufferFormat = rd.alphaBackBuffer ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    }

    if (FAILED(rd.direct3d->CheckDeviceType(adapter, D3DDEVTYPE_HAL, displayFormat, backBufferFormat,
                                            windowed ? TRUE : FALSE))) {
        if (!windowed)
            LogError("CheckDeviceType failed");
        return false;
    }
    if (FAILED(rd.direct3d->CheckDepthStencilMatch(adapter, D3DDEVTYPE_HAL, displayFormat, backBufferFormat,
                                                   depthFormat))) {
        if (!windowed)
            LogError("CheckDepthStencilMatch failed");
        return false;
    }

    D3DPRESENT_PARAMETERS p;
    p.BackBufferFormat = backBufferFormat;
    p.BackBufferCount = 1;
    p.hDeviceWindow = window;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = depthFormat;
    p.Flags = 0;
    if (!windowed) {
        p.BackBufferWidth = mode.Width;
        p.BackBufferHeight = mode.Height;
        p.FullScreen_RefreshRateInHz = mode.RefreshRate;
        // Full screen runs without multisampling, whatever rdSetMultiSampleType stored.
        p.MultiSampleType = D3DMULTISAMPLE_NONE;
        p.SwapEffect = static_cast<D3DSWAPEFFECT>(rd.swapEffect);
        p.Windowed = FALSE;
        p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    } else {
        p.BackBufferWidth = static_cast<UINT>(width);
        p.BackBufferHeight = static_cast<UINT>(height);
        p.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(rd.multiSampleType);
        // Direct3D 8 allows multisampling only with the discard swap effect, so the stored effect
        // gives way to it.
        p.SwapEffect = rd.multiSampleType != 0 ? D3DSWAPEFFECT_DISCARD : static_cast<D3DSWAPEFFECT>(rd.swapEffect);
        p.Windowed = TRUE;
        // Direct3D 8 requires a zero refresh rate and the default interval for windowed
        // presentation.
        p.FullScreen_RefreshRateInHz = 0;
        p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    }

    rdiReleaseDefaultPool();
    SafeRelease(rd.device);

    if (!windowed)
        SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE));

    // D3DCREATE_FPU_PRESERVE keeps Direct3D from switching the calling thread's x87 unit to single
    // precision. It is added just for this call, so rd.vertexProcessing keeps the caller's flags.
    const HRESULT hr = rd.direct3d->CreateDevice(adapter, D3DDEVTYPE_HAL, window,
                                                 vertexProcessing | D3DCREATE_FPU_PRESERVE, &p, &rd.device);
    if (FAILED(hr)) {
        rd.device = nullptr;
        if (!windowed)
            LogError("CreateDevice error code = %d", hr);
        return false;
    }

    // The restore needs the new device; it reads the creation values of the
    // previous one, which are replaced below.
    if (!windowed) {
        ShowWindow(window, SW_SHOWDEFAULT);
        UpdateWindow(window);
        rdiRestoreResources();
    } else {
        rdiRestoreResources();
        ShowWindow(window, SW_SHOWDEFAULT);
        UpdateWindow(window);
    }

    rd.displayFormat = displayFormat;
    rdiBuildPixelFormats();
    rdiReadBackBufferTarget();

    rd.stencilBits = stencilBits;
    rd.depthBits = depthBits;
    rd.backBufferWidth = p.BackBufferWidth;
    rd.backBufferHeight = p.BackBufferHeight;
    rd.windowed = windowed ? 1 : 0;
    rd.vertexProcessing = vertexProcessing;
    rd.window = window;
    rd.presentParameters = p;
    rd.viewport = {0, 0, static_cast<int>(p.BackBufferWidth), static_cast<int>(p.BackBufferHeight)};
    rd.previousViewport = rd.viewport;

    // The first device starts from empty tables and default states; a later one keeps them and
    // gets the world, view and projection matrices from the shadow table.
    if (rd.firstCreation) {
        SetStartValues();
    } else {
        for (int slot : {kTransformWorld, kTransformView, kTransformProjection})
            rdSetTransform(slot, rd.transforms[slot]);
    }

    RECT outer;
    GetWindowRect(window, &outer);
    rd.windowWidth = outer.right - outer.left;
    rd.windowHeight = outer.bottom - outer.top;
    if (windowed) {
        ShowWindow(window, SW_SHOW);
        rdiCentreWindow(window, rd.windowWidth, rd.windowHeight);
        ShowWindow(window, SW_SHOW);
    }

    rdSetViewport(-1, -1, -1, -1);
    // Clearing stencil fails on a depth format without stencil bits, so the flag is added only
    // when there are some.
    const DWORD clearFlags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | (stencilBits ? DWORD{D3DCLEAR_STENCIL} : 0);
    rd.device->Clear(0, nullptr, clearFlags, rd.clearColor, 1.0f, 0);
    return true;
}

void rdShutdown()
{
    RenderDeviceState& rd = g_renderDevice;
    // Direct3D holds a reference to each bound texture, so the stages are emptied before the
    // textures are released. The check allows a shutdown when no device was created.
    if (rd.device)
        for (DWORD stage = 0; stage < kTextureStageCount; ++stage)
            rd.device->SetTexture(stage, nullptr);
    rdReleaseAllTextures();
    rdReleaseAllDepthSurfaces();
    rdReleaseAllVertexBuffers();
    rdReleaseAllIndexBuffers();
    rdReleaseAllFonts();
    for (AdapterRecord& a : rd.adapters)
        a.modes.clear();
    rd.adapter.modes.clear();
    SafeRelease(rd.device);
    SafeRelease(rd.direct3d);
}

void rdSetSwapEffect(DWORD value)
{
    g_renderDevice.swapEffect = value;
}

void rdSetAlphaBackBuffer(bool flag)
{
    g_renderDevice.alphaBackBuffer = flag ? 1 : 0;
}

void rdSetMultiSampleType(DWORD type)
{
    g_renderDevice.multiSampleType = type;
}

// Both callbacks have the same type, so swapped arguments would still compile: restore comes first
// here. Each call replaces both.
void rdSetDeviceCallbacks(DeviceCallback restore, DeviceCallback release)
{
    g_renderDevice.restoreCallback = restore;
    g_renderDevice.releaseCallback = release;
}
