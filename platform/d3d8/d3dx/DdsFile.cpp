/*
 * Parses .dds data into a DdsImage that describes the file and points at its pixels. ReadDdsImage
 * checks the header field by field, has FormatOf identify the pixel format, then walks the faces
 * and levels to record where each surface lies. Surfaces are views into the input, so the caller's
 * data must stay alive as long as the image is used.
 */
#include "platform/d3d8/d3dx/DdsFile.h"

#include "platform/d3d8/Formats.h"
#include "platform/d3d8/Texture.h"

#include <algorithm>
#include <cstring>

namespace {
// Assembles the value byte by byte, low byte first, so neither alignment nor host byte order
// matters. There is no bounds check here: ReadDdsImage tests the header size before the first
// call.
DWORD U32(std::span<const std::byte> data, std::size_t offset)
{
    DWORD v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v |= static_cast<DWORD>(data[offset + i]) << (8 * i);
    return v;
}

// How a plain format is described in the pixel format: flags, bit count, masks.
struct PixelLayout {
    D3DFORMAT format;
    DWORD flags;
    DWORD bits;
    DWORD red, green, blue, alpha;
};

// The mask columns are red, green, blue, alpha. Formats with equal colour masks differ only in
// alpha, as A1R5G5B5 and X1R5G5B5 do.
constexpr PixelLayout kPlainLayouts[] = {
    {D3DFMT_A8R8G8B8, dds::kPixelRgb | dds::kPixelAlphaPixels, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {D3DFMT_X8R8G8B8, dds::kPixelRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {D3DFMT_R8G8B8, dds::kPixelRgb, 24, 0xFF0000, 0xFF00, 0xFF, 0},
    {D3DFMT_R5G6B5, dds::kPixelRgb, 16, 0xF800, 0x07E0, 0x001F, 0},
    {D3DFMT_A1R5G5B5, dds::kPixelRgb | dds::kPixelAlphaPixels, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {D3DFMT_X1R5G5B5, dds::kPixelRgb, 16, 0x7C00, 0x03E0, 0x001F, 0},
    {D3DFMT_A4R4G4B4, dds::kPixelRgb | dds::kPixelAlphaPixels, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
    {D3DFMT_L8, dds::kPixelLuminance, 8, 0xFF, 0, 0, 0},
    {D3DFMT_A8, dds::kPixelAlpha, 8, 0, 0, 0, 0xFF},
};

D3DFORMAT FormatOf(std::span<const std::byte> data)
{
    const std::size_t pf = dds::kPixelFormatOffset;
    // The pixel format block starts with its own size, which must be 32.
    if (U32(data, pf) != 32)
        return D3DFMT_UNKNOWN;
    const DWORD flags = U32(data, pf + 4);
    if (flags & dds::kPixelFourCC) {
        // The DXT values of D3DFORMAT are the four-character codes themselves, so a cast is
        // enough; other codes are refused.
        const auto fourCC = static_cast<D3DFORMAT>(U32(data, pf + 8));
        return fourCC == D3DFMT_DXT1 || fourCC == D3DFMT_DXT3 || fourCC == D3DFMT_DXT5 ? fourCC : D3DFMT_UNKNOWN;
    }
    const DWORD kinds = flags & (dds::kPixelRgb | dds::kPixelLuminance | dds::kPixelAlpha);
    // The alpha mask counts only when its flag is set. A 32-bit RGB file with a leftover mask of
    // 0xFF000000 but no flag therefore reads as X8R8G8B8. Alpha-only files are matched below on
    // the mask itself, as they need not set that flag.
    const DWORD alpha = flags & dds::kPixelAlphaPixels ? U32(data, pf + 28) : 0;
    for (const PixelLayout& l : kPlainLayouts)
        if ((l.flags & ~dds::kPixelAlphaPixels) == kinds && l.bits == U32(data, pf + 12) &&
            l.red == U32(data, pf + 16) && l.green == U32(data, pf + 20) && l.blue == U32(data, pf + 24) &&
            l.alpha == (kinds == dds::kPixelAlpha ? U32(data, pf + 28) : alpha))
            return l.format;
    return D3DFMT_UNKNOWN;
}
}

std::size_t DdsLevelBytes(D3DFORMAT format, UINT width, UINT height)
{
    // A 64x64 DXT1 level is 16 rows of 128 bytes, 2048 in all.
    return static_cast<std::size_t>(FormatRowBytes(format, width)) * FormatRows(format, height);
}

bool ReadDdsImage(std::span<const std::byte> data, DdsImage& image)
{
    // Reset first, so a refused file leaves an empty image rather than an earlier one.
    image = {};
    // The length is tested before anything is read. The 124 is the header's own size, which
    // excludes the four magic bytes.
    if (data.size() < dds::kHeaderBytes || std::memcmp(data.data(), "DDS ", 4) != 0 ||
        U32(data, dds::kSizeOffset) != 124)
        return false;
    const DWORD flags = U32(data, dds::kFlagsOffset);
    const DWORD caps2 = U32(data, dds::kCaps2Offset);
    const UINT width = U32(data, dds::kWidthOffset), height = U32(data, dds::kHeightOffset);
    if (width == 0 || height == 0 || width > dds::kMaxSide || height > dds::kMaxSide)
        return false;
    // A depth of 1 is still a flat image and passes; real volumes are refused.
    if ((caps2 & dds::kCaps2Volume) || ((flags & dds::kFlagDepth) && U32(data, dds::kDepthOffset) > 1))
        return false;
    const bool cube = caps2 & dds::kCaps2CubeMap;
    // Cube maps need all six faces and square sides, which lets the loop below assume six.
    if (cube && ((caps2 & dds::kCaps2AllFaces) != dds::kCaps2AllFaces || width != height))
        return false;
    // Either the flag or the capability bit announces a chain. A stored count of 0 is taken as 1.
    const bool mipmapped = (flags & dds::kFlagMipCount) || (U32(data, dds::kCapsOffset) & dds::kCapsMipMap);
    const UINT levels = mipmapped ? std::max<UINT>(1, U32(data, dds::kMipCountOffset)) : 1;
    // A chain cannot go past 1x1: an 8x8 image has at most 4 levels.
    if (levels > FullMipLevelCount(width, height))
        return false;
    const D3DFORMAT format = FormatOf(data);
    if (format == D3DFMT_UNKNOWN)
        return false;

    std::vector<std::span<const std::byte>> surfaces;
    std::size_t offset = dds::kHeaderBytes;
    // The file stores the whole chain of one face before the next face, so surfaces are indexed by
    // face * levels + level.
    for (UINT face = 0; face < (cube ? 6u : 1u); ++face)
        for (UINT level = 0; level < levels; ++level) {
            const std::size_t bytes = DdsLevelBytes(format, MipSize(width, level), MipSize(height, level));
            // Comparing with the bytes left avoids overflow in offset + bytes. The subtraction
            // cannot wrap, since offset starts within the data and grows only by sizes that passed
            // this test.
            if (bytes > data.size() - offset)
                return false;
            surfaces.push_back(data.subspan(offset, bytes));
            offset += bytes;
        }
    image = {format, width, height, levels, cube, std::move(surfaces)};
    return true;
}
