/*
 * Checks the format helpers against tables: vertex sizes from FVF codes, row and block sizes,
 * format names, and packing a colour into a pixel and back. The expected numbers are written out
 * by hand, so they do not depend on the code under test.
 */
#include "platform/d3d8/Formats.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

TEST(Formats, FvfSizeOfEveryVertexFormatTheRendererStreams)
{
    // A size is the sum of the fields named by the code. 0x142 is a position of 12 bytes, a
    // diffuse colour of 4 and one texture coordinate pair of 8, which makes 24. XYZB5 adds five
    // floats to the position and gives 32. Coordinate sets count as pairs unless a size code says
    // otherwise.
    struct Case {
        DWORD fvf;
        UINT bytes;
    } cases[] = {
        {0x42, 16},      {0x102, 20},     {0x142, 24},     {0x202, 28},     {0x104, 24},
        {0x144, 28},     {0x44, 20},      {0x10102, 24},   {0x10202, 32},   {0x10302, 40},
        {0x110302, 44},  {0x10402, 48},   {0x10142, 28},
        // Position kinds, normal, point size, specular and the other size codes.
        {D3DFVF_XYZB5 | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_SPECULAR, 32 + 12 + 4 + 4},
        {D3DFVF_XYZ | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE1(0) | D3DFVF_TEXCOORDSIZE4(1), 12 + 4 + 16},
        {D3DFVF_XYZB1, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FvfVertexSize(c.fvf), c.bytes) << std::hex << c.fvf;
}

TEST(Formats, RowBytesFollowPixelSizeAndBlocks)
{
    // Rows are packed tightly: 5 pixels of 3 bytes are 15, not rounded up to 16.
    EXPECT_EQ(FormatRowBytes(D3DFMT_R8G8B8, 5), 15u);
    EXPECT_EQ(FormatRowBytes(D3DFMT_R5G6B5, 5), 10u);
    EXPECT_EQ(FormatRowBytes(D3DFMT_DXT1, 5), 16u); // two 8-byte blocks
    // Block formats count rows of blocks, so 5 pixel rows need 2.
    EXPECT_EQ(FormatRows(D3DFMT_DXT5, 5), 2u);
    EXPECT_EQ(DescribeFormat(D3DFMT_D24S8).stencilBits, 8u);
    EXPECT_FALSE(IsDepthFormat(D3DFMT_X8R8G8B8));
    EXPECT_EQ(FormatName(D3DFMT_V16U16), "D3DFMT_V16U16");
    // A value without a name is printed as its number, which keeps messages usable for unknown
    // formats.
    EXPECT_EQ(FormatName(static_cast<D3DFORMAT>(999)), "999");
}

TEST(Formats, ColoursPackIntoTheFormatsFieldsAndUnpackReplicatingTheirTopBits)
{
    struct Case {
        D3DFORMAT format;
        D3DCOLOR argb;
        std::vector<std::uint8_t> bytes; // little-endian pixel
        D3DCOLOR unpacked;
    };
    // For R5G6B5, red 255 becomes 31 and green 128 becomes 32, giving 0xFC00 and the bytes 00 FC.
    // Unpacking green repeats its top bits: 32 * 4 + 2 = 130, or 0x82. Low bits are cut off and
    // not rounded, so 0x12345678 becomes 0x1357 in four bits per channel. Formats without alpha
    // unpack as opaque.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 0x80402010, {0x10, 0x20, 0x40, 0x80}, 0x80402010},
        {D3DFMT_X8R8G8B8, 0x80402010, {0x10, 0x20, 0x40, 0x00}, 0xFF402010},
        {D3DFMT_R8G8B8, 0x80402010, {0x10, 0x20, 0x40}, 0xFF402010},
        {D3DFMT_R5G6B5, 0x12FF8000, {0x00, 0xFC}, 0xFFFF8200},
        {D3DFMT_X1R5G5B5, 0x00FF00FF, {0x1F, 0x7C}, 0xFFFF00FF},
        {D3DFMT_A1R5G5B5, 0x80FF0000, {0x00, 0xFC}, 0xFFFF0000},
        {D3DFMT_A4R4G4B4, 0x12345678, {0x57, 0x13}, 0x11335577},
    };
    for (const Case& c : cases) {
        // Zeroed so that the loop can check all four bytes: those beyond a 2- or 3-byte pixel must
        // still be 0 after packing.
        std::byte pixel[4] = {};
        ASSERT_TRUE(PackColour(c.format, c.argb, pixel)) << FormatName(c.format);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(std::to_integer<std::uint8_t>(pixel[i]), i < c.bytes.size() ? c.bytes[i] : 0)
                << FormatName(c.format) << " byte " << i;
        D3DCOLOR back = 0;
        ASSERT_TRUE(UnpackColour(c.format, pixel, back)) << FormatName(c.format);
        EXPECT_EQ(back, c.unpacked) << FormatName(c.format);
    }
    std::byte pixel[8] = {};
    D3DCOLOR back = 0;
    // A compressed format has no single pixel to write, and a depth format holds no colour, so
    // both report false.
    EXPECT_FALSE(PackColour(D3DFMT_DXT1, 0xFFFFFFFF, pixel));
    EXPECT_FALSE(UnpackColour(D3DFMT_D24S8, pixel, back));
}
