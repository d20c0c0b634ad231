/*
 * Checks the image steps that work on plain pixel arrays: turning TGA pixels into ARGB words,
 * rearranging a strip of cube faces into a column, cropping faces and choosing a halving shift.
 * The inputs are built in memory, so no device has to be opened. The strip and crop images encode
 * each pixel's position in its value, so a wrong index shows up as a wrong number.
 */
#include "render/TextureImages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TextureImagesTest, TgaPixelsBecomeArgb)
{
    struct Case {
        std::uint8_t depth;
        std::uint8_t alphaBits;
        std::vector<std::uint8_t> bytes;
        std::uint32_t expected;
    };
    // Bytes stand in TGA order, blue first, and 16-bit pixels low byte first: 0x10, 0x42 is
    // 0x4210, and 16 in a five-bit channel widens to 0x84, not 0x80.
    const Case cases[] = {
        {24, 0, {0x33, 0x22, 0x11}, 0xFF112233},
        {32, 8, {0x33, 0x22, 0x11, 0x80}, 0x80112233},
        {16, 0, {0x1F, 0x00}, 0xFF0000FF},  // no alpha bits: opaque
        {16, 1, {0x1F, 0x00}, 0x000000FF},  // alpha bit clear
        {16, 1, {0x00, 0xFC}, 0xFFFF0000},  // alpha bit set, red 31
        {16, 0, {0x10, 0x42}, 0xFF848484},  // 16 in every channel
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> pixels = c.bytes;
        TgaImageInfo info{2, c.alphaBits, pixels.data(), c.depth, 1, 1};
        std::vector<std::uint32_t> argb = rdiTgaToArgb(info);
        ASSERT_EQ(argb.size(), 1u);
        EXPECT_EQ(argb[0], c.expected) << int{c.depth} << " bits";
    }
    // An empty result is the sign of failure, here for greyscale and for missing pixels.
    std::uint8_t grey = 7;
    EXPECT_TRUE(rdiTgaToArgb(TgaImageInfo{3, 0, &grey, 8, 1, 1}).empty());
    EXPECT_TRUE(rdiTgaToArgb(TgaImageInfo{2, 0, nullptr, 24, 1, 1}).empty());
}

TEST(TextureImagesTest, StripFacesGoOneBelowTheOther)
{
    // A strip of six 2 x 2 faces; each pixel holds face x 16 + y x 2 + x.
    std::vector<std::uint32_t> strip(12 * 2);
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 12; ++x)
            strip[y * 12 + x] = (x / 2) * 16 + y * 2 + x % 2;
    // Strip pixel (5, 1) holds 2 x 16 + 2 + 1 = 35 and must land in row 5, column 1.
    std::vector<std::uint32_t> column = rdiStripToColumn(strip, 2);
    for (std::uint32_t row = 0; row < 12; ++row)
        for (std::uint32_t x = 0; x < 2; ++x)
            EXPECT_EQ(column[row * 2 + x], (row / 2) * 16 + (row % 2) * 2 + x);
}

TEST(TextureImagesTest, CropKeepsTheTopLeftOfEveryFace)
{
    // Two faces of 3 x 3; each pixel holds face x 100 + y x 10 + x.
    std::vector<std::uint32_t> image(3 * 3 * 2);
    // Index 13 is face 1, row 1, column 1, so it holds 111.
    for (std::uint32_t i = 0; i < image.size(); ++i)
        image[i] = (i / 9) * 100 + (i % 9 / 3) * 10 + i % 3;
    EXPECT_EQ(rdiCropFaces(image, 3, 3, 2, 2, 2), (std::vector<std::uint32_t>{0, 1, 10, 11, 100, 101, 110, 111}));
}

TEST(TextureImagesTest, FitShiftNeverLeavesASideAboveTheMaximum)
{
    struct Case {
        std::uint32_t width, height, maxWidth, maxHeight;
        std::int32_t shift;
    };
    // The side that needs more halvings decides: 5000 halved once is 2500, still above 2048, so
    // the shift is 2.
    const Case cases[] = {
        {2048, 2048, 2048, 2048, 0}, {4096, 256, 2048, 2048, 1}, {3000, 16, 2048, 2048, 1},
        {16, 5000, 2048, 2048, 2},   {8192, 8192, 2048, 4096, 2}, {1, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rdiFitShift(c.width, c.height, c.maxWidth, c.maxHeight), c.shift) << c.width << " x " << c.height;
    }
}

} // namespace
