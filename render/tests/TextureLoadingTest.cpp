/*
 * Loads TGA files through rdLoadTexture and compares handles, kinds and texels with what the
 * recording backend holds. A load takes a name without its extension, finds the file, halves the
 * image as far as the device and the detail shift ask, fills the levels and puts a record into
 * g_renderDevice.textures. A name that is already loaded gives back its existing handle, so a test
 * that rewrites a file must release the texture before loading it again. TextureDetailShift,
 * TextureBuildMipmaps, TextureBumpScale and the adapter caps are globals that steer a load, so
 * they are set before the call.
 */
#include "foundation/PackFileSystem.h"
#include "render/TextureSettings.h"
#include "render/tests/TextureFixture.h"
#include "testing/PackArchiveWriter.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class TextureLoadingTest : public TextureTest {
protected:
    void SetUp() override
    {
        // The folder is relative to the current directory and must exist before a test writes its
        // first file.
        std::filesystem::create_directory("Textures");
        Open();
    }
    // A 32-bit texel as ARGB from a level of an A8R8G8B8 texture.
    static std::uint32_t Argb(TextureHandle h, UINT level, int x, int y, int face = -1)
    {
        return Texel32(h, level, x, y, face);
    }
};

Bytes Grey(int v)
{
    return {static_cast<std::uint8_t>(v)};
}

// TGA stores a colour pixel blue first, so Bgra(1, 2, 3, 4) reads back as the texel 0x04030201.
Bytes Bgra(int b, int g, int r, int a)
{
    return {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(r),
            static_cast<std::uint8_t>(a)};
}

