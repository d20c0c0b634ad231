/*
 * Checks what a device reset refuses, drops and keeps. Default-pool resources that the caller
 * still holds make it fail, while those held only by a binding go with the binding. Managed and
 * system-memory contents survive, and the device's state returns to the defaults for the new
 * parameters. The cooperative level decides whether a reset is possible at all.
 */
#include "RecordingFixture.h"

#include "platform/d3d8/CubeTexture.h"
#include "platform/d3d8/IndexBuffer.h"
#include "platform/d3d8/Texture.h"
#include "platform/d3d8/VertexBuffer.h"

#include <cstring>

// Each case makes one resource that blocks the reset, checks that the failure is logged with its
// name, then releases it and resets again. The second reset shows that nothing else was in the
// way, and it leaves the device ready for the next case.
TEST_F(RecordingTest, ResetIsRefusedWhileTheCallerHoldsDefaultPoolResources)
{
    struct Case {
        const char* what;
        // Text that the log's note must contain, so that the message tells which kind of resource
        // is still held.
        const char* name;
        // Returns a reference that the test owns, as IUnknown so that the loop can release any
        // kind of resource.
        std::function<IUnknown*(IDirect3DDevice8*)> make;
    };
    std::vector<Case> cases = {
        {"render target", "texture", [](IDirect3DDevice8* d) -> IUnknown* {
             IDirect3DTexture8* t = nullptr;
             d->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t);
             return t;
         }},
        {"dynamic cube", "cube", [](IDirect3DDevice8* d) -> IUnknown* {
             IDirect3DCubeTexture8* t = nullptr;
             d->CreateCubeTexture(16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t);
             return t;
         }},
        {"vertex buffer", "vb", [](IDirect3DDevice8* d) -> IUnknown* {
             IDirect3DVertexBuffer8* b = nullptr;
             d->CreateVertexBuffer(2400, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0x142, D3DPOOL_DEFAULT, &b);
             return b;
         }},
        {"index buffer", "ib", [](IDirect3DDevice8* d) -> IUnknown* {
             IDirect3DIndexBuffer8* b = nullptr;
             d->CreateIndexBuffer(600, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &b);
             return b;
         }},
        {"depth surface", "depth", [](IDirect3DDevice8* d) -> IUnknown* {
             IDirect3DSurface8* s = nullptr;
             d->CreateDepthStencilSurface(512, 512, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, &s);
             return s;
         }},
        {"back buffer", "backbuffer", [](IDirect3DDevice8* d) -> IUnknown* {
             IDirect3DSurface8* s = nullptr;
             d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &s);
             return s;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IUnknown* held = c.make(device);
        // The functions above do not look at the result of the creation call; a failure shows up
        // here as null.
        ASSERT_NE(held, nullptr);
        // Drops what making the resource logged, so that the refused reset is the single record
        // counted below.
        backend.Log().Clear();
        D3DPRESENT_PARAMETERS p = WindowedParameters();
        EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
        ASSERT_EQ(backend.Log().Records().size(), 1u);
        EXPECT_NE(backend.Log().Records()[0].note.find(c.name), std::string::npos) << backend.Log().Text();
        held->Release();
        EXPECT_EQ(device->Reset(&p), D3D_OK) << backend.Log().Text();
    }
}

// Once the caller has released everything, only the bindings hold the two buffers and the target
// texture. The reset has to drop the bindings before it looks for held resources, or these three
// would block it.
TEST_F(RecordingTest, ResetDropsBindingsSoReleasedButBoundResourcesGo)
{
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    IDirect3DTexture8* target = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(2400, D3DUSAGE_WRITEONLY, 0x142, D3DPOOL_DEFAULT, &vb), D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(600, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib), D3D_OK);
    ASSERT_EQ(device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
              D3D_OK);
    IDirect3DSurface8* level = nullptr;
    target->GetSurfaceLevel(0, &level);
    device->SetStreamSource(0, vb, 24);
    device->SetIndices(ib, 0);
    ASSERT_EQ(device->SetRenderTarget(level, nullptr), D3D_OK);
    level->Release();
    vb->Release();
    ib->Release();
    target->Release();
    // The vertex buffer, the index buffer and the texture; the bound level is part of its texture
    // and not counted apart.
    EXPECT_EQ(Recording().Resources().size(), 3u);

    D3DPRESENT_PARAMETERS p = WindowedParameters();
    ASSERT_EQ(device->Reset(&p), D3D_OK) << backend.Log().Text();
    EXPECT_TRUE(Recording().Resources().empty());
    // The texture that was the target is gone, so rendering has to go back to the back buffer.
    EXPECT_EQ(Recording().RenderTarget(), Recording().BackBuffer());
}

