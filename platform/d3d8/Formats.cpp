#include "platform/d3d8/Formats.h"

#include <algorithm>
#include <bit>
#include <string>

namespace {
struct FormatRow {
    D3DFORMAT format;
    const char* name;
    FormatInfo info;
};

constexpr FormatInfo Colour(UINT bytes)
{
    return {bytes, false, 0, 0, true};
}
constexpr FormatInfo Block(UINT bytes)
{
    return {bytes, true, 0, 0, true};
}
constexpr FormatInfo Depth(UINT bytes, UINT depth, UINT stencil)
{
    return {bytes, false, depth, stencil, true};
}

constexpr FormatRow kFormats[] = {
    {D3DFMT_R8G8B8, "D3DFMT_R8G8B8", Colour(3)},
    {D3DFMT_A8R8G8B8, "D3DFMT_A8R8G8B8", Colour(4)},
    {D3DFMT_X8R8G8B8, "D3DFMT_X8R8G8B8", Colour(4)},
    {D3DFMT_R5G6B5, "D3DFMT_R5G6B5", Colour(2)},
    {D3DFMT_X1R5G5B5, "D3DFMT_X1R5G5B5", Colour(2)},
    {D3DFMT_A1R5G5B5, "D3DFMT_A1R5G5B5", Colour(2)},
    {D3DFMT_A4R4G4B4, "D3DFMT_A4R4G4B4", Colour(2)},
    {D3DFMT_R3G3B2, "D3DFMT_R3G3B2", Colour(1)},
    {D3DFMT_A8, "D3DFMT_A8", Colour(1)},
    {D3DFMT_A8R3G3B2, "D3DFMT_A8R3G3B2", Colour(2)},
    {D3DFMT_X4R4G4B4, "D3DFMT_X4R4G4B4", Colour(2)},
    {D3DFMT_A2B10G10R10, "D3DFMT_A2B10G10R10", Colour(4)},
    {D3DFMT_G16R16, "D3DFMT_G16R16", Colour(4)},
    {D3DFMT_A8P8, "D3DFMT_A8P8", Colour(2)},
    {D3DFMT_P8, "D3DFMT_P8", Colour(1)},
    {D3DFMT_L8, "D3DFMT_L8", Colour(1)},
    {D3DFMT_A8L8, "D3DFMT_A8L8", Colour(2)},
    {D3DFMT_A4L4, "D3DFMT_A4L4", Colour(1)},
    {D3DFMT_V8U8, "D3DFMT_V8U8", Colour(2)},
    {D3DFMT_L6V5U5, "D3DFMT_L6V5U5", Colour(2)},
    {D3DFMT_X8L8V8U8, "D3DFMT_X8L8V8U8", Colour(4)},
    {D3DFMT_Q8W8V8U8, "D3DFMT_Q8W8V8U8", Colour(4)},
    {D3DFMT_V16U16, "D3DFMT_V16U16", Colour(4)},
    {D3DFMT_W11V11U10, "D3DFMT_W11V11U10", Colour(4)},
    {D3DFMT_A2W10V10U10, "D3DFMT_A2W10V10U10", Colour(4)},
    {D3DFMT_DXT1, "D3DFMT_DXT1", Block(8)},
    {D3DFMT_DXT2, "D3DFMT_DXT2", Block(16)},
    {D3DFMT_DXT3, "D3DFMT_DXT3", Block(16)},
    {D3DFMT_DXT4, "D3DFMT_DXT4", Block(16)},
    {D3DFMT_DXT5, "D3DFMT_DXT5", Block(16)},
    {D3DFMT_D16_LOCKABLE, "D3DFMT_D16_LOCKABLE", Depth(2, 16, 0)},
    {D3DFMT_D32, "D3DFMT_D32", Depth(4, 32, 0)},
    {D3DFMT_D15S1, "D3DFMT_D15S1", Depth(2, 15, 1)},
    {D3DFMT_D24S8, "D3DFMT_D24S8", Depth(4, 24, 8)},
    {D3DFMT_D24X8, "D3DFMT_D24X8", Depth(4, 24, 0)},
    {D3DFMT_D24X4S4, "D3DFMT_D24X4S4", Depth(4, 24, 4)},
    {D3DFMT_D16, "D3DFMT_D16", Depth(2, 16, 0)},
    {D3DFMT_INDEX16, "D3DFMT_INDEX16", Colour(2)},
    {D3DFMT_INDEX32, "D3DFMT_INDEX32", Colour(4)},
    {D3DFMT_VERTEXDATA, "D3DFMT_VERTEXDATA", Colour(1)},
    {D3DFMT_UNKNOWN, "D3DFMT_UNKNOWN", {}},
};

const FormatRow* Find(D3DFORMAT format)
{
    for (const FormatRow& row : kFormats)
        if (row.format == format)
            return &row;
    return nullptr;
}
}

FormatInfo DescribeFormat(D3DFORMAT format)
{
    const FormatRow* row = Find(format);
    return row ? row->info : FormatInfo{};
}

bool IsDepthFormat(D3DFORMAT format)
{
    return DescribeFormat(format).depthBits != 0;
}