TEST_F(TextureLoadingTest, ImageDepthDecidesColourKind)
{
    WriteTga("Textures/rgb.tga", 512, 512, 24, [](int, int) { return Bytes{1, 2, 3}; });
    WriteTga("Textures/rgba.tga", 4, 4, 32, [](int, int) { return Bgra(1, 2, 3, 4); });
    WriteTga("Textures/grey.tga", 4, 4, 8, [](int, int) { return Grey(9); });
    // The kind asked for yields to the image: 24 bits asked as kind 1 become kind 0, and 32 bits
    // asked as kind 0 become kind 1. An 8-bit image is no colour source and fails.
    TextureHandle rgb = rdLoadTexture("Textures\\rgb", 0, 1, -1);
    TextureHandle rgba = rdLoadTexture("Textures\\rgba", 0, 0, -1);
    ASSERT_GE(rgb, 0);
    ASSERT_GE(rgba, 0);
    EXPECT_EQ(GetTextureKind(rgb), 0u);
    EXPECT_EQ(GetTextureKind(rgba), 1u);
    EXPECT_EQ(Record(rgba).pixelFormat.format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(Argb(rgba, 0, 3, 3), 0x04030201u);
    EXPECT_STREQ(rdGetTextureName(rgb), "Textures\\rgb");
    EXPECT_EQ(rdLoadTexture("Textures\\grey", 0, 0, -1), -1);
    EXPECT_EQ(rdLoadTexture("Textures\\missing", 0, 0, -1), -1);
    EXPECT_EQ(rdLoadTexture(nullptr, 0, 0, -1), -1);
    EXPECT_EQ(rdLoadTexture("Textures\\rgb", 0, 7, -1), -1); // a kind no loader makes
}

TEST_F(TextureLoadingTest, SameNameSharesOneTextureWithoutRegardToCase)
{
    WriteTga("Textures/Stone.tga", 4, 4, 24, [](int, int) { return Bytes{0, 0, 0}; });
    TextureHandle h = rdLoadTexture("textures\\stone", 0, 0, -1);
    ASSERT_GE(h, 0);
    const std::size_t created = Log().Count("CreateTexture");
    // The name is already loaded, so the other tag, the colour kind 1 and the wanted slot 7 change
    // nothing; no second texture is created either.
    EXPECT_EQ(rdLoadTexture("textures\\stone", 2, 1, 7), h);
    EXPECT_EQ(rdLoadTexture("TEXTURES\\STONE", 0, 0, -1), h);
    EXPECT_EQ(rdFindTexture("Textures\\Stone"), h);
    EXPECT_EQ(Log().Count("CreateTexture"), created);
    // Loads are not counted: three loads of the name end with this one release, after which the
    // name is no longer found.
    EXPECT_EQ(rdReleaseTexture(h), 0);
    EXPECT_EQ(rdFindTexture("textures\\stone"), -1);
    EXPECT_EQ(rdFindTexture(nullptr), -1);
}

TEST_F(TextureLoadingTest, AnotherKindUnderTheSameNameIsLoadedOnItsOwn)
{
    WriteTga("Textures/bumps.tga", 4, 4, 24, [](int x, int) { return Bytes{static_cast<std::uint8_t>(x * 10), 0, 0}; });
    TextureHandle colour = rdLoadTexture("Textures\\bumps", 0, 0, -1);
    // Asking for kind 4 on a 24-bit image makes kind 5. Later requests match by family, not by
    // exact number: 4 finds the kind 5 texture and 1 finds the kind 0 one.
    TextureHandle normals = rdLoadTexture("Textures\\bumps", 0, 4, -1);
    ASSERT_GE(colour, 0);
    ASSERT_GE(normals, 0);
    EXPECT_NE(colour, normals);
    EXPECT_EQ(GetTextureKind(normals), 5u);
    EXPECT_EQ(rdLoadTexture("Textures\\bumps", 0, 4, -1), normals);
    EXPECT_EQ(rdLoadTexture("Textures\\bumps", 0, 1, -1), colour);
    // A search by name alone gives the colour texture, which was loaded first.
    EXPECT_EQ(rdFindTexture("Textures\\bumps"), colour);
}

TEST_F(TextureLoadingTest, NameBeyondThePathLimitIsRefused)
{
    const std::string longest(251, 'a');
    // The limit counts the folder: "Textures\" has 9 characters, and 9 + 246 = 255 still passes.
    // The extension is not part of that count.
    WriteTga("Textures/" + longest.substr(0, 246) + ".tga", 2, 2, 24, [](int, int) { return Bytes{0, 0, 0}; });
    EXPECT_GE(rdLoadTexture(("Textures\\" + longest.substr(0, 246)).c_str(), 0, 0, -1), 0); // 255 characters
    EXPECT_EQ(rdLoadTexture(("Textures\\" + longest.substr(0, 247)).c_str(), 0, 0, -1), -1);
}

TEST_F(TextureLoadingTest, WantedSlotAndOwnerTag)
{
    WriteTga("Textures/a.tga", 2, 2, 24, [](int, int) { return Bytes{0, 0, 0}; });
    // After the name come the owner tag, the kind and the wanted slot; -1 in the last place leaves
    // the choice of slot to the table.
    TextureHandle h = rdLoadTexture("Textures\\a", 2, 0, 40);
    EXPECT_EQ(h, 40);
    EXPECT_EQ(Record(h).ownerTag, 2u);
    EXPECT_EQ(rdReleaseTexturesByTag(2), 1);
}

TEST_F(TextureLoadingTest, LargeImageIsFittedToTheDeviceAndShiftRestored)
{
    struct Case {
        int width, height;
        std::uint32_t maxWidth, maxHeight;
        std::int32_t detailShift;
        std::uint32_t expectedWidth, expectedHeight;
    };
    // The larger of the two shifts wins. For 256 x 64 on a 64 x 64 device the fit needs 2, so a
    // detail shift of 1 is raised to 2 (64 x 16), while 3 stays 3 (32 x 8). A detail shift of -1
    // asks for no halving of its own.
    const Case cases[] = {
        {4096, 256, 2048, 2048, -1, 2048, 128},
        {3000, 16, 2048, 2048, -1, 1500, 8}, // rounds so that the maximum is never exceeded
        {64, 1024, 256, 256, -1, 16, 256},
        {64, 64, 2048, 2048, 1, 32, 32},
        {256, 64, 64, 64, 1, 64, 16}, // the fit needs more than the detail shift gives
        {256, 64, 64, 64, 3, 32, 8},  // and less
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", shift " << c.detailShift);
        // The caps are changed on the open device's state, since the loader's limit comes from
        // there and the device need not be created again for each case.
        g_renderDevice.adapter.caps.MaxTextureWidth = c.maxWidth;
        g_renderDevice.adapter.caps.MaxTextureHeight = c.maxHeight;
        WriteTga("Textures/big.tga", c.width, c.height, 24, [](int, int) { return Bytes{1, 2, 3}; });
        TextureDetailShift = c.detailShift;
        TextureHandle h = rdLoadTexture("Textures\\big", 0, 0, -1);
        ASSERT_GE(h, 0);
        EXPECT_EQ(GetTextureWidth(h), c.expectedWidth);
        EXPECT_EQ(GetTextureHeight(h), c.expectedHeight);
        // The fit may need a larger shift for this one image, but that must not leak into the
        // setting that later loads use.
        EXPECT_EQ(TextureDetailShift, c.detailShift);
        // Every case uses the same name; without the release the next load would return this
        // texture instead of reading the new file.
        rdReleaseTexture(h);
    }
    g_renderDevice.adapter.caps.MaxTextureWidth = 2048;
    WriteTga("Textures/line.tga", 8, 1, 24, [](int, int) { return Bytes{1, 2, 3}; });
    TextureDetailShift = 1;
    // 8 x 1 halved once is 4 x 0, which cannot be a texture. The failed load must leave the shift
    // alone too.
    EXPECT_EQ(rdLoadTexture("Textures\\line", 0, 0, -1), -1); // a side of 0
    EXPECT_EQ(TextureDetailShift, 1);
}

