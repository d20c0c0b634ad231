#include "platform/d3d8/tests/gl/GLFixture.h"

namespace {
class Conventions : public ::testing::TestWithParam<Backend> {};

TEST_P(Conventions, ClearIsLimitedToTheViewport)
{
    Scene s(GetParam());
    ASSERT_TRUE(s.Ready());
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
    D3DVIEWPORT8 vp{16, 8, 32, 16, 0, 1};
    s.device->SetViewport(&vp);
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFC08040, 1.0f, 0);
    s.Present();
    EXPECT_TRUE(NearColour(s.Pixel(0, 0), 0x102030, 0));
    EXPECT_TRUE(NearColour(s.Pixel(16, 8), 0xC08040, 0));
    EXPECT_TRUE(NearColour(s.Pixel(47, 23), 0xC08040, 0));
    EXPECT_TRUE(NearColour(s.Pixel(48, 23), 0x102030, 0));
    EXPECT_TRUE(NearColour(s.Pixel(47, 24), 0x102030, 0));
    EXPECT_TRUE(NearColour(s.Pixel(15, 8), 0x102030, 0));
}

TEST_P(Conventions, RhwQuadCoversExactPixelsFromTheTop)
{
    Scene s(GetParam());
    ASSERT_TRUE(s.Ready());
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    s.Draw(kRhwFvf, D3DPT_TRIANGLELIST, RhwQuad(4, 2, 20, 10, 0xFF00FF00), 2);
    s.Present();
    if (CallLog* log = s.Log()) {
        EXPECT_EQ(log->Count("DrawPrimitive"), 1u);
        return;
    }
    EXPECT_TRUE(NearColour(s.Pixel(4, 2), 0x00FF00));
    EXPECT_TRUE(NearColour(s.Pixel(19, 9), 0x00FF00));
    EXPECT_TRUE(NearColour(s.Pixel(3, 2), 0x000000));
    EXPECT_TRUE(NearColour(s.Pixel(20, 9), 0x000000));
    EXPECT_TRUE(NearColour(s.Pixel(4, 1), 0x000000));
    EXPECT_TRUE(NearColour(s.Pixel(4, 10), 0x000000));
}

TEST_P(Conventions, TransformedTriangleLandsAtItsProjectedPlace)
{
    Scene s(GetParam());
    ASSERT_TRUE(s.Ready());
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    s.NinetyDegreeView();
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    // At z = 10 with a 90 degree view, x = 10 is the right edge; y up is the top.
    // Clockwise as seen: top-left, top-right, bottom-right of the upper right quarter.
    std::vector<XyzVertex> tri{{0, 10, 10, 0xFFFF0000}, {10, 10, 10, 0xFFFF0000}, {10, 0, 10, 0xFFFF0000}};
    s.Draw(D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPT_TRIANGLELIST, tri, 1);
    s.Present();
    if (s.Log())
        return;
    EXPECT_TRUE(NearColour(s.Pixel(60, 3), 0xFF0000));  // inside, near the top right
    EXPECT_TRUE(NearColour(s.Pixel(60, 60), 0x000000)); // bottom right is below the triangle
    EXPECT_TRUE(NearColour(s.Pixel(3, 3), 0x000000));   // left half
    // Screen corners (32, 0), (64, 0), (64, 32): the part above the diagonal.
    EXPECT_TRUE(NearColour(s.Pixel(56, 8), 0xFF0000));
    EXPECT_TRUE(NearColour(s.Pixel(40, 20), 0x000000));
}

TEST_P(Conventions, CullModeCcwDropsCounterClockwiseTriangles)
{
    Scene s(GetParam());
    ASSERT_TRUE(s.Ready());
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    auto quad = RhwQuad(0, 0, 32, 64, 0xFFFFFFFF);
    auto reversed = RhwQuad(32, 0, 64, 64, 0xFFFFFFFF);
    std::swap(reversed[1], reversed[2]);
    std::swap(reversed[4], reversed[5]);
    s.Draw(kRhwFvf, D3DPT_TRIANGLELIST, quad, 2);
    s.Draw(kRhwFvf, D3DPT_TRIANGLELIST, reversed, 2);
    s.Present();
    if (!s.Log()) {
        EXPECT_TRUE(NearColour(s.Pixel(10, 10), 0xFFFFFF));
        EXPECT_TRUE(NearColour(s.Pixel(50, 10), 0x000000));
    }
    s.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    s.Draw(kRhwFvf, D3DPT_TRIANGLELIST, reversed, 2);
    s.Present();
    if (!s.Log()) {
        EXPECT_TRUE(NearColour(s.Pixel(50, 10), 0xFFFFFF));
    }
}

