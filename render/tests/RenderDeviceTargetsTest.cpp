/*
 * Checks how the device moves between texture render targets and the back buffer, how depth
 * surfaces are kept in slots, and how a viewport change is undone. Each test runs on a windowed
 * device opened by the fixture and drives it through the rd calls; the target tests first put
 * hand-made texture records straight into the device's table. Results are compared on two sides:
 * what the Direct3D device has bound or logged, and what g_renderDevice remembers.
 */
#include "platform/d3d8/CubeTexture.h"
#include "platform/d3d8/Texture.h"
#include "render/RenderDeviceDepthSurfaces.h"
#include "render/RenderDeviceFrame.h"
#include "render/RenderDeviceTargets.h"
#include "render/RenderDeviceViewport.h"
#include "testing/RenderDeviceFixture.h"

#include <string>
#include <vector>

namespace {

class RenderDeviceTargetsTest : public RenderDeviceTest {
protected:
    void SetUp() override { ASSERT_TRUE(OpenWindowed()); }

    // A 64 x 64 render-target texture record in the given slot.
    void AddRenderTarget(TextureHandle slot, bool cube = false)
    {
        auto t = std::make_unique<TextureRecord>();
        t->pixelFormat = g_renderDevice.pixelFormats[kPixelFormatA8R8G8B8];
        t->width = t->height = 64;
        t->levelCount = 1;
        t->kind = kTextureRenderTarget | (cube ? TextureKind{kTextureCubeBit} : 0);
        IDirect3DDevice8* device = g_renderDevice.device;
        // A failed ASSERT leaves this helper but not the calling test, so the slot then stays as
        // it was and the test runs on.
        if (cube)
            ASSERT_EQ(device->CreateCubeTexture(64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                                &t->cubeTexture),
                      D3D_OK);
        else
            ASSERT_EQ(device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                            &t->texture),
                      D3D_OK);
        // The table takes ownership here, and a record already in the slot is destroyed.
        g_renderDevice.textures[slot] = std::move(t);
    }

    // Works for 2D records; a cube record fills cubeTexture and leaves texture null.
    IDirect3DSurface8* Level0(TextureHandle slot) { return g_renderDevice.textures[slot]->texture->Level(0); }
};

TEST_F(RenderDeviceTargetsTest, NestedTargetsRestoreTheFirst)
{
    AddRenderTarget(3);
    AddRenderTarget(4);
    const int depth = rdCreateDepthSurface(64, 64);
    ASSERT_EQ(depth, 0);
    EXPECT_EQ(g_renderDevice.depthSurfaces[0]->format, D3DFMT_D24S8);

    ASSERT_TRUE(rdSetRenderTargetTexture(3, depth, 0));
    // Both targets share one depth surface, so stepping back from 4 must bring back texture 3 as
    // colour and keep that surface as depth.
    ASSERT_TRUE(rdSetRenderTargetTexture(4, depth, 0));
    EXPECT_EQ(Device().RenderTarget(), Level0(4));
    rdRestoreRenderTarget(false);
    EXPECT_EQ(Device().RenderTarget(), Level0(3));
    EXPECT_EQ(Device().DepthStencil(), g_renderDevice.depthSurfaces[0]->surface);
    rdRestoreRenderTarget(true);
    EXPECT_EQ(Device().RenderTarget(), Device().BackBuffer());
    EXPECT_EQ(Device().DepthStencil(), Device().AutoDepthStencil());

    ASSERT_TRUE(rdSetRenderTargetTexture(3, depth, 0));
    rdRestoreRenderTarget(false);
    EXPECT_EQ(Device().RenderTarget(), Device().BackBuffer()) << "one level back from the first texture target";
}

