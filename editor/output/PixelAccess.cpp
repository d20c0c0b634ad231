/*
 * Turns a point into a byte address and swaps between the callers' red, green, blue and the stored
 * blue, green, red.
 */
#include "editor/output/PixelAccess.h"

#include <cstddef>

namespace {

std::uint8_t* PixelAt(int x, int y, const TgaImageInfo& info)
{
    const std::size_t index = static_cast<std::size_t>(y) * info.width + static_cast<std::size_t>(x);
    return info.pixels + index * (info.pixelDepth / 8);
}

} // namespace

void PutPixel24(const std::uint8_t colour[3], int x, int y, const TgaImageInfo& info)
{
    std::uint8_t* pixel = PixelAt(x, y, info);
    pixel[0] = colour[2];
    pixel[1] = colour[1];
    pixel[2] = colour[0];
}

void GetPixel24(std::uint8_t colour[3], int x, int y, const TgaImageInfo& info)
{
    // Must come before PixelAt: with a width of 3, the point (-1, 1) would address pixel (2, 0).
    if (x < 0 || y < 0 || x >= info.width || y >= info.height) {
        colour[0] = colour[1] = colour[2] = 0;
        return;
    }
    // A fourth byte, in 32-bit images, is neither read here nor written by PutPixel24.
    const std::uint8_t* pixel = PixelAt(x, y, info);
    colour[0] = pixel[2];
    colour[1] = pixel[1];
    colour[2] = pixel[0];
}
