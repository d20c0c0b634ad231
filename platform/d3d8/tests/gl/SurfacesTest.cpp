#include "platform/d3d8/Surface.h"
#include "platform/d3d8/Volume.h"
#include "platform/d3d8/VolumeTexture.h"
#include "platform/d3d8/gl/GLDevice.h"
#include "platform/d3d8/tests/gl/GLFixture.h"

#include <functional>

namespace {
constexpr D3DCOLOR kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

class Surfaces : public ::testing::TestWithParam<Backend> {
protected:
    // Clears the target, and the depth buffer when one is bound.
    void Clear(D3DCOLOR colour, const D3DRECT* rect = nullptr)
    {
        IDirect3DSurface8* depth = nullptr;
        DWORD flags = D3DCLEAR_TARGET;
        if (s.device->GetDepthStencilSurface(&depth) == D3D_OK) {
            flags |= D3DCLEAR_ZBUFFER;
            depth->Release();
        }
        s.device->Clear(rect ? 1 : 0, rect, flags, colour, 1.0f, 0);
    }

    // The 0x00RRGGBB colour at (x, y) of a lockable surface's CPU copy.
    static D3DCOLOR SurfacePixel(IDirect3DSurface8* surface, int x, int y)
    {
        D3DLOCKED_RECT locked;
        EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        D3DCOLOR argb = 0;
        std::memcpy(&argb, static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
        surface->UnlockRect();
        return argb & 0xFFFFFF;
    }

    // The back buffer and depth buffer, kept without a reference as the device layer keeps them.
    void RememberBackBuffer()
    {
        ASSERT_EQ(s.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back_), D3D_OK);
        ASSERT_EQ(s.device->GetDepthStencilSurface(&depth_), D3D_OK);
        back_->Release();
        depth_->Release();
    }

    void UseBackBuffer() { EXPECT_EQ(s.device->SetRenderTarget(back_, depth_), D3D_OK); }

    // A full-screen textured quad of stage 0's texture, one texel per pixel.
    void DrawTextureOnScreen(IDirect3DBaseTexture8* texture)
    {
        s.device->SetTexture(0, texture);
        s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        s.Draw(kRhwFvf, D3DPT_TRIANGLELIST, RhwQuad(0, 0, 64, 64, 0xFFFFFFFF), 2);
        s.device->SetTexture(0, nullptr);
        s.Present();
    }

    void SetUp() override
    {
        if (s.Ready())
            RememberBackBuffer();
    }

    Scene s{GetParam()};
    IDirect3DSurface8* back_ = nullptr;
    IDirect3DSurface8* depth_ = nullptr;
};

// A render target holding red in its top-left quarter on green, seen through
// camera-space positions and a projected texture transform that map each
// screen pixel onto the same texel: the target is not upside down.
TEST_P(Surfaces, CameraSpacePositionProjectsARenderTargetUnflipped)
{
    ASSERT_TRUE(s.Ready());
    IDirect3DTexture8* target = nullptr;
    ASSERT_EQ(s.device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target),
              D3D_OK);
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
    ASSERT_EQ(s.device->SetRenderTarget(level, nullptr), D3D_OK);
    level->Release();
    Clear(kGreen);
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    s.Draw(kRhwFvf, D3DPT_TRIANGLELIST, RhwQuad(0, 0, 32, 32, kRed), 2);
    UseBackBuffer();

