/*
 * Turns image levels into 32-bit ARGB pixels, resizes them and writes them back in a chosen
 * format. The ARGB vector is the common form between the steps: decode a level, resample it if the
 * sizes differ, then encode it into the target's rows. Block-compressed formats go through the DXT
 * coder as a whole level, while the others are handled pixel by pixel.
 */
#include "platform/d3d8/d3dx/DdsPixels.h"

#include "platform/d3d8/DxtBlocks.h"
#include "platform/d3d8/Formats.h"

#include <algorithm>

namespace {
std::uint32_t Channel(std::uint32_t argb, int shift)
{
    return (argb >> shift) & 0xFF;
}

// The weights add up to 1000 and the 500 rounds to nearest, so white stays 255 and pure red gives
// (255 * 299 + 500) / 1000 = 76.
std::uint32_t Luminance(std::uint32_t argb)
{
    return (Channel(argb, 16) * 299 + Channel(argb, 8) * 587 + Channel(argb, 0) * 114 + 500) / 1000;
}
}

std::vector<std::uint32_t> DdsLevelToArgb(D3DFORMAT format, std::span<const std::byte> level, UINT width, UINT height)
{
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(width) * height);
    if (IsDxtFormat(format)) {
        DecodeDxt(format, level.data(), FormatRowBytes(format, width), width, height, argb.data());
        return argb;
    }
    const UINT bytes = DescribeFormat(format).bytesPerPixel;
    for (std::size_t i = 0; i < argb.size(); ++i) {
        const std::byte* pixel = level.data() + i * bytes;
        // L8 repeats its byte in three channels with full alpha, so 0x80 becomes 0xFF808080; A8
        // fills only the alpha and leaves the colour black.
        const auto v = static_cast<std::uint32_t>(pixel[0]);
        if (format == D3DFMT_L8)
            argb[i] = 0xFF000000u | v * 0x010101u;
        else if (format == D3DFMT_A8)
            argb[i] = v << 24;
        else
            UnpackColour(format, pixel, argb[i]);
    }
    return argb;
}

bool DdsArgbToLevel(D3DFORMAT format, const std::vector<std::uint32_t>& argb, UINT width, UINT height,
                    std::byte* bits, std::size_t pitch)
{
    if (IsDxtFormat(format)) {
        EncodeDxt(format, argb.data(), width, height, bits, pitch);
        return true;
    }
    const UINT bytes = DescribeFormat(format).bytesPerPixel;
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x) {
            const std::uint32_t p = argb[static_cast<std::size_t>(y) * width + x];
            std::byte* pixel = bits + y * pitch + static_cast<std::size_t>(x) * bytes;
            if (format == D3DFMT_L8)
                pixel[0] = static_cast<std::byte>(Luminance(p));
            else if (format == D3DFMT_A8)
                pixel[0] = static_cast<std::byte>(p >> 24);
            else if (!PackColour(format, p, pixel))
                return false;
        }
    return true;
}

std::vector<std::uint32_t> DdsResample(const std::vector<std::uint32_t>& argb, UINT width, UINT height,
                                       UINT newWidth, UINT newHeight)
{
    std::vector<std::uint32_t> out(static_cast<std::size_t>(newWidth) * newHeight);
    // Source range [first, end) for target index i. Shrinking 5 to 2 gives [0, 2) and [2, 5),
    // without gap or overlap. Growing 2 to 4 would leave some ranges empty, so the end is pushed
    // to first + 1 and source pixels repeat. The 64-bit product keeps large sides from
    // overflowing.
    auto span = [](UINT i, UINT from, UINT to) {
        const auto first = static_cast<UINT>(std::uint64_t{i} * from / to);
        const auto end = static_cast<UINT>(std::uint64_t{i + 1} * from / to);
        return std::pair{first, std::max(end, first + 1)};
    };
    for (UINT y = 0; y < newHeight; ++y) {
        const auto [top, bottom] = span(y, height, newHeight);
        for (UINT x = 0; x < newWidth; ++x) {
            const auto [left, right] = span(x, width, newWidth);
            std::uint64_t sum[4] = {};
            for (UINT sy = top; sy < bottom; ++sy)
                for (UINT sx = left; sx < right; ++sx)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += Channel(argb[static_cast<std::size_t>(sy) * width + sx], 8 * c);
            // At least 1, because neither range is empty. Alpha is averaged like a colour channel,
            // without weighting the colours by it, and the division rounds down: 255 and 0 give
            // 127.
            const std::uint64_t count = std::uint64_t{bottom - top} * (right - left);
            std::uint32_t p = 0;
            for (int c = 0; c < 4; ++c)
                p |= static_cast<std::uint32_t>(sum[c] / count) << (8 * c);
            out[static_cast<std::size_t>(y) * newWidth + x] = p;
        }
    }
    return out;
}
