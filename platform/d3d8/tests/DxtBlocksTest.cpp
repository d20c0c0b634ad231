/*
 * Tests the DXT block decoder and encoder on images small enough to work out by hand. Decoding is
 * checked first against hand-made blocks for the palette modes, and the encoder is then checked by
 * decoding its own output and comparing images. Texels are 32-bit ARGB values in row order
 * throughout. Exact equality is demanded where the format can represent the colours, and a
 * tolerance is used for the DXT5 alpha gradient, where it cannot.
 */
#include "platform/d3d8/DxtBlocks.h"
#include "platform/d3d8/Formats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Takes ints so that blocks can be written as plain numbers. Values should lie in 0 to 255, since
// the cast keeps just the low eight bits.
std::vector<std::byte> Bytes(std::initializer_list<int> values)
{
    std::vector<std::byte> out;
    for (int v : values)
        out.push_back(static_cast<std::byte>(v));
    return out;
}

// Decodes a single 4 x 4 block. With one row of one block, the block's size is also the pitch: 8
// bytes for DXT1 and 16 for DXT3 and DXT5.
std::vector<std::uint32_t> Decode(D3DFORMAT format, const std::vector<std::byte>& block)
{
    std::vector<std::uint32_t> argb(16);
    DecodeDxt(format, block.data(), block.size(), 4, 4, argb.data());
    return argb;
}

struct DecodeCase {
    const char* name;
    D3DFORMAT format;
    std::vector<std::byte> block;
    std::vector<std::uint32_t> expected; // the first texels, repeating
};

// In the hand-made blocks texel i takes palette entry i % 4 (i % 8 for DXT5 alpha).
TEST(DxtBlocksTest, DecodesEachPaletteMode)
{
    // Endpoints are little-endian R5G6B5: 0xF800 is red and 0x001F blue. The index byte 0xE4 is 11
    // 10 01 00 in binary, read from the low end as entries 0, 1, 2, 3. In DXT1 a larger first
    // endpoint selects four colours; swapping the endpoints, as in blueRed, selects three plus
    // transparent.
    const std::vector<std::byte> redBlue = Bytes({0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4});
    const std::vector<std::byte> blueRed = Bytes({0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4});
    // Both endpoints are the same green, so the colour is constant and only the alpha half decides
    // the result.
    const std::vector<std::byte> green = Bytes({0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0});
    auto join = [](std::vector<std::byte> a, const std::vector<std::byte>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Mixed values round down: half of 255 gives 0x7F. The DXT3 case uses the swapped endpoints
    // and still gets four colours. The alpha bytes 0x88, 0xC6, 0xFA hold the 3-bit codes 0 to 7 in
    // order. With 255 first, code 2 is 6 * 255 / 7 = 218, or 0xDA; with 0 first it is 255 / 5 =
    // 51, or 0x33.
    const DecodeCase cases[] = {
        {"DXT1 four colours", D3DFMT_DXT1, redBlue, {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA}},
        {"DXT1 three colours and transparent", D3DFMT_DXT1, blueRed, {0xFF0000FF, 0xFFFF0000, 0xFF7F007F, 0x00000000}},
        {"DXT3 always four colours", D3DFMT_DXT3, join(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), blueRed),
         {0xFF0000FF, 0xFFFF0000, 0xFF5500AA, 0xFFAA0055}},
        {"DXT5 eight alphas", D3DFMT_DXT5, join(Bytes({255, 0, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA}), green),
         {0xFF00FF00, 0x0000FF00, 0xDA00FF00, 0xB600FF00, 0x9100FF00, 0x6D00FF00, 0x4800FF00, 0x2400FF00}},
        {"DXT5 six alphas, 0 and 255", D3DFMT_DXT5, join(Bytes({0, 255, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA}), green),
         {0x0000FF00, 0xFF00FF00, 0x3300FF00, 0x6600FF00, 0x9900FF00, 0xCC00FF00, 0x0000FF00, 0xFF00FF00}},
    };
    for (const DecodeCase& c : cases) {
        std::vector<std::uint32_t> argb = Decode(c.format, c.block);
        for (std::size_t i = 0; i < 16; ++i)
            EXPECT_EQ(argb[i], c.expected[i % c.expected.size()]) << c.name << ", texel " << i;
    }
}