    // A 90 degree view of the plane z = 10, x and y from -10 to 10. The texture
    // transform takes (x, y, z, 1) to (x / 2 + z / 2, -y / 2 + z / 2, z), then
    // PROJECTED divides by z: u = x / 2z + 1/2 and v = -y / 2z + 1/2.
    s.NinetyDegreeView();
    D3DMATRIX toTexture{};
    toTexture.m[0][0] = 0.5f;
    toTexture.m[1][1] = -0.5f;
    toTexture.m[2][0] = 0.5f;
    toTexture.m[2][1] = 0.5f;
    toTexture.m[2][2] = 1.0f;
    s.device->SetTransform(D3DTS_TEXTURE0, &toTexture);
    s.device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
    s.device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    s.device->SetTexture(0, target);
    s.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Clear(0xFF000000);
    std::vector<XyzVertex> plane{{-10, 10, 10, 0xFFFFFFFF}, {10, 10, 10, 0xFFFFFFFF}, {-10, -10, 10, 0xFFFFFFFF},
                                 {10, -10, 10, 0xFFFFFFFF}};
    s.Draw(D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPT_TRIANGLESTRIP, plane, 2);
    s.device->SetTexture(0, nullptr);
    s.Present();
    if (CallLog* log = s.Log()) {
        EXPECT_EQ(log->Lines({"SetRenderTarget"}),
                  (std::vector<std::string>{"SetRenderTarget(texture1.level0, null)",
                                            "SetRenderTarget(backbuffer, autodepth)"}));
        EXPECT_EQ(log->Count("DrawPrimitive"), 2u);
    } else {
        EXPECT_TRUE(NearColour(s.Pixel(2, 2), 0xFF0000));
        EXPECT_TRUE(NearColour(s.Pixel(29, 29), 0xFF0000));
        EXPECT_TRUE(NearColour(s.Pixel(34, 2), 0x00FF00));
        EXPECT_TRUE(NearColour(s.Pixel(2, 34), 0x00FF00));
        EXPECT_TRUE(NearColour(s.Pixel(60, 60), 0x00FF00));
    }
    target->Release();
}

