/*
 * Converts images between 0xAARRGGBB pixels and DXT1, DXT3 or DXT5 blocks. DecodeDxt and EncodeDxt
 * walk the image in 4 x 4 steps and pass one block at a time through a Texels buffer, clipped at
 * the right and bottom edges. A colour part takes 8 bytes; in DXT3 and DXT5 it follows 8 bytes of
 * alpha. Both directions build their palettes with the same functions, so an index chosen by the
 * encoder means the same value to the decoder.
 */
#include "platform/d3d8/DxtBlocks.h"

#include <algorithm>
#include <array>

namespace {
using Texels = std::array<std::uint32_t, 16>; // row by row within the block

// Takes the lowest byte first whatever the host's byte order; count may be at most 8, the width of
// the result.
std::uint64_t LoadLe(const std::byte* p, int count)
{
    std::uint64_t v = 0;
    for (int i = 0; i < count; ++i)
        v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
}

void StoreLe(std::byte* p, std::uint64_t v, int count)
{
    for (int i = 0; i < count; ++i)
        p[i] = static_cast<std::byte>((v >> (8 * i)) & 0xFF);
}

std::uint32_t Channel(std::uint32_t argb, int shift)
{
    return (argb >> shift) & 0xFF;
}

std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

// Repeats each field's top bits in the low ones so that the full range is reached: red 31 gives 31
// << 3 | 31 >> 2 = 255, and 0 stays 0.
std::uint32_t Expand565(std::uint32_t c)
{
    std::uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return Argb(0xFF, r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2);
}

// Rounds to the nearest level: red 7 gives (7 * 31 + 127) / 255 = 1, where a plain shift by 3
// would give 0.
std::uint32_t Pack565(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return ((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 | ((b * 31 + 127) / 255);
}

// (wa x a + wb x b) / (wa + wb) per colour channel, opaque.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t wa, std::uint32_t wb)
{
    auto mix = [&](int shift) { return (wa * Channel(a, shift) + wb * Channel(b, shift)) / (wa + wb); };
    return Argb(0xFF, mix(16), mix(8), mix(0));
}

// The order of the endpoints selects the mode. With c0 > c1 there are four opaque colours;
// otherwise a DXT1 block gets the midpoint and a transparent black entry 3. DXT3 and DXT5 pass
// false and have four colours in either order.
std::array<std::uint32_t, 4> ColourPalette(std::uint32_t c0, std::uint32_t c1, bool allowThreeColour)
{
    std::uint32_t p0 = Expand565(c0), p1 = Expand565(c1);
    if (c0 > c1 || !allowThreeColour)
        return {p0, p1, Mix(p0, p1, 2, 1), Mix(p0, p1, 1, 2)};
    return {p0, p1, Mix(p0, p1, 1, 1), 0};
}

// With a0 > a1 six values lie between the endpoints: 255 and 0 give entry 2 = 6 * 255 / 7 = 218.
// Otherwise four lie between them, and 0 and 255 are added as fixed entries.
std::array<std::uint32_t, 8> AlphaPalette(std::uint32_t a0, std::uint32_t a1)
{
    std::array<std::uint32_t, 8> p{a0, a1};
    if (a0 > a1) {
        for (std::uint32_t i = 2; i < 8; ++i)
            p[i] = ((8 - i) * a0 + (i - 1) * a1) / 7;
    } else {
        for (std::uint32_t i = 2; i < 6; ++i)
            p[i] = ((6 - i) * a0 + (i - 1) * a1) / 5;
        p[6] = 0;
        p[7] = 255;
    }
    return p;
}

void DecodeColour(const std::byte* block, bool dxt1, Texels& out)
{
    auto c0 = static_cast<std::uint32_t>(LoadLe(block, 2)), c1 = static_cast<std::uint32_t>(LoadLe(block + 2, 2));
    std::array<std::uint32_t, 4> palette = ColourPalette(c0, c1, dxt1);
    std::uint64_t indices = LoadLe(block + 4, 4);
    for (int i = 0; i < 16; ++i)
        out[i] = palette[(indices >> (2 * i)) & 3];
}

void DecodeBlock(D3DFORMAT format, const std::byte* block, Texels& out)
{
    if (format == D3DFMT_DXT1) {
        DecodeColour(block, true, out);
        return;
    }
    // Leaves alpha at 255 in each texel; the alpha half of the block replaces it below.
    DecodeColour(block + 8, false, out);
    if (format == D3DFMT_DXT3) {
        std::uint64_t alphas = LoadLe(block, 8);
        // Four bits times 17 cover 0 to 255 evenly (15 * 17 = 255); the product is formed before
        // the shift.
        for (int i = 0; i < 16; ++i)
            out[i] = (out[i] & 0xFFFFFF) | static_cast<std::uint32_t>((alphas >> (4 * i)) & 15) * 17 << 24;
        return;
    }
    std::array<std::uint32_t, 8> palette = AlphaPalette(static_cast<std::uint32_t>(block[0]),
                                                        static_cast<std::uint32_t>(block[1]));
    std::uint64_t indices = LoadLe(block + 2, 6);
    for (int i = 0; i < 16; ++i)
        out[i] = (out[i] & 0xFFFFFF) | palette[(indices >> (3 * i)) & 7] << 24;
}

std::uint32_t Distance(std::uint32_t a, std::uint32_t b)
{
    std::uint32_t sum = 0;
    for (int shift : {16, 8, 0}) {
        int d = static_cast<int>(Channel(a, shift)) - static_cast<int>(Channel(b, shift));
        sum += static_cast<std::uint32_t>(d * d);
    }
    return sum;
}

// Only the first count entries compete, which lets a caller hide the transparent one. On a tie the
// lower index stays.
template <std::size_t N>
std::uint32_t Nearest(const std::array<std::uint32_t, N>& palette, std::size_t count,
                      std::uint32_t (*distance)(std::uint32_t, std::uint32_t), std::uint32_t value)
{
    std::uint32_t best = 0;
    for (std::uint32_t i = 1; i < count; ++i)
        if (distance(palette[i], value) < distance(palette[best], value))
            best = i;
    return best;
}

std::uint32_t AlphaDistance(std::uint32_t a, std::uint32_t b)
{
    return a > b ? a - b : b - a;
}

// Endpoints: the two colours of the block farthest apart. Transparent texels
// of a DXT1 block take index 3 of the three-colour palette.
void EncodeColour(const Texels& in, std::uint32_t validMask, bool dxt1, std::byte* block)
{
    // Transparent texels and those outside the image are kept out of `counted`, so they have no
    // influence on the endpoints.
    bool transparent = false;
    std::uint32_t counted = 0;
    for (int i = 0; i < 16; ++i) {
        if (!(validMask >> i & 1))
            continue;
        if (dxt1 && Channel(in[i], 24) < 128)
            transparent = true;
        else
            counted |= 1u << i;
    }
    // The first counted texel serves as both endpoints until a differing pair turns up, so a block
    // of one colour gets two equal ends. With no counted texel both stay -1 and pack as 0.
    int first = -1, second = -1;
    std::uint32_t farthest = 0;
    for (int i = 0; i < 16; ++i) {
        if (!(counted >> i & 1))
            continue;
        if (first < 0)
            first = second = i;
        for (int j = 0; j < i; ++j)
            if ((counted >> j & 1) && Distance(in[i], in[j]) > farthest) {
                farthest = Distance(in[i], in[j]);
                first = j;
                second = i;
            }
    }
    auto pack = [&](int i) {
        return i < 0 ? 0 : Pack565(Channel(in[i], 16), Channel(in[i], 8), Channel(in[i], 0));
    };
    const std::uint32_t a = pack(first), b = pack(second);
    const std::uint32_t lo = std::min(a, b), hi = std::max(a, b);
    // The decoder reads the mode from this order: the smaller value first makes the three-colour
    // palette with its transparent entry, the larger first the four-colour one.
    const std::uint32_t c0 = transparent ? lo : hi, c1 = transparent ? hi : lo;
    std::array<std::uint32_t, 4> palette = ColourPalette(c0, c1, dxt1);
    std::uint64_t indices = 0;
    for (int i = 0; i < 16; ++i) {
        // Index 0 stands when the endpoints are equal, since both ends are then the same colour.
        // Transparent texels still need index 3 in that case.
        std::uint32_t index = 0;
        if (transparent && Channel(in[i], 24) < 128)
            index = 3;
        else if (c0 != c1)
            index = Nearest(palette, transparent ? 3 : 4, Distance, in[i]);
        indices |= static_cast<std::uint64_t>(index) << (2 * i);
    }
    StoreLe(block, c0, 2);
    StoreLe(block + 2, c1, 2);
    StoreLe(block + 4, indices, 4);
}

void EncodeBlock(D3DFORMAT format, const Texels& in, std::uint32_t validMask, std::byte* block)
{
    if (format == D3DFMT_DXT1) {
        EncodeColour(in, validMask, true, block);
        return;
    }
    EncodeColour(in, validMask, false, block + 8);
    if (format == D3DFMT_DXT3) {
        std::uint64_t alphas = 0;
        for (int i = 0; i < 16; ++i)
            alphas |= static_cast<std::uint64_t>((Channel(in[i], 24) * 15 + 127) / 255) << (4 * i);
        StoreLe(block, alphas, 8);
        return;
    }
    // Texels outside the image are zero in the buffer and would pull the lower end to 0, so the
    // mask leaves them out.
    std::uint32_t lo = 255, hi = 0;
    for (int i = 0; i < 16; ++i)
        if (validMask >> i & 1)
            lo = std::min(lo, Channel(in[i], 24)), hi = std::max(hi, Channel(in[i], 24));
    // The larger value goes first to get the eight-step palette. When both are equal the loop
    // below is skipped and index 0 yields that value everywhere.
    std::array<std::uint32_t, 8> palette = AlphaPalette(hi, lo);
    std::uint64_t indices = 0;
    for (int i = 0; i < 16 && hi != lo; ++i)
        indices |= static_cast<std::uint64_t>(Nearest(palette, 8, AlphaDistance, Channel(in[i], 24))) << (3 * i);
    block[0] = static_cast<std::byte>(hi);
    block[1] = static_cast<std::byte>(lo);
    StoreLe(block + 2, indices, 6);
}

UINT BlockBytes(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 ? 8 : 16;
}
}

// Must hold before the two functions below are called: DecodeBlock and EncodeBlock treat whatever
// is neither DXT1 nor DXT3 as DXT5.
bool IsDxtFormat(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
}

void DecodeDxt(D3DFORMAT format, const std::byte* blocks, std::size_t rowPitch, UINT width, UINT height,
               std::uint32_t* argb)
{
    Texels texels;
    for (UINT by = 0; by < height; by += 4)
        for (UINT bx = 0; bx < width; bx += 4) {
            // Since bx and by are multiples of 4, by / 4 is the block row and bx / 4 the block
            // within it. Pixel x = 5, y = 6 comes from block 1 of row 1, texel 2 * 4 + 1 = 9.
            DecodeBlock(format, blocks + by / 4 * rowPitch + bx / 4 * BlockBytes(format), texels);
            for (UINT y = by; y < std::min(by + 4, height); ++y)
                for (UINT x = bx; x < std::min(bx + 4, width); ++x)
                    argb[static_cast<std::size_t>(y) * width + x] = texels[(y - by) * 4 + (x - bx)];
        }
}

void EncodeDxt(D3DFORMAT format, const std::uint32_t* argb, UINT width, UINT height, std::byte* blocks,
               std::size_t rowPitch)
{
    for (UINT by = 0; by < height; by += 4)
        for (UINT bx = 0; bx < width; bx += 4) {
            // Cleared for each block, because an edge block fills just a part of it: an image 6
            // pixels wide leaves texels 2 and 3 of each row of its second block at zero and out of
            // `valid`.
            Texels texels{};
            std::uint32_t valid = 0;
            for (UINT y = by; y < std::min(by + 4, height); ++y)
                for (UINT x = bx; x < std::min(bx + 4, width); ++x) {
                    UINT i = (y - by) * 4 + (x - bx);
                    texels[i] = argb[static_cast<std::size_t>(y) * width + x];
                    valid |= 1u << i;
                }
            EncodeBlock(format, texels, valid, blocks + by / 4 * rowPitch + bx / 4 * BlockBytes(format));
        }
}
