/*
 * Builds .dds files in memory, loads them through the D3DX texture functions on the recording
 * device and compares the bytes of the resulting levels with what went into the file. A format
 * table and a few size helpers let one test run over many pixel formats, and a seeded byte pattern
 * gives the surfaces differing contents. Further tests cover cube maps, damaged files, levels the
 * loader has to make itself, the optional arguments and device failures. The call log shows
 * whether the device was asked for a texture at all.
 */
#include "platform/d3d8/CubeTexture.h"
#include "platform/d3d8/Formats.h"
#include "platform/d3d8/d3dx/D3DXTexture.h"
#include "platform/d3d8/tests/RecordingFixture.h"
#include "testing/DdsFixture.h"
#include "testing/TgaFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr DWORD kRgb = 0x40, kAlphaPixels = 0x1, kAlphaOnly = 0x2, kLuminance = 0x20000;

// How each format is written in a .dds file, and what a level of it holds.
struct FormatCase {
    D3DFORMAT format;
    const char* fourCC; // null: the plain fields
    DWORD flags, bits, red, green, blue, alpha;
    UINT bytesPerTexel; // per 4 x 4 block for block formats
    int pitchAt8;       // LockRect pitch of an 8-texel-wide level
};

// The pitches follow from the texel size: a DXT1 row of 8 texels is two 8-byte blocks, so 16, and
// an R8G8B8 row is 8 * 3 = 24.
const FormatCase kFormats[] = {
    {D3DFMT_DXT1, "DXT1", 0, 0, 0, 0, 0, 0, 8, 16},
    {D3DFMT_DXT3, "DXT3", 0, 0, 0, 0, 0, 0, 16, 32},
    {D3DFMT_DXT5, "DXT5", 0, 0, 0, 0, 0, 0, 16, 32},
    {D3DFMT_A8R8G8B8, nullptr, kRgb | kAlphaPixels, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 4, 32},
    {D3DFMT_X8R8G8B8, nullptr, kRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0, 4, 32},
    {D3DFMT_R8G8B8, nullptr, kRgb, 24, 0xFF0000, 0xFF00, 0xFF, 0, 3, 24},
    {D3DFMT_R5G6B5, nullptr, kRgb, 16, 0xF800, 0x7E0, 0x1F, 0, 2, 16},
    {D3DFMT_X1R5G5B5, nullptr, kRgb, 16, 0x7C00, 0x3E0, 0x1F, 0, 2, 16},
    {D3DFMT_A1R5G5B5, nullptr, kRgb | kAlphaPixels, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, 2, 16},
    {D3DFMT_A4R4G4B4, nullptr, kRgb | kAlphaPixels, 16, 0xF00, 0xF0, 0xF, 0xF000, 2, 16},
    {D3DFMT_L8, nullptr, kLuminance, 8, 0xFF, 0, 0, 0, 1, 8},
    {D3DFMT_A8, nullptr, kAlphaOnly, 8, 0, 0, 0, 0xFF, 1, 8},
};

bool Blocks(const FormatCase& c)
{
    return c.fourCC != nullptr;
}

// Block formats round up to whole blocks of four texels, so a level 2 texels wide still takes one
// block: (2 + 3) / 4 = 1, or 8 bytes in DXT1.
UINT RowBytes(const FormatCase& c, UINT width)
{
    return Blocks(c) ? (width + 3) / 4 * c.bytesPerTexel : width * c.bytesPerTexel;
}

// Counts rows of blocks for block formats, so heights 1 to 4 all give one row.
UINT Rows(const FormatCase& c, UINT height)
{
    return Blocks(c) ? (height + 3) / 4 : height;
}

// Gives a file description without surface data; the caller adds the levels.
DdsFixture FixtureFor(const FormatCase& c, UINT width, UINT height)
{
    if (Blocks(c))
        return DdsBlockFixture(c.fourCC, width, height);
    DdsFixture f;
    f.width = width;
    f.height = height;
    f.pixelFlags = c.flags;
    f.bitCount = c.bits;
    f.red = c.red, f.green = c.green, f.blue = c.blue, f.alpha = c.alpha;
    return f;
}

// Distinct bytes for every surface, so a level taken from the wrong place shows.
std::string Pattern(std::size_t bytes, int seed)
{
    std::string out(bytes, '\0');
    // Neighbouring bytes differ by 7 and each seed shifts the start by 31, modulo 256: seed 0
    // begins 1, 8, 15 and seed 1 begins 32, 39, 46.
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed) * 31 + 1) & 0xFF);
    return out;
}

