#include "platform/d3d8/d3dx/D3DXTexture.h"
#include "platform/d3d8/tests/gl/GLFixture.h"
#include "testing/DdsFixture.h"

namespace {

std::string Block(std::initializer_list<int> bytes)
{
    std::string out;
    for (int b : bytes)
        out += static_cast<char>(b);
    return out;
}

// An 8 x 8 DXT1 image of four blocks: red, green, a four-colour block from red
// to blue and a three-colour block from blue to red whose last entry is
// transparent black. Texel column x of the lower blocks takes entry x % 4.
std::string FourBlockFile()
{
    DdsFixture f = DdsBlockFixture("DXT1", 8, 8);
    f.surfaces = DdsSolidDxt1Block(0xF800) + DdsSolidDxt1Block(0x07E0) +
        Block({0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4}) + Block({0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4});
    return MakeDdsFile(f);
}

class DxtTexture : public ::testing::TestWithParam<Backend> {};

TEST_P(DxtTexture, SampledTexelsAreTheDecodedBlocks)
{
    Scene s(GetParam());
    ASSERT_TRUE(s.Ready());
    const std::string file = FourBlockFile();
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(s.device, file.data(), static_cast<UINT>(file.size()), D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
              D3D_OK);

    // The CPU copy keeps the blocks: one row of blocks per pitch.
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(locked.Pitch, 16);
    EXPECT_EQ(std::string(static_cast<const char*>(locked.pBits), 16), file.substr(128, 16));
    EXPECT_EQ(std::string(static_cast<const char*>(locked.pBits) + 16, 16), file.substr(144, 16));
    texture->UnlockRect(0);

    s.device->SetTexture(0, texture);
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    s.device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF808080, 1.0f, 0);
    s.Draw(kRhwFvf, D3DPT_TRIANGLELIST, RhwQuad(0, 0, 64, 64, 0xFFFFFFFF), 2);
    s.Present();
    s.device->SetTexture(0, nullptr);
    texture->Release();
    if (s.Log())
        return; // no pixels on the recording backend

    struct Probe {
        int texelX, texelY;
        D3DCOLOR colour;
    };
    const Probe probes[] = {
        {0, 0, 0xFF0000}, {3, 3, 0xFF0000}, {4, 0, 0x00FF00}, {7, 3, 0x00FF00},
        {0, 4, 0xFF0000}, {1, 5, 0x0000FF}, {2, 6, 0xAA0055}, {3, 7, 0x5500AA},
        {4, 4, 0x0000FF}, {5, 5, 0xFF0000}, {6, 6, 0x7F007F}, {7, 7, 0x000000},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(NearColour(s.Pixel(p.texelX * 8 + 4, p.texelY * 8 + 4), p.colour, 1))
            << "texel " << p.texelX << ", " << p.texelY;
}

INSTANTIATE_TEST_SUITE_P(Backends, DxtTexture, ::testing::Values(Backend::OpenGL, Backend::Recording),
                         [](const auto& info) { return info.param == Backend::OpenGL ? "OpenGL" : "Recording"; });

} // namespace
