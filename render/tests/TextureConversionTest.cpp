/*
 * Checks the path from a 32-bit ARGB image to the texels of a texture: halving filters for smaller
 * levels, conversion to each format, and the filling of mip levels and cube faces. The first two
 * tests call the filters on plain arrays without a device. The others open one, since the format
 * table belongs to it, and look at what reached the backend's memory or its log.
 */
#include "platform/d3d8/Formats.h"
#include "render/TexelFormat.h"
#include "render/TextureConversion.h"
#include "render/TextureFilters.h"
#include "render/TextureSettings.h"
#include "render/tests/TextureFixture.h"

#include <vector>

namespace {

using TextureConversionTest = TextureTest;

TEST(TextureFilterTest, HalvingFiltersOfOneBlock)
{
    struct Case {
        HalvingFilter filter;
        std::uint32_t block[4];
        std::uint32_t expected;
    };
    // Colour averages each byte and cuts the remainder: alpha FF + FF + 01 + 00 is 511, giving 7F.
    // SignedBytes rounds down, so -4, -4, -3, 0 sum to -11 and give -3, or FD. Vector renormalises
    // the direction and averages alpha, as in 00, 00, FF, FF giving 7F; when the directions cancel
    // out it keeps the first texel whole, alpha included.
    const Case cases[] = {
        {HalvingFilter::Colour, {0xFF000000, 0xFF000001, 0x01000002, 0x00FF0003}, 0x7F3F0001},
        {HalvingFilter::Colour, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFCFDFEFF}, 0xFEFEFEFF}, // full sums
        {HalvingFilter::SignedBytes, {0x000004FC, 0x000004FC, 0x000004FD, 0x00007F00}, 0x000022FD},
        {HalvingFilter::Vector, {0xFF7F7FFF, 0xFF7F7FFF, 0xFF7F7FFF, 0xFF7F7FFF}, 0xFF7F7FFE},
        {HalvingFilter::Vector, {0x007F7FFF, 0x007F7FFF, 0xFF7F7FFF, 0xFF7F7FFF}, 0x7F7F7FFE},
        {HalvingFilter::Vector, {0x20FF7F7F, 0x30007F7F, 0xFF7F7F7F, 0xFF7F7F7F}, 0x20FF7F7F}, // no direction
    };
    for (const Case& c : cases) {
        const std::uint32_t source[4] = {c.block[0], c.block[1], c.block[2], c.block[3]};
        std::uint32_t target = 0;
        rdiHalveImage(source, 2, 2, &target, c.filter);
        EXPECT_EQ(target, c.expected) << std::hex << c.block[0];
    }
}

TEST(TextureFilterTest, OddWidthHalvesFromItsOwnRows)
{
    // The 3 x 3 image gives one texel from its upper left four, which are all 1. Stepping rows by
    // 2 in place of 3 would take 1, 1, 9, 1 and give 3.
    const std::uint32_t source[] = {1, 1, 9, 1, 1, 9, 5, 5, 9};
    std::uint32_t target = 0;
    rdiHalveImage(source, 3, 3, &target, HalvingFilter::Colour);
    EXPECT_EQ(target, 1u);
}

TEST_F(TextureConversionTest, ArgbToEveryFormatAndBack)
{
    Open();
    struct Case {
        PixelFormatEntry entry;
        std::uint32_t argb;
        std::uint32_t texel;
        TexelChannels back;
    };
    // The back column shows what survives a round trip: 255 in five bits returns as 248, in six as
    // 252. Formats without alpha give 0 here. In the bump formats green goes to V and blue to U,
    // while red fills L where there is one.
    const Case cases[] = {
        {kPixelFormatR5G6B5, 0x00FF8040, 0xFC08, {248, 128, 64, 0}},
        {kPixelFormatA4R4G4B4, 0xF000A050, 0xF0A5, {0, 0xA0, 0x50, 0xF0}},
        {kPixelFormatX1R5G5B5, 0xFFFFFFFF, 0x7FFF, {248, 248, 248, 0}},
        {kPixelFormatR8G8B8, 0x80010203, 0x010203, {1, 2, 3, 0}},
        {kPixelFormatA8R8G8B8, 0x80112233, 0x80112233, {0x11, 0x22, 0x33, 0x80}},
        {kPixelFormatX8R8G8B8, 0x80112233, 0x00112233, {0x11, 0x22, 0x33, 0}},
        {kPixelFormatV16U16, 0x00000C04, 0x0C000400, {0, 12, 4, 0}}, // zeros below V, not U
        {kPixelFormatX8L8V8U8, 0x00280C04, 0x00280C04, {0x28, 0x0C, 0x04, 0}},
        {kPixelFormatL6V5U5, 0x00FFFFFF, 0xFFFF, {252, 248, 248, 0}},
    };
    for (const Case& c : cases) {
        const PixelFormat& format = g_renderDevice.pixelFormats[c.entry];
        SCOPED_TRACE(FormatName(format.format));
        EXPECT_EQ(rdiArgbToTexel(c.argb, format), c.texel);
        const TexelChannels back = rdiTexelToChannels(c.texel, format);
        EXPECT_EQ(back.red, c.back.red);
        EXPECT_EQ(back.green, c.back.green);
        EXPECT_EQ(back.blue, c.back.blue);
        EXPECT_EQ(back.alpha, c.back.alpha);
    }
}