class D3DXTextureTest : public RecordingTest {
protected:
    // The defaults leave size, level count and format to the file and switch the colour key off,
    // so a test names only the arguments it is about.
    HRESULT Create(const std::string& file, IDirect3DTexture8** texture, UINT width = D3DX_DEFAULT,
                   UINT height = D3DX_DEFAULT, UINT levels = D3DX_DEFAULT, D3DFORMAT format = D3DFMT_UNKNOWN,
                   D3DCOLOR colorKey = 0)
    {
        return D3DXCreateTextureFromFileInMemoryEx(device, file.data(), static_cast<UINT>(file.size()), width, height,
                                                   levels, 0, format, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                                   colorKey, nullptr, nullptr, texture);
    }
    HRESULT CreateCube(const std::string& file, IDirect3DCubeTexture8** texture, UINT levels = D3DX_DEFAULT,
                       D3DXIMAGE_INFO* info = nullptr)
    {
        return D3DXCreateCubeTextureFromFileInMemoryEx(device, file.data(), static_cast<UINT>(file.size()),
                                                       D3DX_DEFAULT, levels, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                       D3DX_DEFAULT, D3DX_DEFAULT, 0, info, nullptr, texture);
    }
    // The bytes of a level, row by row without the pitch's padding.
    static std::string LevelBytes(IDirect3DSurface8* level, UINT rowBytes, UINT rows)
    {
        const PixelStore& p = level->Pixels();
        std::string out;
        for (UINT y = 0; y < rows; ++y)
            out.append(reinterpret_cast<const char*>(p.Bytes().data()) + static_cast<std::size_t>(y) * p.RowPitch(),
                       rowBytes);
        return out;
    }
    // Only for formats of four bytes per texel. The copy avoids reading a 32-bit value through a
    // byte pointer.
    static std::uint32_t Texel(IDirect3DSurface8* level, UINT x, UINT y)
    {
        const PixelStore& p = level->Pixels();
        std::uint32_t v = 0;
        std::memcpy(&v, p.Bytes().data() + static_cast<std::size_t>(y) * p.RowPitch() + x * 4, 4);
        return v;
    }
};

TEST_F(D3DXTextureTest, EveryFormatKeepsItsLevelsAsTheFileHoldsThem)
{
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(FormatName(c.format));
        DdsFixture f = FixtureFor(c, 8, 4);
        f.mipCount = 3; // 8 x 4, 4 x 2, 2 x 1
        std::vector<std::string> levels;
        for (UINT l = 0; l < 3; ++l) {
            // Levels follow each other in the file without padding. In DXT1 they take 16, 8 and 8
            // bytes, as the two small ones still fill a whole block each.
            levels.push_back(Pattern(std::size_t{RowBytes(c, 8 >> l)} * Rows(c, 4 >> l), static_cast<int>(l)));
            f.surfaces += levels.back();
        }
        const std::string file = MakeDdsFile(f);

        D3DXIMAGE_INFO info;
        ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(file.data(), static_cast<UINT>(file.size()), &info), D3D_OK);
        EXPECT_EQ(info.Width, 8u);
        EXPECT_EQ(info.Height, 4u);
        EXPECT_EQ(info.Depth, 1u);
        EXPECT_EQ(info.MipLevels, 3u);
        EXPECT_EQ(info.Format, c.format);
        EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);
        EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS);

        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(Create(file, &texture), D3D_OK);
        EXPECT_EQ(texture->GetLevelCount(), 4u); // the full chain, down to 1 x 1
        // Only the three levels from the file are compared; the fourth, 1 x 1, is made by the
        // loader and has no counterpart in it.
        for (UINT l = 0; l < 3; ++l) {
            D3DSURFACE_DESC desc;
            ASSERT_EQ(texture->GetLevelDesc(l, &desc), D3D_OK);
            EXPECT_EQ(desc.Format, c.format);
            EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
            EXPECT_EQ(desc.Width, 8u >> l);
            EXPECT_EQ(desc.Height, 4u >> l);
            EXPECT_EQ(LevelBytes(texture->Level(l), RowBytes(c, 8 >> l), Rows(c, 4 >> l)), levels[l]) << "level " << l;
        }
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        EXPECT_EQ(locked.Pitch, c.pitchAt8);
        texture->UnlockRect(0);
        texture->Release();
    }
}

