/*
 * Builds the adapter that a recording backend reports when a test configures nothing. DefaultCaps
 * fills the capability record, and DefaultRecordingAdapter adds the identity, display modes and
 * format lists. The device reads these values when it checks calls, so a changed number here
 * changes which calls it accepts.
 */
#include "platform/d3d8/recording/RecordingConfig.h"

#include "platform/d3d8/FixedFunction.h"

#include <cstring>

namespace {
D3DCAPS8 DefaultCaps()
{
    D3DCAPS8 caps;
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    // What the OpenGL backend draws. No fog caps: fog is kept as state, not drawn.
    caps.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW |
        D3DPMISCCAPS_CULLCCW | D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_BLENDOP;
    caps.ZCmpCaps = 0xFF;       // NEVER to ALWAYS
    caps.AlphaCmpCaps = 0xFF;   // NEVER to ALWAYS
    caps.SrcBlendCaps = 0x1FFF; // ZERO to BOTHINVSRCALPHA
    caps.DestBlendCaps = 0x3FF; // ZERO to INVDESTCOLOR
    caps.StencilCaps = 0xFF;    // KEEP to DECR
    // Taken from the fixed-function code instead of a constant, so the reported operations follow
    // that code.
    caps.TextureOpCaps = FixedFunctionTextureOpCaps();
    // D3DPTEXTURECAPS_POW2 is left out, so CreateTexture accepts sizes such as 640 x 480. A test
    // that sets the bit gets them refused.
    caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
        D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_VOLUMEMAP | D3DPTEXTURECAPS_MIPMAP |
        D3DPTEXTURECAPS_MIPVOLUMEMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
    DWORD filters = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
        D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    caps.TextureFilterCaps = filters;
    caps.CubeTextureFilterCaps = filters;
    caps.VolumeTextureFilterCaps = filters;
    DWORD address = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
        D3DPTADDRESSCAPS_BORDER;
    caps.TextureAddressCaps = address;
    caps.VolumeTextureAddressCaps = address;
    // CreateTexture checks both limits, and cube edges are held to the width; volumes use
    // MaxVolumeExtent for all three sides.
    caps.MaxTextureWidth = 2048;
    caps.MaxTextureHeight = 2048;
    caps.MaxVolumeExtent = 256;
    caps.MaxTextureRepeat = 8192;
    caps.MaxTextureAspectRatio = 2048;
    caps.MaxAnisotropy = 1;
    caps.MaxVertexW = 1e10f;
    caps.MaxTextureBlendStages = 8;
    caps.MaxSimultaneousTextures = 8;
    caps.MaxActiveLights = 8;
    caps.MaxUserClipPlanes = 6;
    caps.MaxVertexBlendMatrices = 4;
    caps.MaxPointSize = 64.0f;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFF;
    // The device sizes its stream table from this once, when it is created.
    caps.MaxStreams = 16;
    caps.MaxStreamStride = 255;
    caps.VertexShaderVersion = 0xFFFE0101; // vs 1.1
    caps.MaxVertexShaderConst = 96;
    caps.PixelShaderVersion = 0xFFFF0104; // ps 1.4
    caps.MaxPixelShaderValue = 8.0f;
    return caps;
}
}

RecordingAdapter DefaultRecordingAdapter()
{
    RecordingAdapter a;
    std::strcpy(a.identifier.Driver, "recording.drv");
    std::strcpy(a.identifier.Description, "Recording adapter");
    a.identifier.VendorId = 0x1234;
    a.identifier.DeviceId = 0x0008;
    a.desktop = {1280, 1024, 60, D3DFMT_X8R8G8B8};
    // Two formats, four sizes and three rates give 24 modes, grouped by format, then size, then
    // rate. The first std::pair fixes the element type for the bare braces after it.
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5})
        for (auto [w, h] : {std::pair{640u, 480u}, {800u, 600u}, {1024u, 768u}, {1280u, 1024u}})
            for (UINT rate : {60u, 75u, 85u})
                a.modes.push_back({w, h, rate, format});
    a.caps = DefaultCaps();
    a.textureFormats = {D3DFMT_V16U16,   D3DFMT_V8U8,     D3DFMT_X8L8V8U8, D3DFMT_L6V5U5,  D3DFMT_A8R8G8B8,
                        D3DFMT_A4R4G4B4, D3DFMT_R8G8B8,   D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,  D3DFMT_X1R5G5B5,
                        D3DFMT_A1R5G5B5, D3DFMT_L8,       D3DFMT_A8,       D3DFMT_DXT1,    D3DFMT_DXT3,
                        D3DFMT_DXT5};
    a.renderTargetFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
    // D3DFMT_D16_LOCKABLE is not listed, so CreateDepthStencilSurface refuses it until a test adds
    // it.
    a.depthFormats = {D3DFMT_D16, D3DFMT_D15S1, D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D24X4S4};
    a.multiSampleTypes = {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_4_SAMPLES};
    return a;
}
