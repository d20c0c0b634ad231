/*
 * Translates between ARGB words and texels of 1 to 4 bytes, driven by the shift and mask that a
 * pixel format holds for each channel. Single texels decide the direction of each shift as they
 * go, while the row writer works out the moves once and reuses them for the whole row. Reading
 * goes the other way: cut by the mask first, then undo the shift.
 */
#include "render/TexelFormat.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "texels are stored little-endian");

namespace {

// A negative shift moves right, as a narrow field near bit 0 needs: with shift -3 and mask 0x1F,
// the byte 0xFF becomes 0x1F.
std::uint32_t Move(std::uint32_t value, std::int32_t shift)
{
    return shift >= 0 ? value << shift : value >> -shift;
}

// The reverse of Move. Bits that Move dropped come back as zeros, so with shift -3 the field 0x1F
// gives 0xF8 and not 0xFF.
std::uint32_t Unmove(std::uint32_t value, std::int32_t shift)
{
    return shift >= 0 ? value >> shift : value << -shift;
}

// One channel's way from its ARGB byte to its field: the byte is cut out,
// moved left or right (one of the two is 0) and cut by the field's mask.
struct ChannelMove {
    std::uint32_t source = 0;
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    std::uint32_t mask = 0;

    ChannelMove() = default;
    ChannelMove(int position, std::int32_t shift, std::uint32_t fieldMask)
    {
        // The byte already sits `position` bits up in the word, so only the difference is left to
        // move. Red (position 16) with shift 8 and mask 0xF800 goes right by 8: 0x00FF0000 becomes
        // 0xFF00, and the mask leaves 0xF800.
        const std::int32_t move = shift - position;
        source = fieldMask ? 0xFFu << position : 0;
        left = move > 0 ? static_cast<std::uint32_t>(move) : 0;
        right = move < 0 ? static_cast<std::uint32_t>(-move) : 0;
        mask = fieldMask;
    }
    std::uint32_t operator()(std::uint32_t argb) const { return (((argb & source) << left) >> right) & mask; }
};

// The four moved channels are joined with OR, so the format's masks must not overlap.
struct TexelPacker {
    ChannelMove red, green, blue, alpha;

    explicit TexelPacker(const PixelFormat& f)
        : red(16, f.redShift, f.redMask), green(8, f.greenShift, f.greenMask), blue(0, f.blueShift, f.blueMask),
          alpha(24, f.alphaShift, f.alphaMask)
    {
    }
    // Every channel stays where it is in the ARGB word: a texel is the word
    // cut by the masks.
    bool InPlace() const
    {
        return !(red.left | red.right | green.left | green.right | blue.left | blue.right | alpha.left | alpha.right);
    }
    std::uint32_t operator()(std::uint32_t argb) const { return red(argb) | green(argb) | blue(argb) | alpha(argb); }
};

} // namespace

void rdiArgbRowToTexels(const std::uint32_t* argb, std::uint32_t count, const PixelFormat& format,
                        std::uint8_t* texels)
{
    const TexelPacker pack(format);
    switch (format.bytesPerPixel) {
    case 4:
        if (pack.InPlace()) {
            const std::uint32_t keep = format.redMask | format.greenMask | format.blueMask | format.alphaMask;
            // When the masks cover all 32 bits, the row is a plain copy. Otherwise the unused bits
            // have to be cleared: with masks covering 0x00FFFFFF, 0x80123456 is written as
            // 0x00123456.
            if (keep == 0xFFFFFFFF) {
                std::memcpy(texels, argb, std::size_t{count} * 4);
                return;
            }
            for (std::uint32_t x = 0; x < count; ++x) {
                const std::uint32_t texel = argb[x] & keep;
                // Copied as bytes because `texels` carries no promise of 4-byte alignment.
                std::memcpy(texels + 4 * x, &texel, 4);
            }
            return;
        }
        for (std::uint32_t x = 0; x < count; ++x) {
            const std::uint32_t texel = pack(argb[x]);
            std::memcpy(texels + 4 * x, &texel, 4);
        }
        return;
    case 3:
        for (std::uint32_t x = 0; x < count; ++x) {
            const std::uint32_t texel = pack(argb[x]);
            // Lowest byte first, the order in which rdiReadTexel puts them together again.
            texels[3 * x] = static_cast<std::uint8_t>(texel);
            texels[3 * x + 1] = static_cast<std::uint8_t>(texel >> 8);
            texels[3 * x + 2] = static_cast<std::uint8_t>(texel >> 16);
        }
        return;
    case 2:
        for (std::uint32_t x = 0; x < count; ++x) {
            const std::uint16_t texel = static_cast<std::uint16_t>(pack(argb[x]));
            std::memcpy(texels + 2 * x, &texel, 2);
        }
        return;
    case 1:
        for (std::uint32_t x = 0; x < count; ++x)
            texels[x] = static_cast<std::uint8_t>(pack(argb[x]));
        return;
    // Any other texel size leaves the row unwritten.
    default:
        return;
    }
}

// Each channel byte is taken on its own, so that a field wider than 8 bits
// (V16U16) gets zeros below the value and not the neighbouring channel.
std::uint32_t rdiArgbToTexel(std::uint32_t argb, const PixelFormat& f)
{
    // Brings the byte down to bit 0, which is where the format's shifts count from.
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
    // The limit of 4 keeps the shift below the 32 bits of the result.
    for (std::uint32_t i = 0; i < bytesPerPixel && i < 4; ++i)
        texel |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return texel;
}

void rdiWriteTexel(std::uint8_t* bytes, std::uint32_t bytesPerPixel, std::uint32_t texel)
{
    // Touches only this texel's own bytes: 0xF81F at 2 bytes per texel is written as 0x1F, then
    // 0xF8.
    for (std::uint32_t i = 0; i < bytesPerPixel && i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(texel >> (8 * i));
}