TEST_F(D3DXTextureTest, CubeFileGivesSixFacesInFileOrder)
{
    DdsFixture f = DdsBlockFixture("DXT1", 8, 8);
    f.cube = true;
    f.mipCount = 2;
    // A face's levels stand together before the next face begins: 32 bytes for 8 x 8 (four DXT1
    // blocks), then 8 for 4 x 4. Even seeds mark level 0 and odd ones level 1, so a swapped face
    // or level would show.
    for (int face = 0; face < 6; ++face)
        f.surfaces += Pattern(32, face * 2) + Pattern(8, face * 2 + 1);
    const std::string file = MakeDdsFile(f);

    D3DXIMAGE_INFO info;
    IDirect3DCubeTexture8* cube = nullptr;
    // Two levels are asked for explicitly; the default would ask for the full chain down to 1 x 1.
    ASSERT_EQ(CreateCube(file, &cube, 2, &info), D3D_OK) << backend.Log().Text();
    EXPECT_EQ(info.ResourceType, D3DRTYPE_CUBETEXTURE);
    EXPECT_EQ(info.Width, 8u);
    EXPECT_EQ(info.MipLevels, 2u);
    EXPECT_EQ(info.Format, D3DFMT_DXT1);
    EXPECT_EQ(cube->GetLevelCount(), 2u);
    for (int face = 0; face < 6; ++face) {
        auto f6 = static_cast<D3DCUBEMAP_FACES>(face);
        EXPECT_EQ(LevelBytes(cube->Face(f6, 0), 16, 2), Pattern(32, face * 2)) << "face " << face;
        EXPECT_EQ(LevelBytes(cube->Face(f6, 1), 8, 1), Pattern(8, face * 2 + 1)) << "face " << face;
    }
    cube->Release();
}

TEST_F(D3DXTextureTest, BadDataIsRefusedAndNothingIsCreated)
{
    // A valid file with the full chain 8, 4, 2, 1. The cases below each spoil one thing in it, so
    // the refusal can be tied to that one.
    auto good = [] {
        DdsFixture f = DdsBlockFixture("DXT1", 8, 8);
        f.mipCount = 4;
        f.surfaces = Pattern(32 + 8 + 8 + 8, 0);
        return MakeDdsFile(f);
    };
    // Overwrites one 32-bit header word at a byte offset and leaves the rest as it was.
    auto spoiled = [&](std::size_t offset, std::uint32_t value) {
        std::string file = good();
        PutDdsWord(file, offset, value);
        return file;
    };
    auto cube = [](std::uint32_t caps2, std::uint32_t width, std::uint32_t height) {
        DdsFixture f = DdsBlockFixture("DXT1", width, height);
        f.cube = true;
        // Enough data for six 8 x 8 faces, so a refusal cannot come from missing bytes, only from
        // the face bits or the shape.
        f.surfaces = Pattern(6 * 32, 0);
        std::string file = MakeDdsFile(f);
        PutDdsWord(file, 112, caps2);
        return file;
    };
    TgaFixture tga;
    tga.width = tga.height = 2;
    tga.pixels = std::string(12, '\x40');
    struct Case {
        const char* name;
        std::string file;
    };
    const std::string whole = good();
    // Some limits are missed by just one: the header has 128 bytes and 127 are given, the last
    // level lacks a single byte, and an 8 x 8 image has four levels where the header claims five.
    const Case cases[] = {
        {"empty", ""},
        {"header cut short", whole.substr(0, 127)},
        {"last level one byte short", whole.substr(0, whole.size() - 1)},
        {"bad magic", spoiled(0, 0x20534444 + 1)},
        {"header size", spoiled(4, 120)},
        {"pixel format size", spoiled(76, 24)},
        {"width 0", spoiled(16, 0)},
        {"height beyond the data", spoiled(12, 1024)},
        {"side beyond the limit", spoiled(16, 65536)},
        {"more levels than the chain has", spoiled(28, 5)},
        {"unknown block format", spoiled(84, 0x32545844)}, // "DXT2"
        {"unknown plain layout", [] {
             DdsFixture f;
             f.bitCount = 32;
             f.red = 0xFF; // A8B8G8R8
             f.blue = 0xFF0000;
             // The 64 bytes are what a 4 x 4 image of 32 bits per texel needs, so only the colour
             // masks are at fault.
             f.surfaces = Pattern(64, 0);
             return MakeDdsFile(f);
         }()},
        {"volume", spoiled(112, 0x200000)},
        {"a TGA image", MakeTgaFile(tga)},
        {"cube map with five faces", cube(0xFE00 & ~0x2000, 8, 8)},
        {"cube map faces not square", cube(0xFE00, 8, 4)},
    };
    // The info function and both loaders must refuse each file with the same code, and the loaders
    // must leave their output null.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3DXIMAGE_INFO info;
        EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(c.file.data(), static_cast<UINT>(c.file.size()), &info),
                  D3DXERR_INVALIDDATA);
        IDirect3DTexture8* texture = nullptr;
        EXPECT_EQ(Create(c.file, &texture), D3DXERR_INVALIDDATA);
        EXPECT_EQ(texture, nullptr);
        IDirect3DCubeTexture8* cubeTexture = nullptr;
        EXPECT_EQ(CreateCube(c.file, &cubeTexture), D3DXERR_INVALIDDATA);
        EXPECT_EQ(cubeTexture, nullptr);
    }
    // Counted over all cases: bad data is found before the device is asked for anything.
    EXPECT_EQ(backend.Log().Count("CreateTexture"), 0u);
    EXPECT_EQ(backend.Log().Count("CreateCubeTexture"), 0u);
    // Pins the numeric value of the error code, which the comparisons by name above would not
    // notice changing.
    EXPECT_EQ(static_cast<HRESULT>(0x88760B59u), D3DXERR_INVALIDDATA);
}

