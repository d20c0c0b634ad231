/*
 * Describes Direct3D 8's pixel formats and vertex codes and converts single pixels. One constant
 * table gives a format's name, size and depth and stencil bits; the size functions and FormatName
 * reach it through Find. Colour conversion also needs channel masks, which exist for fewer
 * formats, so a format can be described and still make PackColour and UnpackColour return false.
 * Pixels are stored lowest byte first.
 */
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
// The byte count is that of a whole 4 x 4 block, although it lands in bytesPerPixel;
// FormatRowBytes relies on this.
constexpr FormatInfo Block(UINT bytes)
{
    return {bytes, true, 0, 0, true};
}
constexpr FormatInfo Depth(UINT bytes, UINT depth, UINT stencil)
{
    return {bytes, false, depth, stencil, true};
}

// D3DFMT_UNKNOWN is listed for its name; its empty description is the one DescribeFormat also
// gives for a format not in the table.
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

// Searches from the top and returns null for an unlisted format. The pointer leads into the
// constant table and stays valid.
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
    // Rounds up to whole blocks: a DXT1 row 5 pixels wide takes (5 + 3) / 4 = 2 blocks, 16 bytes.
    if (info.blockCompressed)
        return (width + 3) / 4 * info.bytesPerPixel;
    return width * info.bytesPerPixel;
}

UINT FormatRows(D3DFORMAT format, UINT height)
{
    return DescribeFormat(format).blockCompressed ? (height + 3) / 4 : height;
}

// Adds up the parts that the code names. The position field starts at bit 1, so shifting it right
// by one gives the table index. A transformed position with diffuse colour and one two-component
// set takes 16 + 4 + 8 = 28 bytes.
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
    // Each set has a two-bit size code from bit 16 on, with code 0 meaning two floats. Sets beyond
    // the eighth add nothing.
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
// One contiguous bit field of a pixel. A mask of 0 says that the format has no such channel.
struct Channel {
    DWORD mask;
    int shift, bits;
};
struct Channels {
    Channel a, r, g, b;
};

// Derives position and width from the mask: 0x07E0 gives shift 5 and 6 bits. For a mask of 0
// std::countr_zero would return 32, too far to shift a DWORD, so 0 is used.
constexpr Channel Field(DWORD mask)
{
    return {mask, mask ? std::countr_zero(mask) : 0, std::popcount(mask)};
}

constexpr Channels Masks(DWORD a, DWORD r, DWORD g, DWORD b)
{
    return {Field(a), Field(r), Field(g), Field(b)};
}

// Returns null for a format without colour conversion. R8G8B8 can share the masks of X8R8G8B8
// because its three bytes are the low three of that word.
const Channels* ChannelsOf(D3DFORMAT format)
{
    static constexpr Channels kArgb8 = Masks(0xFF000000, 0xFF0000, 0xFF00, 0xFF);
    static constexpr Channels kRgb8 = Masks(0, 0xFF0000, 0xFF00, 0xFF);
    static constexpr Channels kR5G6B5 = Masks(0, 0xF800, 0x07E0, 0x001F);
    static constexpr Channels kX1R5G5B5 = Masks(0, 0x7C00, 0x03E0, 0x001F);
    static constexpr Channels kA1R5G5B5 = Masks(0x8000, 0x7C00, 0x03E0, 0x001F);
    static constexpr Channels kA4R4G4B4 = Masks(0xF000, 0x0F00, 0x00F0, 0x000F);
    switch (format) {
    case D3DFMT_A8R8G8B8:
        return &kArgb8;
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R8G8B8:
        return &kRgb8;
    case D3DFMT_R5G6B5:
        return &kR5G6B5;
    case D3DFMT_X1R5G5B5:
        return &kX1R5G5B5;
    case D3DFMT_A1R5G5B5:
        return &kA1R5G5B5;
    case D3DFMT_A4R4G4B4:
        return &kA4R4G4B4;
    default:
        return nullptr;
    }
}