TEST_P(Conventions, DepthWriteAndLessEqual)
{
    Scene s(GetParam());
    ASSERT_TRUE(s.Ready());
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    s.Draw(kRhwFvf, D3DPT_TRIANGLELIST, RhwQuad(0, 0, 32, 64, 0xFF0000FF, 0.5f), 2);
    s.Draw(kRhwFvf, D3DPT_TRIANGLELIST, RhwQuad(0, 0, 64, 64, 0xFFFF0000, 0.75f), 2); // behind on the left
    s.Draw(kRhwFvf, D3DPT_TRIANGLELIST, RhwQuad(0, 0, 16, 64, 0xFF00FF00, 0.5f), 2);  // equal: passes
    s.Present();
    if (s.Log())
        return;
    EXPECT_TRUE(NearColour(s.Pixel(8, 8), 0x00FF00));
    EXPECT_TRUE(NearColour(s.Pixel(24, 8), 0x0000FF));
    EXPECT_TRUE(NearColour(s.Pixel(48, 8), 0xFF0000));
}

TEST_P(Conventions, WireframeDrawsOnlyEdges)
{
    Scene s(GetParam());
    ASSERT_TRUE(s.Ready());
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    s.device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    s.Draw(kRhwFvf, D3DPT_TRIANGLELIST, RhwQuad(8, 8, 56, 56, 0xFFFFFFFF), 2);
    s.Present();
    if (s.Log())
        return;
    // The top edge runs between rows 7 and 8; a line lights one of them.
    EXPECT_TRUE(NearColour(s.Pixel(32, 7) | s.Pixel(32, 8), 0xFFFFFF));
    EXPECT_TRUE(NearColour(s.Pixel(45, 20), 0x000000)); // inside, off the diagonal
}

TEST_P(Conventions, ResetGivesTheSameImage)
{
    Scene s(GetParam());
    ASSERT_TRUE(s.Ready());
    auto frame = [&] {
        s.device->SetRenderState(D3DRS_LIGHTING, FALSE);
        s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF204060, 1.0f, 0);
        s.Draw(kRhwFvf, D3DPT_TRIANGLELIST, RhwQuad(8, 8, 40, 24, 0xFFFF8000), 2);
        s.Present();
        return s.window.front.pixels;
    };
    std::vector<std::uint32_t> before = frame();
    s.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    s.device->SetRenderState(D3DRS_ZFUNC, D3DCMP_NEVER);
    ASSERT_EQ(s.device->Reset(&s.params), D3D_OK);
    EXPECT_EQ(frame(), before);
}

// Projected depth is Direct3D's 0..1: a plane at view z = 2 with near 1 and
// far 100 lies at depth 100/99 x (1 - 1/2) = 0.505, between pretransformed
// quads at 0.50 (in front) and 0.51 (behind).
TEST_P(Conventions, ProjectedDepthIsZeroToOne)
{
    Scene s(GetParam());
    ASSERT_TRUE(s.Ready());
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    s.NinetyDegreeView();
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    s.Draw(D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPT_TRIANGLESTRIP,
           std::vector<XyzVertex>{{-2, 2, 2, 0xFFFF0000}, {2, 2, 2, 0xFFFF0000}, {-2, -2, 2, 0xFFFF0000},
                                  {2, -2, 2, 0xFFFF0000}},
           2);
    s.Draw(kRhwFvf, D3DPT_TRIANGLELIST, RhwQuad(0, 0, 32, 64, 0xFF00FF00, 0.50f), 2);
    s.Draw(kRhwFvf, D3DPT_TRIANGLELIST, RhwQuad(32, 0, 64, 64, 0xFF0000FF, 0.51f), 2);
    s.Present();
    if (CallLog* log = s.Log()) {
        EXPECT_EQ(log->Count("DrawPrimitive"), 3u);
        return;
    }
    EXPECT_TRUE(NearColour(s.Pixel(16, 32), 0x00FF00));
    EXPECT_TRUE(NearColour(s.Pixel(48, 32), 0xFF0000));
}