TEST_F(D3DXTextureTest, TwoDAndCubeFunctionsRefuseTheOtherShape)
{
    // Both files are well formed, one 16-byte DXT5 block per face, so only the shape can be the
    // reason for the refusal.
    DdsFixture flat = DdsBlockFixture("DXT5", 4, 4);
    flat.surfaces = Pattern(16, 0);
    DdsFixture six = flat;
    six.cube = true;
    six.surfaces = Pattern(6 * 16, 0);
    IDirect3DCubeTexture8* cube = nullptr;
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(CreateCube(MakeDdsFile(flat), &cube), D3DXERR_INVALIDDATA);
    EXPECT_EQ(Create(MakeDdsFile(six), &texture), D3DXERR_INVALIDDATA);
    EXPECT_EQ(Create(MakeDdsFile(flat), nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(backend.Log().Count("CreateTexture") + backend.Log().Count("CreateCubeTexture"), 0u);
}

TEST_F(D3DXTextureTest, SmallerSizeTakesTheFilesOwnLevels)
{
    DdsFixture f = DdsBlockFixture("DXT1", 16, 16);
    f.mipCount = 3;
    // The sizes are 16 x 16, 8 x 8 and 4 x 4 texels: 16, 4 and 1 blocks of 8 bytes.
    f.surfaces = Pattern(128, 0) + Pattern(32, 1) + Pattern(8, 2);
    IDirect3DTexture8* texture = nullptr;
    // Asking for 8 x 8 makes the file's second level the texture's first. The bytes must match
    // exactly, which scaling the large level down would not give. The chain still reaches 1 x 1,
    // so its last two levels are made by the loader.
    ASSERT_EQ(Create(MakeDdsFile(f), &texture, 8, 8), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 4u);
    EXPECT_EQ(LevelBytes(texture->Level(0), 16, 2), Pattern(32, 1));
    EXPECT_EQ(LevelBytes(texture->Level(1), 8, 1), Pattern(8, 2));
    texture->Release();
}

// Levels the file lacks are made from the level above by a 2 x 2 box filter,
// in the texture's format.
TEST_F(D3DXTextureTest, MissingLevelsAreFilteredFromTheLevelAbove)
{
    DdsFixture plain; // 4 x 4 A8R8G8B8, one level
    const std::uint32_t pixels[16] = {0xFF000000, 0xFF040404, 0x10101010, 0x30303030, //
                                      0xFF080808, 0xFF0C0C0C, 0x50505050, 0x70707070, //
                                      0, 0, 0xFFFFFFFF, 0xFFFFFFFF,                   //
                                      0, 0, 0xFFFFFFFF, 0xFFFFFFFF};
    plain.surfaces.assign(reinterpret_cast<const char*>(pixels), sizeof pixels);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(Create(MakeDdsFile(plain), &texture), D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 3u);
    // Each channel is averaged on its own: the colours 0, 4, 8 and 0xC give 6, and the alpha stays
    // 0xFF. In the next square 0x10, 0x30, 0x50 and 0x70 give 0x40.
    EXPECT_EQ(Texel(texture->Level(1), 0, 0), 0xFF060606u);
    EXPECT_EQ(Texel(texture->Level(1), 1, 0), 0x40404040u);
    EXPECT_EQ(Texel(texture->Level(1), 0, 1), 0u);
    EXPECT_EQ(Texel(texture->Level(1), 1, 1), 0xFFFFFFFFu);
    // Averages the four texels above and drops the fraction: alpha (255 + 64 + 0 + 255) / 4 =
    // 143.5 gives 0x8F, colour (6 + 64 + 0 + 255) / 4 = 81.25 gives 0x51.
    EXPECT_EQ(Texel(texture->Level(2), 0, 0), 0x8F515151u);
    texture->Release();

    // A block format keeps its format: solid blocks stay solid.
    DdsFixture dxt = DdsBlockFixture("DXT1", 8, 8);
    dxt.surfaces = DdsSolidDxt1Block(0xF800) + DdsSolidDxt1Block(0xF800) + DdsSolidDxt1Block(0xF800) +
        DdsSolidDxt1Block(0xF800);
    ASSERT_EQ(Create(MakeDdsFile(dxt), &texture), D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 4u);
    // The made levels are 4 x 4, 2 x 2 and 1 x 1 texels, each a single block.
    for (UINT l = 1; l < 4; ++l) {
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(l, &desc);
        EXPECT_EQ(desc.Format, D3DFMT_DXT1);
        const std::string block = LevelBytes(texture->Level(l), 8, 1);
        // Compares only the first two bytes, the block's first colour; the encoder may fill in the
        // rest differently for the same solid colour.
        EXPECT_EQ(block.substr(0, 2), DdsSolidDxt1Block(0xF800).substr(0, 2)) << "level " << l;
    }
    texture->Release();
}

TEST_F(D3DXTextureTest, ExArgumentsChooseLevelsFormatAndColourKey)
{
    DdsFixture dxt = DdsBlockFixture("DXT1", 8, 8);
    dxt.surfaces = std::string(4 * 8, '\0');
    // Odd blocks are blue and even ones red. With two blocks per row, the left half of the image
    // is red and the right half blue.
    for (int b = 0; b < 4; ++b)
        dxt.surfaces.replace(static_cast<std::size_t>(b) * 8, 8, DdsSolidDxt1Block(b % 2 ? 0x001F : 0xF800));
    const std::string file = MakeDdsFile(dxt);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(Create(file, &texture, D3DX_DEFAULT, D3DX_DEFAULT, 1), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    texture->Release();

    // A size of 0 also takes the file's own size, as the texel read at x = 7 confirms. The named
    // format makes the loader decode the blocks to plain texels.
    ASSERT_EQ(Create(file, &texture, 0, 0, 1, D3DFMT_A8R8G8B8), D3D_OK);
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(Texel(texture->Level(0), 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Texel(texture->Level(0), 7, 0), 0xFF0000FFu);
    EXPECT_EQ(Texel(texture->Level(0), 0, 7), 0xFFFF0000u);
    texture->Release();

    // The key is opaque blue, so blue texels become transparent black while red ones keep their
    // value.
    ASSERT_EQ(Create(file, &texture, 0, 0, 1, D3DFMT_A8R8G8B8, 0xFF0000FF), D3D_OK);
    EXPECT_EQ(Texel(texture->Level(0), 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Texel(texture->Level(0), 7, 0), 0u);
    texture->Release();
}

TEST_F(D3DXTextureTest, DeviceFailuresComeBackAndReleaseWhatWasMade)
{
    DdsFixture f = DdsBlockFixture("DXT5", 4, 4);
    f.surfaces = Pattern(16, 0);
    const std::string file = MakeDdsFile(f);
    IDirect3DTexture8* texture = nullptr;
    // The next CreateTexture fails with this code, and the loader must pass it on unchanged.
    backend.FailNext("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(Create(file, &texture), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(texture, nullptr);
    // Made, then found unwritable: the texture is let go again.
    EXPECT_EQ(Create(file, &texture, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_V8U8), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
    // The failed call is logged as well: one for it and one for the V8U8 texture.
    EXPECT_EQ(backend.Log().Count("CreateTexture"), 2u);
    // The adapter now offers no DXT5 textures. The test asks only for a failure and a null output,
    // not for a particular code.
    backend.Config().adapters[0].textureFormats = {D3DFMT_A8R8G8B8};
    EXPECT_TRUE(FAILED(Create(file, &texture)));
    EXPECT_EQ(texture, nullptr);
}

} // namespace