UINT FormatRowBytes(D3DFORMAT format, UINT width)
{
    FormatInfo info = DescribeFormat(format);
    if (info.blockCompressed)
        return (width + 3) / 4 * info.bytesPerPixel;
    return width * info.bytesPerPixel;
}

UINT FormatRows(D3DFORMAT format, UINT height)
{
    return DescribeFormat(format).blockCompressed ? (height + 3) / 4 : height;
}

UINT FvfVertexSize(DWORD fvf)
{
    static constexpr UINT kPositionBytes[8] = {0, 12, 16, 16, 20, 24, 28, 32};
    static constexpr UINT kSetBytes[4] = {8, 12, 16, 4};
    UINT size = kPositionBytes[(fvf & D3DFVF_POSITION_MASK) >> 1];
    if (fvf & D3DFVF_NORMAL)
        size += 12;
    if (fvf & D3DFVF_PSIZE)
        size += 4;
    if (fvf & D3DFVF_DIFFUSE)
        size += 4;
    if (fvf & D3DFVF_SPECULAR)
        size += 4;
    UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (UINT i = 0; i < sets && i < 8; ++i)
        size += kSetBytes[(fvf >> (16 + 2 * i)) & 3];
    return size;
}

std::string FormatName(D3DFORMAT format)
{
    const FormatRow* row = Find(format);
    return row ? row->name : std::to_string(static_cast<DWORD>(format));
}

namespace {
struct Channels {
    DWORD a, r, g, b; // masks
};

bool ChannelsOf(D3DFORMAT format, Channels& c)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
        c = {0xFF000000, 0xFF0000, 0xFF00, 0xFF};
        return true;
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R8G8B8:
        c = {0, 0xFF0000, 0xFF00, 0xFF};
        return true;
    case D3DFMT_R5G6B5:
        c = {0, 0xF800, 0x07E0, 0x001F};
        return true;
    case D3DFMT_X1R5G5B5:
        c = {0, 0x7C00, 0x03E0, 0x001F};
        return true;
    case D3DFMT_A1R5G5B5:
        c = {0x8000, 0x7C00, 0x03E0, 0x001F};
        return true;
    case D3DFMT_A4R4G4B4:
        c = {0xF000, 0x0F00, 0x00F0, 0x000F};
        return true;
    default:
        return false;
    }
}

int Shift(DWORD mask)
{
    return std::countr_zero(mask);
}

// An 8-bit value into a channel field: its top bits.
DWORD PackChannel(DWORD value8, DWORD mask)
{
    if (!mask)
        return 0;
    int bits = std::popcount(mask);
    return ((value8 >> (8 - bits)) << Shift(mask)) & mask;
}

// A channel field back to 8 bits, replicating its top bits into the low ones.
DWORD UnpackChannel(DWORD pixel, DWORD mask)
{
    if (!mask)
        return 0xFF;
    int bits = std::popcount(mask);
    DWORD v = (pixel & mask) >> Shift(mask);
    DWORD wide = v << (8 - bits);
    for (int filled = bits; filled < 8; filled += bits)
        wide |= wide >> bits;
    return wide & 0xFF;
}

void StoreBytes(DWORD value, UINT count, std::byte* pixel)
{
    for (UINT i = 0; i < count; ++i)
        pixel[i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
}

DWORD LoadBytes(const std::byte* pixel, UINT count)
{
    DWORD value = 0;
    for (UINT i = 0; i < count; ++i)
        value |= static_cast<DWORD>(pixel[i]) << (8 * i);
    return value;
}
}

bool PackColour(D3DFORMAT format, D3DCOLOR argb, std::byte* pixel)
{
    Channels c;
    if (!ChannelsOf(format, c))
        return false;
    DWORD value = PackChannel(argb >> 24, c.a) | PackChannel((argb >> 16) & 0xFF, c.r) |
        PackChannel((argb >> 8) & 0xFF, c.g) | PackChannel(argb & 0xFF, c.b);
    StoreBytes(value, DescribeFormat(format).bytesPerPixel, pixel);
    return true;
}

bool UnpackColour(D3DFORMAT format, const std::byte* pixel, D3DCOLOR& argb)
{
    Channels c;
    if (!ChannelsOf(format, c))
        return false;
    DWORD value = LoadBytes(pixel, DescribeFormat(format).bytesPerPixel);
    argb = (UnpackChannel(value, c.a) << 24) | (UnpackChannel(value, c.r) << 16) |
        (UnpackChannel(value, c.g) << 8) | UnpackChannel(value, c.b);
    return true;
}

bool PackDepthStencil(D3DFORMAT format, float z, DWORD stencil, std::byte* pixel)
{
    FormatInfo info = DescribeFormat(format);
    if (!info.depthBits)
        return false;
    z = std::clamp(z, 0.0f, 1.0f);
    DWORD depthMax = info.depthBits >= 32 ? 0xFFFFFFFFu : (1u << info.depthBits) - 1;
    DWORD depth = static_cast<DWORD>(static_cast<double>(z) * depthMax + 0.5);
    // Depth in the top bits, stencil in the lowest ones.
    DWORD value = info.depthBits >= 32 ? depth
                                       : (depth << (8 * info.bytesPerPixel - info.depthBits)) |
            (stencil & ((1u << info.stencilBits) - 1));
    StoreBytes(value, info.bytesPerPixel, pixel);
    return true;
}
