#include "platform/d3d8/tests/gl/GLFixture.h"

#include <algorithm>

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

// Where each pixel of an image is set: `inside` within one of the rectangles, else `outside`.
::testing::AssertionResult CoversExactly(const std::vector<D3DCOLOR>& pixels, int width,
                                         const std::vector<RECT>& areas, D3DCOLOR inside, D3DCOLOR outside)
{
    int wrong = 0;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    for (size_t i = 0; i < pixels.size(); ++i) {
        int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
        bool in = std::any_of(areas.begin(), areas.end(), [&](const RECT& r) {
            return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        });
        D3DCOLOR expected = in ? inside : outside;
        if ((pixels[i] & 0xFFFFFF) != (expected & 0xFFFFFF) && wrong++ == 0)
            result = ::testing::AssertionFailure() << "first wrong pixel (" << x << ", " << y << ")";
    }
    if (wrong)
        result << ", " << wrong << " wrong in all";
    return result;
}

// A null rectangle array clears the viewport, an empty one nothing, and each
// rectangle its part inside the viewport.
struct ClearCase {
    const char* name;
    DWORD count;
    bool array;
    std::vector<RECT> cleared;
};

TEST_P(Conventions, ClearRectanglesWithinTheViewport)
{
    Scene s(GetParam());
    ASSERT_TRUE(s.Ready());
    const D3DRECT rects[2] = {{4, 4, 12, 10}, {50, 40, 70, 70}};
    const ClearCase cases[] = {
        {"null array", 0, false, {{2, 2, 58, 58}}},
        {"empty array", 0, true, {}},
        {"one rectangle", 1, true, {{4, 4, 12, 10}}},
        {"two rectangles, one clipped", 2, true, {{4, 4, 12, 10}, {50, 40, 58, 58}}},
    };
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(s.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    const D3DVIEWPORT8 whole{0, 0, 64, 64, 0, 1}, inner{2, 2, 56, 56, 0, 1};
    for (const ClearCase& c : cases) {
        s.device->SetViewport(&whole);
        s.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
        s.device->SetViewport(&inner);
        EXPECT_EQ(s.device->Clear(c.count, c.array ? rects : nullptr, D3DCLEAR_TARGET, 0xFFC08040, 1.0f, 0), D3D_OK)
            << c.name;
        EXPECT_TRUE(CoversExactly(s.ReadPixels(back), 64, c.cleared, 0xC08040, 0x102030)) << c.name;
    }
    back->Release();
    if (CallLog* log = s.Log()) {
        EXPECT_EQ(log->Lines({"Clear"}).at(3), "Clear(0, empty, 0x1, 0xFFC08040, 1, 0)");
    }
}

// Transformed geometry through identity matrices: normalised x and y from -1
// to 1 span the viewport with pixel centres on whole numbers, so a rectangle
// whose edges fall on pixel centres covers the pixels from its top and left
// edges up to, not including, its bottom and right edges, in the back buffer
// and in a target of another shape.
struct CoverCase {
    const char* name;
    UINT width, height;             // of a render target; 0: the 64 x 64 back buffer
    D3DVIEWPORT8 viewport;          // Width 0: the whole target
    float left, top, right, bottom; // normalised, y up
    RECT covered;
};

const CoverCase kCoverCases[] = {
    {"top left quarter", 0, 0, {}, -1, 1, 0, 0, {0, 0, 32, 32}},
    {"bottom right quarter", 0, 0, {}, 0, 0, 1, -1, {32, 32, 64, 64}},
    {"top left quarter of 640 x 480", 640, 480, {}, -1, 1, 0, 0, {0, 0, 320, 240}},
    {"bottom right quarter of 640 x 480", 640, 480, {}, 0, 0, 1, -1, {320, 240, 640, 480}},
    {"top left of an inner viewport", 0, 0, {16, 8, 32, 24, 0, 1}, -1, 1, 0, 0, {16, 8, 32, 20}},
    {"bottom right of an inner viewport", 0, 0, {16, 8, 32, 24, 0, 1}, 0, 0, 1, -1, {32, 20, 48, 32}},
    {"inner viewport of 640 x 480", 640, 480, {100, 60, 400, 300, 0, 1}, -1, 1, 1, -1, {100, 60, 500, 360}},
};

TEST_P(Conventions, TransformedRectangleCoversExactRowsAndColumns)
{
    Scene s(GetParam());
    ASSERT_TRUE(s.Ready());
    IDirect3DSurface8* back = nullptr;
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(s.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    ASSERT_EQ(s.device->GetDepthStencilSurface(&depth), D3D_OK);
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    for (const CoverCase& c : kCoverCases) {
        IDirect3DTexture8* texture = nullptr;
        IDirect3DSurface8* target = back;
        if (c.width) {
            texture = s.TargetTexture(c.width, c.height, D3DFMT_X8R8G8B8, target);
        } else {
            EXPECT_EQ(s.device->SetRenderTarget(back, depth), D3D_OK);
        }
        ASSERT_NE(target, nullptr);
        s.device->Clear(0, nullptr, c.width ? D3DCLEAR_TARGET : D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f,
                        0);
        if (c.viewport.Width) {
            ASSERT_EQ(s.device->SetViewport(&c.viewport), D3D_OK);
        }
        const D3DCOLOR green = 0xFF00FF00;
        s.Draw(D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPT_TRIANGLESTRIP,
               std::vector<XyzVertex>{{c.left, c.top, 0.5f, green},
                                      {c.right, c.top, 0.5f, green},
                                      {c.left, c.bottom, 0.5f, green},
                                      {c.right, c.bottom, 0.5f, green}},
               2);
        if (!s.Log()) {
            EXPECT_TRUE(CoversExactly(s.ReadPixels(target), c.width ? static_cast<int>(c.width) : 64, {c.covered},
                                      green, 0))
                << c.name;
        }
        if (texture)
            texture->Release();
    }
    ASSERT_EQ(s.device->SetRenderTarget(back, depth), D3D_OK);
    back->Release();
    depth->Release();
    if (CallLog* log = s.Log()) {
        EXPECT_EQ(log->Count("DrawPrimitive"), std::size(kCoverCases));
    }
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