TEST_F(TextureLoadingTest, DetailShiftAveragesTheImage)
{
    // Each 2 x 2 block holds two pixels of either colour, so every halved texel is their mean:
    // blue 100, green 75, red 50, alpha 155, or 0x9B324B64. Averaging along one row alone would
    // give the same, so the next test checks the position of the blocks.
    WriteTga("Textures/checker.tga", 256, 256, 32,
             [](int x, int y) { return (x + y) % 2 ? Bgra(200, 100, 0, 255) : Bgra(0, 50, 100, 55); });
    TextureDetailShift = 1;
    TextureHandle h = rdLoadTexture("Textures\\checker", 0, 0, -1);
    ASSERT_GE(h, 0);
    EXPECT_EQ(GetTextureWidth(h), 128u);
    EXPECT_EQ(Argb(h, 0, 17, 99), 0x9B324B64u);
}

TEST_F(TextureLoadingTest, OddSizesConvertWithoutSkew)
{
    // Texel (x, y) holds x in blue and y in green; any skew shows at once.
    WriteTga("Textures/odd.tga", 7, 5, 32, [](int x, int y) { return Bgra(x * 2, y * 2, 0, 255); });
    // 7 x 5 becomes 3 x 2: the odd last column and row are dropped. Columns 2x and 2x + 1 hold 4x
    // and 4x + 2, whose mean is 4x + 1; rows work the same way. Texel (2, 1) therefore has blue 9
    // and green 5.
    TextureDetailShift = 1;
    TextureHandle shifted = rdLoadTexture("Textures\\odd", 0, 0, -1);
    ASSERT_GE(shifted, 0);
    EXPECT_EQ(GetTextureWidth(shifted), 3u);
    EXPECT_EQ(GetTextureHeight(shifted), 2u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Argb(shifted, 0, x, y), 0xFF000000u | (4 * y + 1) << 8 | (4 * x + 1)) << x << ", " << y;

    // With no shift the same halving has to show up in mip level 1 instead of level 0.
    TextureDetailShift = -1;
    WriteTga("Textures/seven.tga", 7, 7, 32, [](int x, int y) { return Bgra(x * 2, y * 2, 0, 255); });
    TextureHandle mipped = rdLoadTexture("Textures\\seven", 0, 0, -1);
    ASSERT_GE(mipped, 0);
    // The chain stops before a side would become 1: 7 x 7, then 3 x 3.
    ASSERT_EQ(Record(mipped).texture->GetLevelCount(), 2u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Argb(mipped, 1, x, y), 0xFF000000u | (4 * y + 1) << 8 | (4 * x + 1)) << x << ", " << y;
}