// Each slice of a 4 x 4 x 4 volume holds one colour; a quad per slice samples
// it at the slice's centre. A later lock of one slice is seen by the next draw.
TEST_P(Surfaces, VolumeTextureSlicesAreLockedAndSampled)
{
    ASSERT_TRUE(s.Ready());
    IDirect3DVolumeTexture8* volume = nullptr;
    ASSERT_EQ(s.device->CreateVolumeTexture(4, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume), D3D_OK);
    D3DCOLOR slices[4] = {kRed, kGreen, kBlue, 0xFFFFFF00};
    D3DLOCKED_BOX locked;
    ASSERT_EQ(volume->LockBox(0, &locked, nullptr, 0), D3D_OK);
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                std::memcpy(static_cast<BYTE*>(locked.pBits) + z * locked.SlicePitch + y * locked.RowPitch + x * 4,
                            &slices[z], 4);
    volume->UnlockBox(0);

    struct VolumeVertex {
        float x, y, z, rhw;
        float u, v, w;
    };
    const DWORD fvf = D3DFVF_XYZRHW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0);
    auto drawSlices = [&] {
        Clear(0xFF000000);
        for (int z = 0; z < 4; ++z) {
            float x0 = 16.0f * z - 0.5f, x1 = x0 + 16, w = (z + 0.5f) / 4;
            std::vector<VolumeVertex> quad{{x0, -0.5f, 0.5f, 1, 0.5f, 0.5f, w},
                                           {x1, -0.5f, 0.5f, 1, 0.5f, 0.5f, w},
                                           {x0, 63.5f, 0.5f, 1, 0.5f, 0.5f, w},
                                           {x1, 63.5f, 0.5f, 1, 0.5f, 0.5f, w}};
            s.Draw(fvf, D3DPT_TRIANGLESTRIP, quad, 2);
        }
        s.Present();
    };
    s.device->SetTexture(0, volume);
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    drawSlices();
    if (!s.Log()) {
        for (int z = 0; z < 4; ++z)
            EXPECT_TRUE(NearColour(s.Pixel(16 * z + 8, 32), slices[z] & 0xFFFFFF)) << "slice " << z;
    }

    // Slice 2 only, through the volume level and a box.
    IDirect3DVolume8* level = nullptr;
    ASSERT_EQ(volume->GetVolumeLevel(0, &level), D3D_OK);
    D3DBOX box{0, 0, 4, 4, 2, 3};
    ASSERT_EQ(level->LockBox(&locked, &box, 0), D3D_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.RowPitch + x * 4, &kGreen, 4);
    level->UnlockBox();
    level->Release();
    drawSlices();
    if (CallLog* log = s.Log()) {
        EXPECT_EQ(log->Count("DrawPrimitive"), 8u);
    } else {
        EXPECT_TRUE(NearColour(s.Pixel(40, 32), 0x00FF00));
        EXPECT_TRUE(NearColour(s.Pixel(56, 32), 0xFFFF00));
    }
    ASSERT_EQ(volume->LockBox(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    D3DCOLOR read = 0;
    std::memcpy(&read, static_cast<const BYTE*>(locked.pBits) + 2 * locked.SlicePitch + locked.RowPitch + 4, 4);
    EXPECT_EQ(read, kGreen);
    volume->UnlockBox(0);
    s.device->SetTexture(0, nullptr);
    volume->Release();
}

// A target larger than the back buffer, set without a depth buffer after a
// resource has gone: the back buffer's depth buffer is no longer attached to
// limit the drawing to its size.
TEST_P(Surfaces, LargerTargetWithoutDepthAfterAReleaseIsClearedWhole)
{
    ASSERT_TRUE(s.Ready());
    Clear(kBlue);
    IDirect3DTexture8* gone = s.SolidTexture(1, 1, {kRed});
    gone->Release();
    IDirect3DSurface8* level = nullptr;
    IDirect3DTexture8* target = s.TargetTexture(128, 96, D3DFMT_X8R8G8B8, level);
    ASSERT_NE(level, nullptr);
    Clear(kGreen);
    std::vector<D3DCOLOR> pixels = s.ReadPixels(level);
    EXPECT_EQ(pixels[95 * 128 + 127] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(pixels[70 * 128 + 100] & 0xFFFFFF, 0x00FF00u);
    UseBackBuffer();
    target->Release();
}

// Copies from the rendered back buffer into memory, from memory into a
// render-target texture and into a part of a managed texture; the CPU copies
// agree on both backends, the drawn textures show the copies on OpenGL.
TEST_P(Surfaces, CopyRectsBetweenSurfaces)
{
    ASSERT_TRUE(s.Ready());
    Clear(kBlue);
    D3DRECT top{0, 0, 64, 16};
    Clear(kRed, &top);
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(s.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    IDirect3DSurface8* image = nullptr;
    ASSERT_EQ(s.device->CreateImageSurface(64, 64, D3DFMT_X8R8G8B8, &image), D3D_OK);
    ASSERT_EQ(s.device->CopyRects(back, nullptr, 0, image, nullptr), D3D_OK);
    back->Release();
    EXPECT_EQ(SurfacePixel(image, 5, 5), 0xFF0000u);
    EXPECT_EQ(SurfacePixel(image, 5, 20), 0x0000FFu);

    // Memory into a render target: its red top is sampled at the top.
    IDirect3DTexture8* target = nullptr;
    ASSERT_EQ(s.device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target),
              D3D_OK);
    IDirect3DSurface8* targetLevel = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &targetLevel), D3D_OK);
    ASSERT_EQ(s.device->CopyRects(image, nullptr, 0, targetLevel, nullptr), D3D_OK);
    targetLevel->Release();
    DrawTextureOnScreen(target);
    if (!s.Log()) {
        EXPECT_TRUE(NearColour(s.Pixel(30, 8), 0xFF0000));
        EXPECT_TRUE(NearColour(s.Pixel(30, 40), 0x0000FF));
    }

    // A 16 x 8 piece of the red band into a green managed texture at (40, 48).
    IDirect3DTexture8* texture = s.SolidTexture(64, 64, std::vector<D3DCOLOR>(64 * 64, kGreen), D3DFMT_X8R8G8B8);
    IDirect3DSurface8* textureLevel = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &textureLevel), D3D_OK);
    RECT piece{0, 4, 16, 12};
    POINT at{40, 48};
    ASSERT_EQ(s.device->CopyRects(image, &piece, 1, textureLevel, &at), D3D_OK);
    EXPECT_EQ(SurfacePixel(textureLevel, 40, 48), 0xFF0000u);
    EXPECT_EQ(SurfacePixel(textureLevel, 55, 55), 0xFF0000u);
    EXPECT_EQ(SurfacePixel(textureLevel, 56, 55), 0x00FF00u);
    EXPECT_EQ(SurfacePixel(textureLevel, 40, 56), 0x00FF00u);
    textureLevel->Release();
    DrawTextureOnScreen(texture);
    if (CallLog* log = s.Log()) {
        EXPECT_EQ(log->Lines({"CopyRects"}),
                  (std::vector<std::string>{"CopyRects(backbuffer, 0, image1)", "CopyRects(image1, 0, texture1.level0)",
                                            "CopyRects(image1, 1, texture2.level0, {0,4,16,12}->{40,48})"}));
    } else {
        EXPECT_TRUE(NearColour(s.Pixel(41, 49), 0xFF0000));
        EXPECT_TRUE(NearColour(s.Pixel(55, 55), 0xFF0000));
        EXPECT_TRUE(NearColour(s.Pixel(57, 55), 0x00FF00));
        EXPECT_TRUE(NearColour(s.Pixel(8, 8), 0x00FF00));
    }
    texture->Release();
    target->Release();
    image->Release();
}

