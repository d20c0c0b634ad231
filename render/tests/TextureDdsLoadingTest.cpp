/*
 * Checks when a texture name is served from a DDS file and when from a TGA file, and what the
 * texture record then holds. Tests write small files into a Textures directory, set
 * TexturePreferDds, load by name without extension and inspect the record and the backend's level
 * data. The files are built so that size, colour or alpha tells which file, level or face was
 * used. The device is opened by each test itself, because one of them changes the adapter's
 * abilities first.
 */
#include "render/TextureSettings.h"
#include "render/tests/TextureFixture.h"
#include "testing/DdsFixture.h"

#include <string>
#include <vector>

namespace {

// A 16 x 16 DXT file with three levels whose blocks are solid colours, level
// by level red, green and blue.
std::string ThreeLevelDxt(const char* fourCC)
{
    DdsFixture f = DdsBlockFixture(fourCC, 16, 16);
    f.mipCount = 3;
    const bool dxt1 = std::string(fourCC) == "DXT1";
    // A DXT5 block is 16 bytes, eight for alpha before the eight for colour; the FF bytes make it
    // fully opaque. A DXT1 block has the colour part alone.
    auto blocks = [&](int count, std::uint16_t colour) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += (dxt1 ? "" : std::string(8, '\xFF')) + DdsSolidDxt1Block(colour);
        return out;
    };
    // Blocks cover 4 x 4 texels, so levels of 16, 8 and 4 texels a side need 16, 4 and 1 blocks.
    f.surfaces = blocks(16, 0xF800) + blocks(4, 0x07E0) + blocks(1, 0x001F);
    return MakeDdsFile(f);
}

class TextureDdsLoadingTest : public TextureTest {
protected:
    void SetUp() override { std::filesystem::create_directory("Textures"); }
    void WriteGreyTga(const std::string& fileName, int size)
    {
        WriteTga(fileName, size, size, 24, [](int, int) { return std::vector<std::uint8_t>{9, 9, 9}; });
    }
    // The first bytes of a level as the recording backend holds it.
    static std::string Head(TextureHandle handle, UINT level, std::size_t bytes, int face = -1)
    {
        const PixelStore& p = Level(handle, level, face);
        return std::string(reinterpret_cast<const char*>(p.Bytes().data()), bytes);
    }
};

TEST_F(TextureDdsLoadingTest, DdsFileIsReadOnlyWhenPreferred)
{
    Open();
    WriteFileBytes("Textures/wall.dds", ThreeLevelDxt("DXT1"));
    // The two files share a name and differ in size, so a width of 8 means TGA and 16 means DDS.
    WriteGreyTga("Textures/wall.tga", 8);
    ASSERT_FALSE(TexturePreferDds); // as the first device creation leaves it

    const TextureHandle tga = rdLoadTexture("Textures\\wall", 0, 0, -1);
    ASSERT_GE(tga, 0);
    EXPECT_EQ(GetTextureWidth(tga), 8u);
    EXPECT_NE(Record(tga).pixelFormat.format, D3DFMT_UNKNOWN);
    // Released first, because a name that is still loaded returns its existing handle, as the last
    // check here shows, and the DDS file would not be read.
    rdReleaseTexture(tga);

    TexturePreferDds = true;
    const TextureHandle dds = rdLoadTexture("Textures\\wall", 0, 0, -1);
    ASSERT_GE(dds, 0);
    EXPECT_EQ(GetTextureWidth(dds), 16u);
    EXPECT_STREQ(rdGetTextureName(dds), "Textures\\wall");
    EXPECT_EQ(rdLoadTexture("TEXTURES\\WALL", 0, 0, -1), dds);
}

TEST_F(TextureDdsLoadingTest, RecordOfADdsTexture)
{
    Open();
    TexturePreferDds = true;
    WriteFileBytes("Textures/dxt1.dds", ThreeLevelDxt("DXT1"));
    WriteFileBytes("Textures/dxt5.dds", ThreeLevelDxt("DXT5"));
    DdsFixture argb;
    argb.surfaces = std::string(64, '\x80');
    WriteFileBytes("Textures/argb.dds", MakeDdsFile(argb));
    // Taken after Open, so textures already counted do not disturb the sum.
    const std::uint32_t bytesBefore = g_textureStatistics.bytes;

    struct Case {
        const char* name;
        std::uint32_t kind;
        D3DFORMAT format;
        std::uint32_t size, levels, bytes;
    };
    // Levels run down to 1 x 1 even though the DXT files hold three. Block formats cannot go below
    // one block, so DXT1 needs 128, 32 and then 8 bytes for each of the sizes 4, 2 and 1.
    const Case cases[] = {
        {"Textures\\dxt1", 0, D3DFMT_DXT1, 16, 5, 128 + 32 + 8 + 8 + 8},
        {"Textures\\dxt5", 1, D3DFMT_DXT5, 16, 5, 256 + 64 + 16 + 16 + 16},
        {"Textures\\argb", 0, D3DFMT_A8R8G8B8, 4, 3, 64 + 16 + 4}, // alpha, yet not kind 1
    };
    std::uint32_t bytes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The third argument is 1 for each load, yet the DXT1 and ARGB records get kind 0: the
        // kind follows the file. The second argument becomes the owner tag, which releases all
        // three together at the end.
        const TextureHandle h = rdLoadTexture(c.name, 2, 1, 1500); // the wanted slot is not used
        ASSERT_GE(h, 0);
        EXPECT_LT(h, 3);
        const TextureRecord& t = Record(h);
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.width, c.size);
        EXPECT_EQ(t.height, c.size);
        EXPECT_EQ(t.levelCount, c.levels);
        EXPECT_EQ(t.byteSize, c.bytes);
        EXPECT_EQ(t.ownerTag, 2u);
        // The record's pixel format stays unknown for a DDS texture; the real one is found on the
        // Direct3D texture, as checked below.
        EXPECT_EQ(t.pixelFormat.format, D3DFMT_UNKNOWN);
        EXPECT_EQ(t.pixelFormat.bytesPerPixel, 0u);
        EXPECT_FALSE(t.dynamic);
        EXPECT_FALSE(t.volume);
        ASSERT_NE(t.texture, nullptr);
        D3DSURFACE_DESC desc;
        t.texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Format, c.format);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
        bytes += c.bytes;
    }
    EXPECT_EQ(g_textureStatistics.bytes, bytesBefore + bytes);
    EXPECT_EQ(rdReleaseTexturesByTag(2), 3);
}