TEST_F(RenderDeviceTargetsTest, BadTargetsAreRefusedAndKeepThePairs)
{
    AddRenderTarget(3);
    AddRenderTarget(5, true);
    const int depth = rdCreateDepthSurface(64, 64);
    // Handles 2048 and -1 are out of range and 7 has no record. Texture 3 is good, so its three
    // pairs fail on the depth slot: 32 and -1 are out of range, and slot 1 was not created.
    for (auto [handle, slot] : {std::pair{2048, depth}, {-1, depth}, {7, depth}, {3, 32}, {3, 1}, {3, -1}})
        EXPECT_FALSE(rdSetRenderTargetTexture(handle, slot, 0)) << handle << " " << slot;
    EXPECT_EQ(g_renderDevice.currentTarget.color, Device().BackBuffer());

    // Here the arguments are good and the device call itself fails; currentTarget must still name
    // the back buffer, or a later restore would start from a target that was not bound.
    backend.FailNext("SetRenderTarget", D3DERR_INVALIDCALL);
    EXPECT_FALSE(rdSetRenderTargetTexture(3, depth, 0));
    EXPECT_EQ(g_renderDevice.currentTarget.color, Device().BackBuffer());

    // For a cube texture the third argument picks the face that is bound.
    ASSERT_TRUE(rdSetRenderTargetTexture(5, depth, D3DCUBEMAP_FACE_NEGATIVE_Y));
    EXPECT_EQ(Device().RenderTarget(), g_renderDevice.textures[5]->cubeTexture->Face(D3DCUBEMAP_FACE_NEGATIVE_Y, 0));
    rdRestoreRenderTarget(true);
}

TEST_F(RenderDeviceTargetsTest, DepthSurfacesNeedAKnownFormatAndComeBackAfterReset)
{
    const int depth = rdCreateDepthSurface(128, 32);
    ASSERT_EQ(depth, 0);
    IDirect3DSurface8* before = g_renderDevice.depthSurfaces[0]->surface;
    ASSERT_NE(before, nullptr);
    AddRenderTarget(9);
    // Drops the calls made while setting up, so the log below holds what the reset causes.
    Log().Clear();
    backend.SetCooperativeLevel(D3DERR_DEVICENOTRESET);
    ASSERT_EQ(rdBeginFrame(-1), kFrameWasReset) << Log().Text();
    // Default-pool resources do not survive a Direct3D 8 reset, so both are made again from their
    // records: the texture at 64 x 64 and the depth surface at its own 128 x 32.
    EXPECT_EQ(Log().Lines({"CreateDepthStencilSurface", "CreateTexture"}),
              (std::vector<std::string>{"CreateTexture(64, 64, 1, 0x1, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT) = texture2",
                                        "CreateDepthStencilSurface(128, 32, D3DFMT_D24S8, 0) = depth2"}));
    EXPECT_NE(g_renderDevice.depthSurfaces[0]->surface, nullptr);
    rdEndFrame();
    rdReleaseDepthSurface(0);
    EXPECT_EQ(g_renderDevice.depthSurfaces[0], nullptr);

    g_renderDevice.stencilBits = 2; // as for a device asked for depth 24 with stencil 2
    EXPECT_EQ(rdCreateDepthSurface(64, 64), -1);
}

TEST_F(RenderDeviceTargetsTest, ViewportHasOneLevelOfUndo)
{
    Log().Clear();
    // An x of -1 asks for the whole target: the log shows 0, 0, 640, 640, and the three fives are
    // ignored.
    rdSetViewport(-1, 5, 5, 5);
    rdSetViewport(10, 20, 30, 40); // A
    rdSetViewport(1, 2, 3, 4);     // B
    // Restoring swaps the current and previous viewports. After A then B the first restore gives A
    // and remembers B, so the second gives B again instead of going further back.
    rdRestoreViewport();
    int x, y, w, h;
    rdGetViewport(&x, &y, &w, &h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{10, 20, 30, 40}));
    EXPECT_EQ(g_renderDevice.previousViewport.x, 1);
    rdRestoreViewport();
    rdGetViewport(&x, &y, &w, &h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Log().Lines({"SetViewport"}), (std::vector<std::string>{
                                                "SetViewport(0, 0, 640, 640, 0, 1)",
                                                "SetViewport(10, 20, 30, 40, 0, 1)",
                                                "SetViewport(1, 2, 3, 4, 0, 1)",
                                                "SetViewport(10, 20, 30, 40, 0, 1)",
                                                "SetViewport(1, 2, 3, 4, 0, 1)",
                                            }));
}

} // namespace
