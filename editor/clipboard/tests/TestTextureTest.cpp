/*
 * Checks the values behind the test texture without a device or a material: the generated pattern,
 * the repeating of a tile, and the fallback to the pattern when a file gives no tile.
 */
#include "editor/clipboard/TestTexture.h"
#include "testing/TempDir.h"
#include "testing/TgaFixture.h"

#include <gtest/gtest.h>

#include <string>

TEST(TestTextureTest, ThePatternHasBlackHalvesAndColouredQuartersInEachCell)
{
    // A 0 x 0 tile selects the pattern.
    const TestTile none;
    const struct {
        int x, y;
        std::uint32_t value;
    } cases[] = {
        {5, 3, 0},        {3, 5, 0x00800A}, {1, 9, 0x80000A}, {9, 12, 0x800080},
        {7, 7, 0},        {21, 19, 0},      {19, 21, 0x00800A}, // the next cell repeats it
    };
    for (const auto& c : cases)
        EXPECT_EQ(TestTextureValue(none, c.x, c.y), c.value) << c.x << "," << c.y;
}

TEST(TestTextureTest, ATileRepeatsAndOnlyTrueColourFilesAreTiles)
{
    TempDir dir;
    // 3 x 2, rows from the top, B G R
    std::string pixels;
    // Each channel has its own range, so a swapped channel or a wrong pixel shows in the value.
    for (int i = 0; i < 6; ++i)
        pixels += std::string{char(i), char(10 + i), char(20 + i)};
    WriteFileBytes("tile.tga", MakeTgaFile({2, 0, 3, 2, 24, 0x20, {}, pixels}));
    const TestTile tile = LoadTestTile("tile.tga");
    ASSERT_EQ(tile.width, 3);
    ASSERT_EQ(tile.height, 2);
    // Pixel 1 * 3 + 1 = 4 has blue 4, green 14 and red 24, which is 0x180E04.
    EXPECT_EQ(TestTextureValue(tile, 4, 3), 0x180E04u) << "tile (1, 1)";
    EXPECT_EQ(TestTextureValue(tile, 0, 0), 0x140A00u);

    WriteFileBytes("grey.tga", MakeTgaFile({3, 0, 2, 2, 8, 0x20, {}, std::string(4, '\x50')}));
    // An 8-bit file and a missing one must end the same way.
    for (const char* path : {"grey.tga", "missing.tga"}) {
        const TestTile notTile = LoadTestTile(path);
        EXPECT_EQ(notTile.width, 0) << path;
        EXPECT_EQ(TestTextureValue(notTile, 3, 5), 0x00800Au) << path;
    }
}
