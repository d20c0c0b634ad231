/*
 * Widens decoded TGA pixels to 32-bit words and rearranges the result for the texture loaders. An
 * image passes through rdiTgaToArgb first; cube strips are then restacked, and images that do not
 * divide evenly are cropped. These functions return new vectors and check no sizes against the
 * vector given, so callers must pass the dimensions it was built with. rdiFitShift only does
 * arithmetic: its shift decides the size to which the loader crops.
 */
#include "render/TextureImages.h"

#include <algorithm>

namespace {

std::uint32_t Expand5(std::uint32_t value)
{
    // Copying the top three bits into the low ones maps 31 to 248 | 7 = 255; the shift alone would
    // leave full white at 248.
    return (value << 3) | (value >> 2);
}

std::uint32_t Argb16(const std::uint8_t* p, bool alphaBit)
{
    std::uint32_t word = p[0] | static_cast<std::uint32_t>(p[1]) << 8;
    std::uint32_t alpha = !alphaBit || (word & 0x8000) ? 0xFF : 0;
    return alpha << 24 | Expand5((word >> 10) & 0x1F) << 16 | Expand5((word >> 5) & 0x1F) << 8 |
           Expand5(word & 0x1F);
}

std::uint32_t Argb24(const std::uint8_t* p)
{
    return 0xFF000000u | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

std::uint32_t Argb32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

} // namespace

std::vector<std::uint32_t> rdiTgaToArgb(const TgaImageInfo& info)
{
    const std::uint32_t bytes = info.pixelDepth / 8u;
    if (!info.pixels || (info.pixelDepth != 16 && info.pixelDepth != 24 && info.pixelDepth != 32))
        return {};
    std::vector<std::uint32_t> image(static_cast<std::size_t>(info.width) * info.height);
    const std::uint8_t* p = info.pixels;
    for (std::uint32_t& pixel : image) {
        // The depth check above leaves only 2, 3 or 4 bytes here.
        pixel = bytes == 2 ? Argb16(p, info.alphaBits != 0) : bytes == 3 ? Argb24(p) : Argb32(p);
        p += bytes;
    }
    return image;
}

std::vector<std::uint32_t> rdiStripToColumn(const std::vector<std::uint32_t>& strip, std::uint32_t edge)
{
    std::vector<std::uint32_t> column(strip.size());
    const std::size_t stripWidth = static_cast<std::size_t>(edge) * kCubeFaces;
    for (std::uint32_t face = 0; face < kCubeFaces; ++face)
        for (std::uint32_t y = 0; y < edge; ++y) {
            // With edge 4, row 1 of face 2 moves from pixel 1 * 24 + 8 = 32 to pixel (8 + 1) * 4 =
            // 36.
            auto from = strip.begin() + static_cast<std::ptrdiff_t>(y * stripWidth + face * edge);
            std::copy(from, from + edge, column.begin() + static_cast<std::ptrdiff_t>((face * edge + y) * edge));
        }
    return column;
}

std::vector<std::uint32_t> rdiCropFaces(const std::vector<std::uint32_t>& image, std::uint32_t sourceWidth,
                                        std::uint32_t sourceHeight, std::uint32_t width, std::uint32_t height,
                                        std::uint32_t faces)
{
    std::vector<std::uint32_t> cropped(static_cast<std::size_t>(width) * height * faces);
    auto to = cropped.begin();
    for (std::uint32_t row = 0; row < height * faces; ++row) {
        const std::size_t sourceRow = static_cast<std::size_t>(row / height) * sourceHeight + row % height;
        auto from = image.begin() + static_cast<std::ptrdiff_t>(sourceRow * sourceWidth);
        to = std::copy(from, from + width, to);
    }
    return cropped;
}

std::int32_t rdiFitShift(std::uint32_t width, std::uint32_t height, std::uint32_t maxWidth, std::uint32_t maxHeight)
{
    std::int32_t shift = 0;
    // The bound of 31 keeps the shift defined for 32-bit values and ends the loop even for a
    // maximum of 0. 1024 x 512 within 256 x 256 gives 2.
    while (shift < 31 && ((width >> shift) > maxWidth || (height >> shift) > maxHeight))
        ++shift;
    return shift;
}