TEST_F(TextureLoadingTest, SixteenBitImagesAreConverted)
{
    TgaFixture f;
    f.width = 2;
    f.height = 1;
    f.pixelDepth = 16;
    f.descriptor = 0x21;                              // one alpha bit, top down
    // Low byte first, the pixels are 0x801F (alpha bit and blue 31) and 0x03E0 (green 31, alpha
    // bit clear).
    f.pixels = std::string("\x1F\x80\xE0\x03", 4); // opaque blue, transparent green
    WriteFileBytes("Textures/sixteen.tga", MakeTgaFile(f));
    TextureHandle h = rdLoadTexture("Textures\\sixteen", 0, 0, -1);
    ASSERT_GE(h, 0);
    // A single alpha bit is enough to make the texture kind 1.
    EXPECT_EQ(GetTextureKind(h), 1u);
    EXPECT_EQ(Argb(h, 0, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(Argb(h, 0, 1, 0), 0x0000FF00u);

    f.pixels.resize(3); // the file ends inside the pixels
    WriteFileBytes("Textures/short.tga", MakeTgaFile(f));
    EXPECT_EQ(rdLoadTexture("Textures\\short", 0, 0, -1), -1);
}

// The file with an image id of 9 bytes after its header.
std::string WithImageId(std::string tga)
{
    // The first header byte gives the length of the id that sits between header and pixels, and
    // "by a hand" is 9 characters. A loader that did not skip it would start two pixels and one
    // byte too early.
    tga[0] = 9;
    return tga.insert(kTgaHeaderSize, "by a hand");
}

// A 32-bit image stored from the top is read straight into level 0 and
// halved level by level; each level holds what the same image stored from
// the bottom (turned and converted first) gives.
TEST_F(TextureLoadingTest, TopDownImagesFillTheLevelsAsBottomUpOnesDo)
{
    struct Case {
        int width, height;
        bool mipmaps;
        std::int32_t detailShift; // a material's full detail is 0
        UINT rowPadding;
    };
    const Case cases[] = {
        {7, 5, true, -1, 0},  // odd sides: a level of 3 x 2
        {5, 7, true, 0, 12},  // rows with bytes past their texels
        {1, 8, true, -1, 0},  // a 1 x N chain: only level 0 is written, the others read as zeros
        {8, 1, true, 0, 12},
        {64, 16, true, -1, 12}, // down to 8 x 2
        {64, 16, false, -1, 0},
        {1, 1, true, -1, 0},
    };
    // The channels follow different formulas in x and y, so swapped channels, turned rows or
    // shifted columns change the bytes. Bgra cuts larger values to a byte: x = 63 gives 442,
    // stored as 186.
    auto pixel = [](int x, int y) { return Bgra(x * 7 + 1, y * 5 + 2, x + y + 3, 255 - x); };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (c.mipmaps ? " mipmapped" : "")
                                        << ", padding " << c.rowPadding);
        // The padding has to be set before the loads, because it shapes the rows of the textures
        // they create.
        backend.Config().rowPadding = c.rowPadding;
        TextureBuildMipmaps = c.mipmaps;
        TextureDetailShift = c.detailShift;
        WriteFileBytes("Textures/down.tga", WithImageId(TgaBytes(c.width, c.height, 32, pixel, true)));
        WriteFileBytes("Textures/up.tga", WithImageId(TgaBytes(c.width, c.height, 32, pixel, false)));
        TextureHandle down = rdLoadTexture("Textures\\down", 0, 0, -1);
        TextureHandle up = rdLoadTexture("Textures\\up", 0, 0, -1);
        ASSERT_GE(down, 0);
        ASSERT_GE(up, 0);
        EXPECT_EQ(GetTextureKind(down), 1u);
        // Comparing the two textures alone would miss a mistake common to both, so one corner is
        // also checked against the source pixel.
        const Bytes last = pixel(c.width - 1, c.height - 1);
        // The bytes are widened to unsigned before the shift; as an int, an alpha of 128 or more
        // shifted by 24 would not fit.
        EXPECT_EQ(Argb(down, 0, c.width - 1, c.height - 1),
                  std::uint32_t{last[3]} << 24 | std::uint32_t{last[2]} << 16 | std::uint32_t{last[1]} << 8 | last[0]);
        const UINT levels = Record(up).texture->GetLevelCount();
        ASSERT_EQ(Record(down).texture->GetLevelCount(), levels);
        // Whole buffers are compared, row padding included, so both ways of loading must leave the
        // bytes past the texels alike.
        for (UINT level = 0; level < levels; ++level)
            EXPECT_EQ(Level(down, level).Bytes(), Level(up, level).Bytes()) << "level " << level;
        // Both names return in the next case with new files, so both textures have to go first.
        rdReleaseTexture(down);
        rdReleaseTexture(up);
    }
}

