/*
 * Describes the texture formats the renderer knows and finds out which of them the display adapter
 * accepts. A constant table gives the size and channel masks; the shifts and the support flag are
 * worked out from these and from the current adapter and display format. The table therefore has
 * to be built again when either of the two changes.
 */
#include "render/RenderDevicePixelFormats.h"

#include "platform/d3d8/Direct3D8.h"
#include "render/RenderDeviceState.h"
#include "render/RenderDeviceUtilities.h"

namespace {
// Entries are found by PixelFormatEntry, so the rows of kLayouts must stay in the order of that
// enumeration.
struct PixelFormatLayout {
    D3DFORMAT format;
    std::uint32_t bytes, red, green, blue, alpha;
};

// In table order; bump formats name L red, V green and U blue.
constexpr PixelFormatLayout kLayouts[kPixelFormatCount] = {
    {D3DFMT_V16U16, 4, 0, 0xFFFF0000, 0x0000FFFF, 0},
    {D3DFMT_V8U8, 2, 0, 0xFF00, 0x00FF, 0},
    {D3DFMT_X8L8V8U8, 4, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
    {D3DFMT_L6V5U5, 2, 0xFC00, 0x03E0, 0x001F, 0},
    {D3DFMT_A8R8G8B8, 4, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
    {D3DFMT_A4R4G4B4, 2, 0x0F00, 0x00F0, 0x000F, 0xF000},
    {D3DFMT_R8G8B8, 3, 0xFF0000, 0x00FF00, 0x0000FF, 0},
    {D3DFMT_X8R8G8B8, 4, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
    {D3DFMT_R5G6B5, 2, 0xF800, 0x07E0, 0x001F, 0},
    {D3DFMT_X1R5G5B5, 2, 0x7C00, 0x03E0, 0x001F, 0},
};
}

void rdiDescribePixelFormat(PixelFormat* out, D3DFORMAT format, std::uint32_t bytesPerPixel, std::uint32_t redMask,
                            std::uint32_t greenMask, std::uint32_t blueMask, std::uint32_t alphaMask)
{
    RenderDeviceState& rd = g_renderDevice;
    out->format = format;
    out->bytesPerPixel = bytesPerPixel;
    out->redMask = redMask;
    out->greenMask = greenMask;
    out->blueMask = blueMask;
    out->alphaMask = alphaMask;
    // A shift takes bit 7 to the top bit of the mask. For R5G6B5, red tops out at bit 15 (+8),
    // green at bit 10 (+3) and blue at bit 4 (-3).
    out->redShift = rdiChannelShift(redMask);
    out->greenShift = rdiChannelShift(greenMask);
    out->blueShift = rdiChannelShift(blueMask);
    out->alphaShift = rdiChannelShift(alphaMask);
    // Without a Direct3D object the format counts as unsupported. The usage of 0 asks about plain
    // textures only, so the flag says nothing about use as a render target.
    out->supported = rd.direct3d &&
        SUCCEEDED(rd.direct3d->CheckDeviceFormat(static_cast<UINT>(rd.adapterIndex), D3DDEVTYPE_HAL,
                                                 rd.displayFormat, 0, D3DRTYPE_TEXTURE, format));
}

void rdiBuildPixelFormats()
{
    for (int i = 0; i < kPixelFormatCount; ++i) {
        const PixelFormatLayout& l = kLayouts[i];
        rdiDescribePixelFormat(&g_renderDevice.pixelFormats[i], l.format, l.bytes, l.red, l.green, l.blue, l.alpha);
    }
}