TEST_F(TextureDdsLoadingTest, TgaFileServesWhenTheDdsFileFails)
{
    Open();
    TexturePreferDds = true;
    std::string truncated = ThreeLevelDxt("DXT1");
    // One missing byte is enough for the DDS file to be refused and the TGA file beside it to be
    // used.
    truncated.pop_back();
    WriteFileBytes("Textures/cut.dds", truncated);
    WriteGreyTga("Textures/cut.tga", 4);
    WriteGreyTga("Textures/plain.tga", 4);
    // No TGA file stands beside this one, so the load has nothing to fall back on and returns -1.
    WriteFileBytes("Textures/only.dds", "DDS but not really");

    for (const char* name : {"Textures\\cut", "Textures\\plain"}) {
        SCOPED_TRACE(name);
        const TextureHandle h = rdLoadTexture(name, 0, 0, 40); // the TGA path takes the wanted slot
        EXPECT_EQ(h, 40);
        EXPECT_EQ(GetTextureWidth(h), 4u);
        EXPECT_EQ(Record(h).pixelFormat.format, D3DFMT_R8G8B8);
        // Frees slot 40, which the next name asks for too.
        rdReleaseTexture(h);
    }
    EXPECT_EQ(rdLoadTexture("Textures\\only", 0, 0, -1), -1);
}

TEST_F(TextureDdsLoadingTest, DetailShiftTakesTheFilesSmallerLevel)
{
    Open();
    TexturePreferDds = true;
    WriteFileBytes("Textures/shift.dds", ThreeLevelDxt("DXT1"));
    // A shift of 1 skips the file's 16 x 16 level. The texture starts at the green 8 x 8 one and
    // has four levels: 8, 4, 2 and 1.
    TextureDetailShift = 1;
    const TextureHandle h = rdLoadTexture("Textures\\shift", 0, 0, -1);
    ASSERT_GE(h, 0);
    EXPECT_EQ(TextureDetailShift, 1);
    EXPECT_EQ(GetTextureWidth(h), 8u);
    EXPECT_EQ(Record(h).levelCount, 4u);
    EXPECT_EQ(Head(h, 0, 8), DdsSolidDxt1Block(0x07E0));
    EXPECT_EQ(Head(h, 1, 8), DdsSolidDxt1Block(0x001F));
}

// Six DXT5 faces of 8 x 8 whose first alpha byte tells the face.
void WriteCubeDds(const char* fileName)
{
    DdsFixture f = DdsBlockFixture("DXT5", 8, 8);
    f.cube = true;
    // An 8 x 8 face takes four blocks. The colour is the same on all faces, so the alpha bytes 0,
    // 40, up to 200 are what tells them apart.
    for (int face = 0; face < 6; ++face)
        for (int block = 0; block < 4; ++block)
            f.surfaces += std::string(8, static_cast<char>(face * 40)) + DdsSolidDxt1Block(0xF800);
    WriteFileBytes(fileName, MakeDdsFile(f));
}

TEST_F(TextureDdsLoadingTest, CubeDdsFileGivesACubeTexture)
{
    Open();
    TexturePreferDds = true;
    WriteCubeDds("Textures/sky.dds");
    const TextureHandle h = rdLoadTexture("Textures\\sky", 0, 0x100, -1);
    ASSERT_GE(h, 0);
    const TextureRecord& t = Record(h);
    // The requested 0x100 for a cube, joined with 1 for the alpha of DXT5.
    EXPECT_EQ(t.kind, 0x101u);
    EXPECT_EQ(t.width, 8u);
    EXPECT_EQ(t.height, 8u);
    ASSERT_NE(t.cubeTexture, nullptr);
    EXPECT_EQ(t.texture, nullptr);
    EXPECT_EQ(t.levelCount, 4u);
    // Four blocks of 16 bytes for 8 x 8, then one block for each of 4, 2 and 1, times six faces.
    EXPECT_EQ(t.byteSize, 6u * (64 + 16 + 16 + 16));
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(Head(h, 0, 1, face), std::string(1, static_cast<char>(face * 40))) << "face " << face;
}

TEST_F(TextureDdsLoadingTest, CubeGetsOneLevelWithoutLinearMipFiltering)
{
    // Cleared before Open, so the device starts without linear filtering between cube levels; the
    // cube then gets its 64-byte top level per face and no more.
    Adapter().caps.CubeTextureFilterCaps &= ~static_cast<DWORD>(D3DPTFILTERCAPS_MIPFLINEAR);
    Open();
    TexturePreferDds = true;
    WriteCubeDds("Textures/sky.dds");
    const TextureHandle h = rdLoadTexture("Textures\\sky", 0, 0x100, -1);
    ASSERT_GE(h, 0);
    EXPECT_EQ(Record(h).levelCount, 1u);
    EXPECT_EQ(Record(h).byteSize, 6u * 64);
}

} // namespace