// A file that holds fewer pixels than its header gives loads nothing, both
// when that shows before the texture is made and when it shows only while
// level 0 is being read (an archive cut short after it was mounted).
TEST_F(TextureLoadingTest, ImageThatEndsEarlyLeavesNothingLoaded)
{
    const std::string whole = TgaBytes(16, 16, 32, [](int x, int y) { return Bgra(x, y, 1, 2); });
    // Only the last pixel is missing, which the file's length gives away before anything is
    // created.
    WriteFileBytes("Textures/cut.tga", whole.substr(0, whole.size() - 4));
    const std::string archive = MakePackArchive({{"textures\\packed.tga", whole}});
    WriteFileBytes("game.pak", archive);
    // Mounting comes before the cut, so the archive's directory is read while the file is whole
    // and still promises the full entry.
    ASSERT_EQ(MountPack("game.pak", 0), kMountOk);
    // Searching the archive for the image's bytes finds where the entry starts, which works
    // because the entry lies there unpacked. Keeping half of it leaves the header and roughly half
    // the rows, so the read fails in the middle of level 0.
    std::filesystem::resize_file("game.pak", archive.find(whole) + whole.size() / 2);
    for (const char* name : {"Textures\\cut", "Textures\\packed"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(rdLoadTexture(name, 0, 1, 40), -1);
        // A texture that had already been created must be given up again: no slot may keep a
        // half-filled record, the wanted slot 40 included.
        EXPECT_TRUE(std::all_of(g_renderDevice.textures.begin(), g_renderDevice.textures.end(),
                                [](const auto& slot) { return slot == nullptr; }));
    }
    WriteFileBytes("Textures/whole.tga", whole);
    EXPECT_EQ(rdLoadTexture("Textures\\whole", 0, 1, 40), 40) << "the wanted slot is free";
    UnmountAllPacks();
}

TEST_F(TextureLoadingTest, CubeStripAndColumnGiveTheSameFaces)
{
    // Red carries the face (face 5 has 200), while blue and green carry the position inside the
    // face, so a swapped face and a misplaced texel can be told apart.
    auto faceColour = [](int face, int x, int y) { return Bgra(x, y, face * 40, 255); };
    WriteTga("Textures/strip.tga", 384, 64, 32, [&](int x, int y) { return faceColour(x / 64, x % 64, y); });
    WriteTga("Textures/column.tga", 64, 384, 32, [&](int x, int y) { return faceColour(y / 64, x, y % 64); });
    WriteTga("Textures/square.tga", 64, 64, 32, [&](int x, int y) { return faceColour(0, x, y); });
    WriteTga("Textures/grey.tga", 64, 384, 8, [](int, int) { return Grey(0); });
    TextureHandle strip = rdLoadTexture("Textures\\strip", 0, 0x100, -1);
    TextureHandle column = rdLoadTexture("Textures\\column", 0, 0x100, -1);
    ASSERT_GE(strip, 0);
    ASSERT_GE(column, 0);
    // 0x100 asks for a cube, and the 32-bit image adds the 1 for alpha.
    EXPECT_EQ(Record(strip).kind, 0x101u);
    EXPECT_EQ(GetTextureWidth(strip), 64u);
    EXPECT_EQ(GetTextureHeight(strip), 64u);
    for (int face = 0; face < 6; ++face) {
        EXPECT_EQ(Argb(strip, 0, 5, 9, face), 0xFF000905u | static_cast<std::uint32_t>(face * 40) << 16);
        EXPECT_EQ(Level(strip, 0, face).Bytes(), Level(column, 0, face).Bytes()) << face;
        // Level 5 is the last one, 2 x 2 texels of a 64 x 64 face, so the whole chain below level
        // 0 was reached.
        EXPECT_EQ(Level(strip, 5, face).Bytes(), Level(column, 5, face).Bytes()) << face;
    }
    // Neither side is six times the other, so there are no six faces to cut out. The greyscale
    // column has the right shape but no colour.
    EXPECT_EQ(rdLoadTexture("Textures\\square", 0, 0x100, -1), -1);
    EXPECT_EQ(rdLoadTexture("Textures\\grey", 0, 0x100, -1), -1);
}

TEST_F(TextureLoadingTest, NormalMapsFromHeightImages)
{
    WriteTga("Textures/flat.tga", 8, 8, 8, [](int, int) { return Grey(100); });
    WriteTga("Textures/flat24.tga", 8, 8, 24, [](int, int) { return Bytes{100, 77, 0}; });
    WriteTga("Textures/ramp.tga", 8, 8, 8, [](int x, int) { return Grey(x * 20); });
    TextureHandle flat = rdLoadTexture("Textures\\flat", 0, 4, -1);
    TextureHandle flat24 = rdLoadTexture("Textures\\flat24", 0, 4, -1);
    TextureHandle ramp = rdLoadTexture("Textures\\ramp", 0, 4, -1);
    ASSERT_GE(flat, 0);
    ASSERT_GE(flat24, 0);
    ASSERT_GE(ramp, 0);
    // An 8-bit height image gives a normal map without alpha. A 24-bit one gives kind 5, whose
    // alpha is taken from green: 77 is 0x4D.
    EXPECT_EQ(GetTextureKind(flat), 4u);
    EXPECT_EQ(GetTextureKind(flat24), 5u);
    EXPECT_EQ(Record(flat24).pixelFormat.format, D3DFMT_A8R8G8B8);
    // Equal heights give a normal pointing straight out: blue full, red and green in the middle.
    // The loop steps over bytes without the row pitch, so it relies on rows of exactly 8 x 3 = 24
    // bytes.
    for (std::size_t i = 0; i < 8 * 8 * 3; i += 3) {
        const std::byte* bgr = Level(flat, 0).Bytes().data() + i;
        EXPECT_EQ(std::to_integer<int>(bgr[0]), 255);
        EXPECT_EQ(std::to_integer<int>(bgr[1]), 127);
        EXPECT_EQ(std::to_integer<int>(bgr[2]), 127);
    }
    EXPECT_EQ(Argb(flat24, 0, 1, 1), 0x4D7F7FFFu);
    // The vector filter keeps the direction (the packing truncates blue to 254).
    EXPECT_EQ(Argb(flat24, 1, 1, 1), 0x4D7F7FFEu);
    // Rising to the right, the normal leans left: red below 127, green 127.
    const std::byte* texel = Level(ramp, 0).Bytes().data() + 3 * 3 + Level(ramp, 0).RowPitch() * 3;
    EXPECT_LT(static_cast<int>(texel[2]), 127);
    EXPECT_EQ(static_cast<int>(texel[1]), 127);
    WriteTga("Textures/rgba.tga", 4, 4, 32, [](int, int) { return Bgra(0, 0, 0, 0); });
    // A 32-bit image is not accepted as a height source.
    EXPECT_EQ(rdLoadTexture("Textures\\rgba", 0, 4, -1), -1);
}

TEST_F(TextureLoadingTest, DuDvMapsKeepDuInUAndDvInV)
{
    // Red rises by 6 per column, by 2 per row; green is 40.
    WriteTga("Textures/height.tga", 8, 8, 24,
             [](int x, int y) { return Bytes{0, 40, static_cast<std::uint8_t>(x * 6 + y * 2)}; });
    WriteTga("Textures/grey.tga", 8, 8, 8, [](int, int) { return Grey(0); });
    TextureBumpScale = 0.5f; // divides by 1, never by 0
    // The slope spans two texels, from the left neighbour to the right one and from the row above
    // to the row below: 2 x 6 = 12 for U and 2 x 2 = 4 for V.
    TextureHandle plain = rdLoadTexture("Textures\\height", 0, 2, -1);
    TextureHandle lit = rdLoadTexture("Textures\\height", 0, 3, -1);
    ASSERT_GE(plain, 0);
    ASSERT_GE(lit, 0);
    EXPECT_EQ(Record(plain).pixelFormat.format, D3DFMT_V16U16);
    EXPECT_EQ(Record(lit).pixelFormat.format, D3DFMT_X8L8V8U8);
    EXPECT_EQ(GetTextureKind(lit), 3u);
    EXPECT_EQ(Texel32(plain, 0, 3, 3), 0x04000C00u); // V = 4 << 8, U = 12 << 8
    EXPECT_EQ(Texel32(lit, 0, 3, 3), 0x0028040Cu);   // L 40, V 4, U 12
    // Column 0 takes column 7 as its left neighbour, so the map tiles. In row 3 that is red 12 -
    // 48, and -36 as a byte is 0xDC.
    EXPECT_EQ(Texel32(lit, 0, 0, 3) & 0xFF, 0xDCu);  // wrapped: 12 - 48 = -36
    EXPECT_EQ(Texel32(lit, 1, 1, 1), 0x0028040Cu);   // signed average of the block
    // Red and green are both needed, so a greyscale image is refused.
    EXPECT_EQ(rdLoadTexture("Textures\\grey", 0, 2, -1), -1);
    TextureBumpScale = 2.0f;
    // Without this release the load would return the map made with the old scale. Afterwards 12 /
    // 2 = 6 and 4 / 2 = 2, while L stays 40.
    rdReleaseTexture(lit);
    EXPECT_EQ(Texel32(rdLoadTexture("Textures\\height", 0, 3, -1), 0, 3, 3), 0x00280206u);
}

} // namespace