// Writes a marker pixel into each resource, resets, and reads it back. Neither is in the default
// pool, so the caller may hold both through the reset.
TEST_F(RecordingTest, ManagedAndSystemMemoryResourcesKeepTheirContentsAcrossReset)
{
    IDirect3DTexture8* texture = nullptr;
    IDirect3DSurface8* image = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    ASSERT_EQ(device->CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &image), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    std::memset(locked.pBits, 0x5A, 4);
    texture->UnlockRect(0);
    ASSERT_EQ(image->LockRect(&locked, nullptr, 0), D3D_OK);
    std::memset(locked.pBits, 0x6B, 4);
    image->UnlockRect();

    D3DPRESENT_PARAMETERS p = WindowedParameters();
    ASSERT_EQ(device->Reset(&p), D3D_OK) << backend.Log().Text();
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The last of the four bytes written, so the marker must have survived up to its end.
    EXPECT_EQ(static_cast<unsigned char*>(locked.pBits)[3], 0x5A);
    texture->UnlockRect(0);
    ASSERT_EQ(image->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<unsigned char*>(locked.pBits)[3], 0x6B);
    image->UnlockRect();
    texture->Release();
    image->Release();
}

// Moves a range of states away from their defaults, resets to another size and compares with the
// default state for the new parameters. The arrays are compared whole, so states not touched here
// are covered too. The values spelled out at the end catch a change in DefaultDeviceState itself,
// which the comparison would miss because both sides would change together.
TEST_F(RecordingTest, EveryStateIsBackAtItsDefaultAfterReset)
{
    IDirect3DTexture8* texture = nullptr;
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    // In the managed pool, as the texture is, so that holding it does not block the reset and only
    // the binding is tested.
    ASSERT_EQ(device->CreateVertexBuffer(240, 0, 0x142, D3DPOOL_MANAGED, &vb), D3D_OK);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
    D3DMATRIX m = IdentityMatrix();
    // A shift of 5 along x, since the fourth row holds the translation; a plain identity could not
    // be told from the default.
    m.m[3][0] = 5;
    device->SetTransform(D3DTS_WORLD, &m);
    device->SetTransform(D3DTS_TEXTURE0, &m);
    D3DVIEWPORT8 small{10, 10, 100, 100, 0, 1};
    device->SetViewport(&small);
    device->SetTexture(3, texture);
    device->SetStreamSource(0, vb, 24);
    device->SetVertexShader(0x142);

    D3DPRESENT_PARAMETERS p = WindowedParameters();
    // Not the fixture's 640 x 640, so the viewport and back buffer must follow the new parameters
    // to pass.
    p.BackBufferWidth = 320;
    p.BackBufferHeight = 200;
    ASSERT_EQ(device->Reset(&p), D3D_OK) << backend.Log().Text();

    const DeviceState& s = Recording().State();
    DeviceState expected = DefaultDeviceState(p, D3DCREATE_HARDWARE_VERTEXPROCESSING);
    EXPECT_EQ(s.renderStates, expected.renderStates);
    EXPECT_EQ(s.stageStates, expected.stageStates);
    // Compared byte by byte, so even a -0 in place of a 0 would fail; the first transform that
    // differs ends the test and is named by its index.
    for (DWORD t = 0; t < kTransformCount; ++t)
        ASSERT_EQ(std::memcmp(&s.transforms[t], &expected.transforms[t], sizeof(D3DMATRIX)), 0) << t;
    EXPECT_EQ(s.vertexShader, 0u);
    EXPECT_EQ(s.viewport.Width, 320u);
    EXPECT_EQ(s.viewport.Height, 200u);
    EXPECT_EQ(Recording().BoundTexture(3), nullptr);
    EXPECT_EQ(Recording().StreamSource(0), nullptr);
    EXPECT_EQ(Recording().RenderTarget(), Recording().BackBuffer());
    EXPECT_EQ(Recording().DepthStencil(), Recording().AutoDepthStencil());
    EXPECT_EQ(Recording().BackBuffer()->Pixels().Width(), 320u);

    // The defaults that the renderer relies on, spelled out.
    EXPECT_EQ(s.renderStates[D3DRS_ZENABLE], static_cast<DWORD>(D3DZB_TRUE));
    EXPECT_EQ(s.renderStates[D3DRS_ZFUNC], static_cast<DWORD>(D3DCMP_LESSEQUAL));
    EXPECT_EQ(s.renderStates[D3DRS_ZWRITEENABLE], static_cast<DWORD>(TRUE));
    EXPECT_EQ(s.renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_CCW));
    EXPECT_EQ(s.renderStates[D3DRS_FILLMODE], static_cast<DWORD>(D3DFILL_SOLID));
    EXPECT_EQ(s.renderStates[D3DRS_SHADEMODE], static_cast<DWORD>(D3DSHADE_GOURAUD));
    EXPECT_EQ(s.renderStates[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(FALSE));
    EXPECT_EQ(s.renderStates[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(s.renderStates[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_ZERO));
    EXPECT_EQ(s.renderStates[D3DRS_LIGHTING], static_cast<DWORD>(TRUE));
    EXPECT_EQ(s.renderStates[D3DRS_TEXTUREFACTOR], 0xFFFFFFFFu);
    EXPECT_EQ(s.stageStates[0][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(s.stageStates[0][D3DTSS_ALPHAOP], static_cast<DWORD>(D3DTOP_SELECTARG1));
    // Only stage 0 is enabled by default. The other defaults are the same for each stage, except
    // that a stage takes the texture coordinates of its own number: 0 for stage 0, 1 for stage 1.
    for (DWORD stage = 0; stage < kTextureStages; ++stage) {
        if (stage > 0) {
            EXPECT_EQ(s.stageStates[stage][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_DISABLE));
            EXPECT_EQ(s.stageStates[stage][D3DTSS_ALPHAOP], static_cast<DWORD>(D3DTOP_DISABLE));
        }
        EXPECT_EQ(s.stageStates[stage][D3DTSS_COLORARG1], static_cast<DWORD>(D3DTA_TEXTURE));
        EXPECT_EQ(s.stageStates[stage][D3DTSS_COLORARG2], static_cast<DWORD>(D3DTA_CURRENT));
        EXPECT_EQ(s.stageStates[stage][D3DTSS_TEXCOORDINDEX], stage);
        EXPECT_EQ(s.stageStates[stage][D3DTSS_ADDRESSU], static_cast<DWORD>(D3DTADDRESS_WRAP));
        EXPECT_EQ(s.stageStates[stage][D3DTSS_MINFILTER], static_cast<DWORD>(D3DTEXF_POINT));
        EXPECT_EQ(s.stageStates[stage][D3DTSS_MIPFILTER], static_cast<DWORD>(D3DTEXF_NONE));
        EXPECT_EQ(s.stageStates[stage][D3DTSS_TEXTURETRANSFORMFLAGS], static_cast<DWORD>(D3DTTFF_DISABLE));
    }
    // The reset has already unbound both, so these are their last references.
    texture->Release();
    vb->Release();
}

// The test sets the two failing levels by hand: lost, where a reset is refused, then ready for a
// reset. The step back to D3D_OK is the reset's own work.
TEST_F(RecordingTest, LostDeviceRefusesResetUntilItCanBeReset)
{
    backend.SetCooperativeLevel(D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS p = WindowedParameters();
    EXPECT_EQ(device->Reset(&p), D3DERR_DEVICELOST);

    backend.SetCooperativeLevel(D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}