// An 8-bit value into a channel field: its top bits.
DWORD PackChannel(DWORD value8, const Channel& c)
{
    if (!c.mask)
        return 0;
    // Cuts off the low bits without rounding: 200 in a five-bit field becomes 200 >> 3 = 25.
    // Fields may be at most 8 bits wide.
    return ((value8 >> (8 - c.bits)) << c.shift) & c.mask;
}

// A channel field back to 8 bits, replicating its top bits into the low ones.
DWORD UnpackChannel(DWORD pixel, const Channel& c)
{
    // A missing alpha channel reads as opaque.
    if (!c.mask)
        return 0xFF;
    // Five-bit 25 is first moved up to 200, then 200 >> 5 = 6 fills the gap, giving 206. Narrow
    // fields need more rounds: a single set bit spreads step by step to 255.
    DWORD v = (pixel & c.mask) >> c.shift;
    DWORD wide = v << (8 - c.bits);
    for (int filled = c.bits; filled < 8; filled += c.bits)
        wide |= wide >> c.bits;
    return wide & 0xFF;
}

// Writing byte by byte fixes the order on any host and also serves three-byte pixels.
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

// The 32-bit formats, which every frame's read-back and present go through,
// take the word as it is.
bool PackColour(D3DFORMAT format, D3DCOLOR argb, std::byte* pixel)
{
    if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) {
        // The unused byte of X8R8G8B8 is written as 0; UnpackColour ignores what it holds and
        // reports 255.
        StoreBytes(format == D3DFMT_A8R8G8B8 ? argb : argb & 0x00FFFFFF, 4, pixel);
        return true;
    }
    const Channels* c = ChannelsOf(format);
    // On failure the pixel has not been touched.
    if (!c)
        return false;
    DWORD value = PackChannel(argb >> 24, c->a) | PackChannel((argb >> 16) & 0xFF, c->r) |
        PackChannel((argb >> 8) & 0xFF, c->g) | PackChannel(argb & 0xFF, c->b);
    StoreBytes(value, DescribeFormat(format).bytesPerPixel, pixel);
    return true;
}

bool UnpackColour(D3DFORMAT format, const std::byte* pixel, D3DCOLOR& argb)
{
    if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) {
        const DWORD value = LoadBytes(pixel, 4);
        argb = format == D3DFMT_A8R8G8B8 ? value : value | 0xFF000000;
        return true;
    }
    const Channels* c = ChannelsOf(format);
    if (!c)
        return false;
    // The size from the format table limits the read to the pixel's own 2 or 3 bytes.
    DWORD value = LoadBytes(pixel, DescribeFormat(format).bytesPerPixel);
    argb = (UnpackChannel(value, c->a) << 24) | (UnpackChannel(value, c->r) << 16) |
        (UnpackChannel(value, c->g) << 8) | UnpackChannel(value, c->b);
    return true;
}

// Writes one depth and stencil pixel, or returns false for a format without depth bits. Stencil is
// cut to the format's width. In D24X4S4 depth is shifted up by 32 - 24 = 8, stencil takes the low
// 4 bits, and the 4 between them stay 0.
bool PackDepthStencil(D3DFORMAT format, float z, DWORD stencil, std::byte* pixel)
{
    FormatInfo info = DescribeFormat(format);
    if (!info.depthBits)
        return false;
    z = std::clamp(z, 0.0f, 1.0f);
    // Shifting a 32-bit one by 32 is undefined, so that depth size has its own branch here and
    // below.
    DWORD depthMax = info.depthBits >= 32 ? 0xFFFFFFFFu : (1u << info.depthBits) - 1;
    // Needs double: as a float, 0xFFFFFFFF would round up to 2^32 and no longer fit a DWORD.
    // Adding 0.5 rounds to nearest, so 0.5 at 16 bits gives 32768.
    DWORD depth = static_cast<DWORD>(static_cast<double>(z) * depthMax + 0.5);
    // Depth in the top bits, stencil in the lowest ones.
    DWORD value = info.depthBits >= 32 ? depth
                                       : (depth << (8 * info.bytesPerPixel - info.depthBits)) |
            (stencil & ((1u << info.stencilBits) - 1));
    StoreBytes(value, info.bytesPerPixel, pixel);
    return true;
}