// What the device layer does on a lost device: release the default-pool
// resources (refused while one is alive), reset, make them again and draw the
// frame again; a managed texture keeps its texels. The image is the same.
TEST_P(Surfaces, ForcedResetGivesTheSameImage)
{
    ASSERT_TRUE(s.Ready());
    IDirect3DTexture8* managed = s.SolidTexture(2, 2, {kRed, kGreen, kBlue, 0xFFFFFFFF});
    IDirect3DTexture8* target = nullptr;
    auto frame = [&] {
        ASSERT_EQ(s.device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                          &target),
                  D3D_OK);
        IDirect3DSurface8* level = nullptr;
        target->GetSurfaceLevel(0, &level);
        s.device->SetRenderTarget(level, nullptr);
        level->Release();
        Clear(0xFF8040C0);
        UseBackBuffer();
        s.device->SetRenderState(D3DRS_LIGHTING, FALSE);
        s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF204060, 1.0f, 0);
        s.device->SetTexture(0, managed);
        s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        s.Draw(kRhwFvf, D3DPT_TRIANGLELIST, RhwQuad(0, 0, 32, 32, 0xFFFFFFFF), 2);
        s.device->SetTexture(0, target);
        s.Draw(kRhwFvf, D3DPT_TRIANGLELIST, RhwQuad(32, 32, 64, 64, 0xFFFFFFFF), 2);
        s.device->SetTexture(0, nullptr);
        s.Present();
    };
    frame();
    std::vector<std::uint32_t> before = s.window.front.pixels;
    s.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    s.device->SetRenderState(D3DRS_ZFUNC, D3DCMP_NEVER);
    EXPECT_EQ(s.device->Reset(&s.params), D3DERR_INVALIDCALL);
    target->Release();
    ASSERT_EQ(s.device->Reset(&s.params), D3D_OK);
    RememberBackBuffer();
    frame();
    EXPECT_EQ(s.window.front.pixels, before);
    if (!s.Log()) {
        EXPECT_TRUE(NearColour(s.Pixel(4, 4), 0xFF0000));
        EXPECT_TRUE(NearColour(s.Pixel(20, 20), 0xFFFFFF));
        EXPECT_TRUE(NearColour(s.Pixel(40, 40), 0x8040C0));
        EXPECT_TRUE(NearColour(s.Pixel(40, 8), 0x204060));
    }
    target->Release();
    managed->Release();
}

// A clear repeated with the same values on surfaces that nothing wrote to in
// between is not sent to OpenGL; whatever wrote to them in between, the
// clear is sent and the frame is the same as ever. The probe drawn after it
// at depth 0.5 shows that the depth buffer was cleared again too. Every
// resource lives through a case (one that goes forgets what was cleared).
// A clear of the whole target is sent when something draws into it or reads it.
class RepeatedClear {
public:
    RepeatedClear()
    {
        std::vector<RhwVertex> quads = RhwQuad(0, 0, 64, 64, kGreen, 0.2f);
        for (const RhwVertex& v : RhwQuad(40, 40, 64, 64, kGreen))
            quads.push_back(v);
        quads_ = s.VertexBuffer(kRhwFvf, quads);
        s.device->SetStreamSource(0, quads_, sizeof(RhwVertex));
        const WORD probe[6] = {6, 7, 8, 9, 10, 11};
        EXPECT_EQ(s.device->CreateIndexBuffer(sizeof probe, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                              &probe_),
                  D3D_OK);
        BYTE* data = nullptr;
        EXPECT_EQ(probe_->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, probe, sizeof probe);
        probe_->Unlock();
        s.device->SetIndices(probe_, 0);
        s.device->SetVertexShader(kRhwFvf);
        EXPECT_EQ(s.device->CreateImageSurface(64, 64, D3DFMT_X8R8G8B8, &image_), D3D_OK);
        EXPECT_EQ(s.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back_), D3D_OK);
    }
    ~RepeatedClear()
    {
        SafeRelease(back_);
        SafeRelease(image_);
        s.device->SetStreamSource(0, nullptr, 0);
        s.device->SetIndices(nullptr, 0);
        SafeRelease(quads_);
        SafeRelease(probe_);
    }
    void Clear(D3DCOLOR colour, float z, const D3DRECT* part = nullptr)
    {
        s.device->Clear(part ? 1 : 0, part, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, z, 0);
    }
    // The whole target at depth 0.2.
    void DrawCover() { EXPECT_EQ(s.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK); }
    // The bottom-right corner at depth 0.5, indexed.
    void DrawProbe() { EXPECT_EQ(s.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 6, 6, 0, 2), D3D_OK); }
    D3DCOLOR BackBufferPixel(int x, int y) { return s.ReadPixels(back_)[static_cast<size_t>(y) * 64 + x] & 0xFFFFFF; }
    void CopyImageIn() { EXPECT_EQ(s.device->CopyRects(image_, nullptr, 0, back_, nullptr), D3D_OK); }
    size_t GLClears() { return dynamic_cast<GLDevice&>(*s.device).GLClearCount(); }

    Scene s{Backend::OpenGL};