// Levels are converted a row at a time; every format's row holds exactly
// the texels that converting one word at a time gives, and nothing past it.
TEST_F(TextureConversionTest, RowsConvertAsSingleTexelsInEveryFormat)
{
    Open();
    std::vector<std::uint32_t> row(7);
    std::uint32_t state = 7;
    // A fixed seed gives the same mixed bits on each run; the arithmetic wraps at 32 bits.
    for (std::uint32_t& argb : row)
        argb = state = state * 1664525u + 1013904223u;
    for (const PixelFormat& format : g_renderDevice.pixelFormats) {
        SCOPED_TRACE(FormatName(format.format));
        const std::size_t bytes = row.size() * format.bytesPerPixel;
        // Four guard bytes follow the row, so a write past its end makes the comparison fail.
        std::vector<std::uint8_t> expected(bytes + 4, 0xEE), actual(bytes + 4, 0xEE);
        for (std::size_t x = 0; x < row.size(); ++x)
            rdiWriteTexel(expected.data() + x * format.bytesPerPixel, format.bytesPerPixel,
                          rdiArgbToTexel(row[x], format));
        rdiArgbRowToTexels(row.data(), static_cast<std::uint32_t>(row.size()), format, actual.data());
        EXPECT_EQ(actual, expected);
    }
}

TEST_F(TextureConversionTest, MipChainIsWrittenLevelByLevel)
{
    struct Case {
        std::uint32_t width, height;
        bool mipmapsWhenFilled;
        std::size_t levelsWritten;
    };
    // Filling stops before a level with a side of 1. From 256 x 64 the sizes are 128 x 32, 64 x
    // 16, 32 x 8, 16 x 4 and 8 x 2, six levels with the first; 4 x 1 is left out.
    const Case cases[] = {
        {256, 64, true, 6}, // the last 8 x 2
        {256, 64, false, 1},
        {256, 1, true, 1},
        {4, 4, true, 2},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // On while creating, so that the texture gets its smaller levels; the case's own setting
        // applies from the fill onwards.
        TextureBuildMipmaps = true;
        TextureHandle h = rdCreateTexture(c.width, c.height, 32, 0, 1, false, -1);
        ASSERT_GE(h, 0);
        std::vector<std::uint32_t> image(static_cast<std::size_t>(c.width) * c.height, 0x80402010);
        TextureBuildMipmaps = c.mipmapsWhenFilled;
        Log().Clear();
        EXPECT_TRUE(rdSetTexturePixels(h, image.data(), false));
        // Each written level is locked once, so the lock count is the level count.
        EXPECT_EQ(Log().Count("LockRect"), c.levelsWritten);
        const UINT last = static_cast<UINT>(c.levelsWritten - 1);
        // A plain colour averages to itself, so the last written level shows it unchanged.
        EXPECT_EQ(Texel32(h, last, 0, 0), 0x80402010u);
        // The next level exists but was not written, and still holds the backend's zeros.
        if (last + 1 < Record(h).texture->GetLevelCount()) {
            EXPECT_EQ(Texel32(h, last + 1, 0, 0), 0u);
        }
        rdReleaseTexture(h);
    }
    EXPECT_FALSE(rdSetTexturePixels(0, nullptr, false));
    std::uint32_t pixel = 0;
    EXPECT_FALSE(rdSetTexturePixels(-1, &pixel, false));
}

TEST_F(TextureConversionTest, RowsWiderThanTwoThousandTexels)
{
    // Set before Open, so that the device is created with the wider limit.
    Adapter().caps.MaxTextureWidth = 4096;
    Open();
    TextureHandle h = rdCreateTexture(4096, 2, 32, 0, 1, false, -1);
    ASSERT_GE(h, 0);
    std::vector<std::uint32_t> image(4096 * 2);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint32_t>(i);
    rdSetTexturePixels(h, image.data(), false);
    // Each texel holds its own index, 4096 y + x, so a row converted in pieces and put in the
    // wrong place would show.
    EXPECT_EQ(Texel32(h, 0, 3000, 1), 4096u + 3000u);
    EXPECT_EQ(Texel32(h, 0, 4095, 0), 4095u);
}

TEST_F(TextureConversionTest, CubeFacesAndSixteenBitLevels)
{
    Open();
    // A cube is passed as one tall image: 4 x 24 is six 4 x 4 faces, one below the other.
    TextureHandle cube = rdCreateTexture(4, 24, 16, 0, 0x100, false, -1);
    ASSERT_GE(cube, 0);
    ASSERT_EQ(Record(cube).pixelFormat.format, D3DFMT_R5G6B5);
    // Sixteen texels make a face, so i / 16 is the face number. Green f x 8 becomes 2f in six
    // bits, and shifted up by 5 it is f << 6. Each face is one colour, so level 1 has the same
    // value.
    std::vector<std::uint32_t> image(4 * 24);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = (i / 16) * 0x000800; // face f: green f x 8
    EXPECT_TRUE(rdSetTexturePixels(cube, image.data(), false));
    for (int face = 0; face < 6; ++face)
        for (UINT level = 0; level < 2; ++level) {
            PixelStore& p = Level(cube, level, face);
            EXPECT_EQ(std::to_integer<int>(p.Bytes()[0]) | std::to_integer<int>(p.Bytes()[1]) << 8, face << 6)
                << face << ", level " << level;
        }
}

} // namespace
