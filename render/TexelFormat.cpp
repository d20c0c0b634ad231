#include "render/TexelFormat.h"

namespace {

std::uint32_t Move(std::uint32_t value, std::int32_t shift)
{
    return shift >= 0 ? value << shift : value >> -shift;
}

std::uint32_t Unmove(std::uint32_t value, std::int32_t shift)
{
    return shift >= 0 ? value >> shift : value << -shift;
}

} // namespace

// Each channel byte is taken on its own, so that a field wider than 8 bits
// (V16U16) gets zeros below the value and not the neighbouring channel.
std::uint32_t rdiArgbToTexel(std::uint32_t argb, const PixelFormat& f)
{
    auto channel = [argb](int position) { return (argb >> position) & 0xFF; };
    return (Move(channel(16), f.redShift) & f.redMask) | (Move(channel(8), f.greenShift) & f.greenMask) |
           (Move(channel(0), f.blueShift) & f.blueMask) | (Move(channel(24), f.alphaShift) & f.alphaMask);
}

TexelChannels rdiTexelToChannels(std::uint32_t texel, const PixelFormat& f)
{
    return {Unmove(texel & f.redMask, f.redShift), Unmove(texel & f.greenMask, f.greenShift),
            Unmove(texel & f.blueMask, f.blueShift), Unmove(texel & f.alphaMask, f.alphaShift)};
}

std::uint32_t rdiReadTexel(const std::uint8_t* bytes, std::uint32_t bytesPerPixel)
{
    std::uint32_t texel = 0;
    for (std::uint32_t i = 0; i < bytesPerPixel && i < 4; ++i)
        texel |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return texel;
}

void rdiWriteTexel(std::uint8_t* bytes, std::uint32_t bytesPerPixel, std::uint32_t texel)
{
    for (std::uint32_t i = 0; i < bytesPerPixel && i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(texel >> (8 * i));
}