private:
    IDirect3DVertexBuffer8* quads_ = nullptr;
    IDirect3DIndexBuffer8* probe_ = nullptr;
    IDirect3DSurface8* image_ = nullptr;
    IDirect3DSurface8* back_ = nullptr;
};

struct RepeatedClearCase {
    const char* name;
    std::function<void(RepeatedClear&)> between;
    D3DCOLOR colour; // of the second clear
    size_t glClears; // that it sends by the end of the frame
};

TEST(SurfacesOnOpenGL, RepeatedClearIsSentOnlyAfterAWrite)
{
    const D3DVIEWPORT8 whole{0, 0, 64, 64, 0, 1}, inner{0, 0, 48, 48, 0, 1};
    const D3DRECT part{0, 0, 48, 48};
    const RepeatedClearCase cases[] = {
        {"nothing", [](RepeatedClear&) {}, kRed, 0},
        {"nothing, another colour", [](RepeatedClear&) {}, kBlue, 1},
        {"a draw writing depth", [](RepeatedClear& r) { r.DrawCover(); }, kRed, 1},
        {"a copy into the target", [](RepeatedClear& r) { r.CopyImageIn(); }, kRed, 1},
        {"a clear of a part", [&](RepeatedClear& r) { r.Clear(kGreen, 0.0f, &part); }, kRed, 1},
        {"a clear of a smaller viewport",
         [&](RepeatedClear& r) {
             r.s.device->SetViewport(&inner);
             r.Clear(kGreen, 0.0f);
         },
         kRed, 1},
    };
    for (const RepeatedClearCase& c : cases) {
        RepeatedClear r;
        ASSERT_TRUE(r.s.Ready());
        r.Clear(kRed, 1.0f);
        r.s.Present(); // sends the clear
        EXPECT_EQ(r.s.device->BeginScene(), D3D_OK);
        c.between(r);
        r.s.device->SetViewport(&whole);
        const size_t before = r.GLClears();
        r.Clear(c.colour, 1.0f);
        r.DrawProbe();
        EXPECT_EQ(r.s.device->EndScene(), D3D_OK);
        r.s.Present();
        EXPECT_EQ(r.GLClears() - before, c.glClears) << c.name;
        EXPECT_TRUE(NearColour(r.s.Pixel(8, 8), c.colour & 0xFFFFFF, 0)) << c.name;
        EXPECT_TRUE(NearColour(r.s.Pixel(44, 44), 0x00FF00, 0)) << c.name;
    }
    // a copy out of the target sends the colour held back first
    RepeatedClear r;
    ASSERT_TRUE(r.s.Ready());
    r.Clear(kBlue, 1.0f);
    EXPECT_EQ(r.BackBufferPixel(8, 8), kBlue & 0xFFFFFF);
}

INSTANTIATE_TEST_SUITE_P(Backends, Surfaces, ::testing::Values(Backend::OpenGL, Backend::Recording),
                         [](const auto& info) { return info.param == Backend::OpenGL ? "OpenGL" : "Recording"; });
}
