#pragma once
#include "render/PixelFormat.h"

#include <cstdint>

// An ARGB word (0xAARRGGBB) in a texture's pixel format: each channel moved
// from its ARGB position by the format's shift and cut by its mask. For the
// bump formats red goes to L, green to V and blue to U.
std::uint32_t rdiArgbToTexel(std::uint32_t argb, const PixelFormat& format);
// The same for a row of `count` ARGB words, written as 1, 2, 3 or 4 bytes per texel.
void rdiArgbRowToTexels(const std::uint32_t* argb, std::uint32_t count, const PixelFormat& format,
                        std::uint8_t* texels);

// 8-bit channel values of a texel: (texel AND mask) moved by the channel's shift.
struct TexelChannels {
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
    std::uint32_t alpha = 0;
};
TexelChannels rdiTexelToChannels(std::uint32_t texel, const PixelFormat& format);

// A texel of 1, 2, 3 (a 16-bit word, then bits 16 to 23) or 4 bytes, little-endian.
std::uint32_t rdiReadTexel(const std::uint8_t* bytes, std::uint32_t bytesPerPixel);
void rdiWriteTexel(std::uint8_t* bytes, std::uint32_t bytesPerPixel, std::uint32_t texel);