TEST(DxtBlocksTest, Dxt3KeepsFourBitsOfAlphaPerTexel)
{
    // The low half of a byte belongs to the earlier texel, so 0x10 gives texel 0 alpha 0 and texel
    // 1 alpha 1. Multiplying by 17 repeats the four bits, which takes 15 to 255.
    std::vector<std::byte> block = Bytes({0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0});
    std::vector<std::uint32_t> argb = Decode(D3DFMT_DXT3, block);
    for (std::uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(argb[i], (i * 17) << 24 | 0x00FF00u) << i;
}

// Images whose blocks hold at most two colours that R5G6B5 represents exactly
// come back unchanged, also where blocks are cut by the image's edges.
TEST(DxtBlocksTest, TwoColourBlocksSurviveEncoding)
{
    struct Case {
        D3DFORMAT format;
        UINT width, height;
        std::uint32_t a, b;
    };
    // The colours survive R5G6B5 exactly: in 0x84C710, red 16 of 31 expands to 0x84 again. The
    // DXT3 alphas 0x11 and 0xEE are multiples of 17 for the same reason, and the DXT5 alphas can
    // serve as endpoints.
    const Case cases[] = {
        {D3DFMT_DXT1, 8, 8, 0xFFFF0000, 0xFF0000FF}, {D3DFMT_DXT1, 6, 5, 0xFF00FF00, 0xFFFFFFFF},
        {D3DFMT_DXT1, 2, 1, 0xFF000000, 0xFF84C710}, {D3DFMT_DXT3, 8, 4, 0x11FF0000, 0xEE0000FF},
        {D3DFMT_DXT5, 5, 7, 0x00FFFFFF, 0xFF000000}, {D3DFMT_DXT5, 4, 4, 0x80FF0000, 0x80FF0000},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> image(static_cast<std::size_t>(c.width) * c.height);
        // A checkerboard puts both colours into the blocks, including those cut off by an edge.
        for (UINT y = 0; y < c.height; ++y)
            for (UINT x = 0; x < c.width; ++x)
                image[y * c.width + x] = (x + y) % 2 ? c.a : c.b;
        const UINT blockBytes = c.format == D3DFMT_DXT1 ? 8 : 16;
        // Sizes round up to whole blocks. An image 6 wide and 5 high takes 2 x 2 blocks, so DXT1
        // has a pitch of 16 bytes and needs 32 in all.
        const std::size_t pitch = (c.width + 3) / 4 * blockBytes;
        std::vector<std::byte> blocks(pitch * ((c.height + 3) / 4));
        EncodeDxt(c.format, image.data(), c.width, c.height, blocks.data(), pitch);
        std::vector<std::uint32_t> back(image.size());
        DecodeDxt(c.format, blocks.data(), pitch, c.width, c.height, back.data());
        EXPECT_EQ(back, image) << FormatName(c.format) << " " << c.width << " x " << c.height;
    }
}

TEST(DxtBlocksTest, Dxt1TransparentTexelsStayTransparent)
{
    std::vector<std::uint32_t> image(16, 0xFF00FF00);
    image[5] = 0x00123456;
    std::vector<std::byte> block(8);
    EncodeDxt(D3DFMT_DXT1, image.data(), 4, 4, block.data(), 8);
    std::vector<std::uint32_t> back = Decode(D3DFMT_DXT1, block);
    // DXT1's transparent entry has no colour of its own and decodes to 0, so 0x123456 is expected
    // to be lost.
    image[5] = 0;
    EXPECT_EQ(back, image);
}

TEST(DxtBlocksTest, Dxt5AlphaGradientStaysWithinOneStep)
{
    std::vector<std::uint32_t> image(16);
    for (std::uint32_t i = 0; i < 16; ++i)
        image[i] = (i * 17) << 24 | 0x0000FF;
    std::vector<std::byte> block(16);
    EncodeDxt(D3DFMT_DXT5, image.data(), 4, 4, block.data(), 16);
    std::vector<std::uint32_t> back = Decode(D3DFMT_DXT5, block);
    for (std::size_t i = 0; i < 16; ++i) {
        // Eight alphas spread over 0 to 255 lie about 36.4 apart, so the nearest one is at most
        // about 18.2 away. 19 leaves room for rounding.
        EXPECT_NEAR(static_cast<int>(back[i] >> 24), static_cast<int>(image[i] >> 24), 19) << i;
        EXPECT_EQ(back[i] & 0xFFFFFF, 0x0000FFu) << i;
    }
    // The smallest and largest alpha have to come back exactly, so that fully transparent and
    // fully opaque texels stay so.
    EXPECT_EQ(back[0] >> 24, 0u);
    EXPECT_EQ(back[15] >> 24, 255u);
}

} // namespace