// The mip range follows the level count: a one-level texture with a mip
// filter samples its texels (not the black of an incomplete texture), and a
// two-level texture drawn at half size samples level 1.
TEST_P(Conventions, MipFilterUsesTheTexturesLevels)
{
    Scene s(GetParam());
    ASSERT_TRUE(s.Ready());
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    s.device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
    IDirect3DTexture8* single = s.SolidTexture(4, 4, std::vector<D3DCOLOR>(16, 0xFF3366CC));
    IDirect3DTexture8* chain = nullptr;
    ASSERT_EQ(s.device->CreateTexture(4, 4, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &chain), D3D_OK);
    for (UINT level = 0; level < 2; ++level) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(chain->LockRect(level, &locked, nullptr, 0), D3D_OK);
        D3DCOLOR colour = level ? 0xFF00FF00 : 0xFFFF0000;
        for (UINT y = 0; y < (4u >> level); ++y)
            for (UINT x = 0; x < (4u >> level); ++x)
                std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, &colour, 4);
        chain->UnlockRect(level);
    }
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    s.device->SetTexture(0, single);
    s.Draw(kRhwFvf, D3DPT_TRIANGLELIST, RhwQuad(0, 0, 32, 32, 0xFFFFFFFF), 2);
    s.device->SetTexture(0, chain);
    s.Draw(kRhwFvf, D3DPT_TRIANGLELIST, RhwQuad(40, 40, 42, 42, 0xFFFFFFFF), 2);
    s.device->SetTexture(0, nullptr);
    s.Present();
    if (!s.Log()) {
        EXPECT_TRUE(NearColour(s.Pixel(16, 16), 0x3366CC));
        EXPECT_TRUE(NearColour(s.Pixel(40, 40), 0x00FF00));
        EXPECT_TRUE(NearColour(s.Pixel(41, 41), 0x00FF00));
    }
    chain->Release();
    single->Release();
}

// The device has no lights or materials; with LIGHTING on (Direct3D's
// default, and what a device made after the first keeps, since the device
// layer's state cache skips a repeated LIGHTING off) vertices keep their own
// colours, white without a diffuse component, instead of the black that lit
// vertices without a light would be.
TEST_P(Conventions, LightingOnDrawsVertexColoursUnlit)
{
    Scene s(GetParam());
    ASSERT_TRUE(s.Ready());
    struct XyzOnly {
        float x, y, z;
    };
    s.NinetyDegreeView();
    s.device->SetRenderState(D3DRS_LIGHTING, TRUE);
    s.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // Left half: coloured vertices; right half: positions only.
    s.Draw(D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPT_TRIANGLESTRIP,
           std::vector<XyzVertex>{{-10, 10, 10, 0xFF3060C0}, {0, 10, 10, 0xFF3060C0}, {-10, -10, 10, 0xFF3060C0},
                                  {0, -10, 10, 0xFF3060C0}},
           2);
    s.Draw(D3DFVF_XYZ, D3DPT_TRIANGLESTRIP, std::vector<XyzOnly>{{0, 10, 10}, {10, 10, 10}, {0, -10, 10}, {10, -10, 10}},
           2);
    s.Present();
    DWORD lighting = FALSE;
    s.device->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, static_cast<DWORD>(TRUE));
    if (CallLog* log = s.Log()) {
        EXPECT_EQ(log->Count("DrawPrimitive"), 2u);
        return;
    }
    EXPECT_TRUE(NearColour(s.Pixel(16, 32), 0x3060C0));
    EXPECT_TRUE(NearColour(s.Pixel(48, 32), 0xFFFFFF));
}

INSTANTIATE_TEST_SUITE_P(Backends, Conventions, ::testing::Values(Backend::OpenGL, Backend::Recording),
                         [](const auto& info) { return info.param == Backend::OpenGL ? "OpenGL" : "Recording"; });
}
