/*
 * Uploads a known texel in each listed format, stretches it over the whole target and compares the
 * centre pixel with the colour expected. Each format is drawn twice, for colour and then for alpha
 * shown as grey. On the recording backend pixels are not compared, and the number of logged draws
 * is checked instead.
 */
#include "platform/d3d8/tests/gl/GLFixture.h"

namespace {
// One texel of each colour format that textures are made in, sampled for its
// colour and, through ALPHAREPLICATE, for its alpha: formats without alpha
// sample opaque.
struct FormatCase {
    const char* name;
    D3DFORMAT format;
    // Low byte first: R5G6B5 0xFC08 is {0x08, 0xFC}, and its blue 8 of 31 widens to 66, or 0x42.
    std::vector<BYTE> texel; // as it lies in memory
    D3DCOLOR rgb;
    int alpha;
};

// The X bits are stored as zero, so taking them for alpha would give 0 instead of 0xFF.
const FormatCase kFormats[] = {
    {"A8R8G8B8", D3DFMT_A8R8G8B8, {0x99, 0x66, 0x33, 0x80}, 0x336699, 0x80},
    {"X8R8G8B8", D3DFMT_X8R8G8B8, {0x99, 0x66, 0x33, 0x00}, 0x336699, 0xFF},
    {"R8G8B8", D3DFMT_R8G8B8, {0x99, 0x66, 0x33}, 0x336699, 0xFF},
    {"R5G6B5", D3DFMT_R5G6B5, {0x08, 0xFC}, 0xFF8242, 0xFF},   // 31, 32, 8
    {"X1R5G5B5", D3DFMT_X1R5G5B5, {0xE0, 0x43}, 0x84FF00, 0xFF}, // 16, 31, 0
    {"A4R4G4B4", D3DFMT_A4R4G4B4, {0x39, 0x8F}, 0xFF3399, 0x88},
};

class TextureFormats : public ::testing::TestWithParam<Backend> {};

TEST_P(TextureFormats, EveryColourFormatSamplesItsColourAndAlpha)
{
    Scene s(GetParam());
    ASSERT_TRUE(s.Ready());
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    for (const FormatCase& c : kFormats) {
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(s.device->CreateTexture(1, 1, 1, 0, c.format, D3DPOOL_MANAGED, &texture), D3D_OK) << c.name;
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        // A single row, so the pitch plays no part.
        std::memcpy(locked.pBits, c.texel.data(), c.texel.size());
        texture->UnlockRect(0);
        s.device->SetTexture(0, texture);
        for (DWORD replicate : {DWORD{0}, DWORD{D3DTA_ALPHAREPLICATE}}) {
            s.device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE | replicate);
            // Without this, a draw that did nothing could pass on the previous format's pixels, as
            // the first three share a colour.
            s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
            s.Draw(kRhwFvf, D3DPT_TRIANGLELIST, RhwQuad(0, 0, 64, 64, 0xFFFFFFFF), 2);
            s.Present();
            if (s.Log())
                continue;
            // Alpha 0x88 is expected as 0x888888.
            D3DCOLOR expected = replicate ? static_cast<D3DCOLOR>(c.alpha) * 0x010101u : c.rgb;
            EXPECT_TRUE(NearColour(s.Pixel(32, 32), expected)) << c.name << (replicate ? " alpha" : " colour");
        }
        s.device->SetTexture(0, nullptr);
        texture->Release();
    }
    if (CallLog* log = s.Log()) {
        EXPECT_EQ(log->Count("DrawPrimitive"), 2 * std::size(kFormats));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, TextureFormats, ::testing::Values(Backend::OpenGL, Backend::Recording),
                         [](const auto& info) { return info.param == Backend::OpenGL ? "OpenGL" : "Recording"; });
}
